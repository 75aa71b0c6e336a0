function status = run_host_tests(groups)
% RUN_HOST_TESTS  Calls the built solidprops extension in this host.
%   STATUS = RUN_HOST_TESTS() runs every check, prints each failure and the
%   line 'N passed, M failed', and returns 0 when all passed, 1 otherwise.
%   The extension and this folder must be on the path.
%
%   STATUS = RUN_HOST_TESTS(GROUPS) runs the groups of checks in the cell
%   array GROUPS instead: handles of functions r = group(r) that add to the
%   counts r.passed and r.failed.
r = struct('passed', 0, 'failed', 0);
if nargin < 1
  groups = {@check_tetra, @check_cube, @check_fewer_outputs, ...
            @check_accepted_shapes, @check_refused, @check_mesh_refused, ...
            @check_hessian_refused};
end
for g = 1:numel(groups)
  try
    r = groups{g}(r);
  catch err
    r = expect_true(r, false, func2str(groups{g}), ...
               ['stopped by ' err.identifier ': ' err.message]);
  end
end
fprintf('%d passed, %d failed\n', r.passed, r.failed);
status = double(r.failed > 0);
end

% ---------------------------------------------------------------------------

function r = check_tetra(r)
args = host_test_mesh('tetra');
[props, grads, dirDerivs] = solidprops(args{:});
r = expect_near(r, 'tetra props', props, ...
                [1/6; 1/4; 1/4; 1/4; 1/80; 1/80; 1/80; 1/480; 1/480; 1/480]);
r = expect_true(r, isequal(size(grads), [10 12]) && isequal(size(dirDerivs), [10 4]), ...
           'tetra result sizes');
r = expect_near(r, 'tetra grads, vertex 1 x', grads(:, 1), ...
                [-1/6; 1/4; 0; 0; -1/80; -1/60; -1/60; 0; -1/480; 0]);
r = expect_near(r, 'tetra dirDerivs, vertex 4 along (1,1,1)', dirDerivs(:, 4), ...
                [1/6; 1/4; 1/4; 1/4; 1/48; 1/48; 1/240; 1/160; -1/480; -1/480]);
end

function r = check_cube(r)
args = host_test_mesh('cube');
[props, grads, dirDerivs] = solidprops(args{:});
r = expect_near(r, 'cube props', props, [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0]);
r = expect_true(r, isequal(size(grads), [10 24]) && isequal(size(dirDerivs), [10 8]), ...
           'cube result sizes');
r = expect_true(r, all(isfinite([grads(:); dirDerivs(:)])), 'cube results finite');
% Moving every vertex by the same vector moves only the centroid.
shift = grads(:, 1:3:end) * ones(8, 1);
r = expect_near(r, 'cube x translation', shift, [0; 1; 0; 0; 0; 0; 0; 0; 0; 0]);
end

function r = check_fewer_outputs(r)
args = host_test_mesh('cube');
[p3, g3, d3] = solidprops(args{:});
p1 = solidprops(args{:});
[p2, g2] = solidprops(args{:});
solidprops(args{:});
p0 = ans; %#ok<NOANS>
r = expect_true(r, same_bits(p1, p3), 'one output: props bit-identical');
r = expect_true(r, same_bits(p2, p3) && same_bits(g2, g3), ...
           'two outputs: props and grads bit-identical');
r = expect_true(r, same_bits(p0, p3), 'no output: ans holds props');
r = expect_true(r, isequal(size(d3), [10 8]), 'three outputs: dirDerivs size');
end

function r = check_accepted_shapes(r)
args = host_test_mesh('cube');
args{5} = ones(10, 3);
[props, grads, dirDerivs] = solidprops(args{:});
r = expect_true(r, isequal(size(grads), [10 30]) && isequal(size(dirDerivs), [10 10]), ...
           'D with more rows than vertices in T');
r = expect_true(r, ~any(any(grads(:, 25:30))), 'unused vertices have zero gradients');
r = expect_near(r, 'D with more rows: props', props, ...
                [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0]);

empty = zeros(0, 3);
[props, grads, dirDerivs] = solidprops(empty, empty, empty, empty, empty);
r = expect_true(r, isequal(size(props), [10 1]) && isequal(size(grads), [10 0]) && ...
           isequal(size(dirDerivs), [10 0]), 'N = 0, V = 0: sizes');
r = expect_true(r, props(1) == 0 && all(isnan(props(2:10))), ...
           'N = 0, V = 0: props is 0 then NaN');

[props, grads, dirDerivs] = solidprops(empty, empty, empty, empty, ones(2, 3));
r = expect_true(r, isequal(size(grads), [10 6]) && isequal(size(dirDerivs), [10 2]), ...
           'N = 0, V = 2: sizes');
volumeRows = [grads(1, :), dirDerivs(1, :)];
r = expect_true(r, all(volumeRows == 0 & ~signbit(volumeRows)) && ...
           all(all(isnan([grads(2:10, :), dirDerivs(2:10, :)]))), ...
           'N = 0, V = 2: +0 volume row, NaN below');
end

function r = check_refused(r)
good = host_test_mesh('cube');
r = check_table(r, solidprops_refused_cases(), @solidprops, ...
                @() solidprops(good{:}));
end

% solidpropsMeshMex's table, the good call the cube as V, F, D, O = [].
function r = check_mesh_refused(r)
good = host_test_mesh('cube');
V = zeros(8, 3);
for k = 1:3
  V(good{4}(:, k), :) = good{k};
end
r = check_table(r, mesh_refused_cases(), @solidpropsMeshMex, ...
                @() solidpropsMeshMex(V, good{4}, good{5}, []));
end

% solidpropsHessianMex's table, the good call hvp and curv of the cube.
function r = check_hessian_refused(r)
good = host_test_mesh('cube');
V = zeros(8, 3);
for k = 1:3
  V(good{4}(:, k), :) = good{k};
end
r = check_table(r, hessian_refused_cases(), @solidpropsHessianMex, ...
                @() solidpropsHessianMex(V, good{4}, good{5}, []), 2);
end

% Every case of a table: its identifier, the end of its message, no output
% assigned; then the host is still alive and the next good call (with
% goodCount results, 3 unless given) still right.
function r = check_table(r, cases, fn, goodCall, goodCount)
if nargin < 5
  goodCount = 3;
end
reference = cell(1, goodCount);
[reference{:}] = goodCall();
for c = 1:size(cases, 1)
  [name, nout, args, id, message] = cases{c, :};
  before = num2cell(-(1:max(nout, 1)));   % stand-ins that an error must leave
  [out, err] = call_solidprops(before, nout, args, fn);
  if isempty(err)
    r = expect_true(r, false, name, 'was accepted');
  else
    r = expect_true(r, strcmp(err.identifier, id), name, ...
               sprintf('identifier %s, expected %s', err.identifier, id));
    r = expect_true(r, ends_with(err.message, message), name, ...
               sprintf('message "%s", expected it to end with "%s"', ...
                       err.message, message));
    r = expect_true(r, isequal(out, before), name, 'an output was assigned');
  end
  next = cell(1, goodCount);
  [next{:}] = goodCall();
  same = true;
  for k = 1:goodCount
    same = same && same_bits(next{k}, reference{k});
  end
  r = expect_true(r, same, [name ': next call']);
end
end

% ---------------------------------------------------------------------------

% Rounding tier: |a - b| <= 1e-14 max(1, |a|, |b|), elementwise.
function r = expect_near(r, name, got, want)
ok = isequal(size(got), size(want)) && ...
     all(abs(got - want) <= 1e-14 * max(1, max(abs(got), abs(want))));
detail = '';
if ~ok
  detail = sprintf('got [%s], expected [%s]', sprintf(' %.17g', got), ...
                   sprintf(' %.17g', want));
end
r = expect_true(r, ok, name, detail);
end

function ok = same_bits(a, b)
ok = isequal(size(a), size(b)) && isa(a, 'double') && isa(b, 'double') && ...
     isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end

function ok = ends_with(text, suffix)
ok = numel(text) >= numel(suffix) && strcmp(text(end-numel(suffix)+1:end), suffix);
end
