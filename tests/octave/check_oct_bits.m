function status = check_oct_bits(mexFolder, octFolder, mode)
% CHECK_OCT_BITS  The .oct entry points against the MEX library, call by call.
%   STATUS = CHECK_OCT_BITS(MEXFOLDER, OCTFOLDER) makes each call below once
%   with the MEX library of MEXFOLDER and once with the .oct file of
%   OCTFOLDER first on the path, in one process, and requires the same bits
%   of every result, or the same identifier and the same whole message:
%     - every refused call of SOLIDPROPS_REFUSED_CASES, at its output count;
%     - solidprops on the test solids and on tori of 2e3 to 2e5 triangles,
%       with 0 to 3 outputs;
%     - solidpropsMeshMex in its mesh form (with and without D and O) and
%       in its closure forms, on closed and open meshes, and refused calls
%       of each form;
%     - solidpropsHessianMex: hvp and curv on every mesh, with the options,
%       the dense Hessians of the tetrahedron and the cube, and every
%       refused call of HESSIAN_REFUSED_CASES.
%   STATUS = CHECK_OCT_BITS(MEXFOLDER, OCTFOLDER, 'large') adds the torus of
%   4e6 triangles, the largest mesh of the stress test.
%   Prints each failure and 'N passed, M failed'; returns 0 when all
%   passed, 1 otherwise. tests/host and bench must be on the path.
if nargin < 3
  mode = '';
end
r = struct('passed', 0, 'failed', 0);
builds = {mexFolder, '.mex'; octFolder, '.oct'};

cases = solidprops_refused_cases();
for c = 1:size(cases, 1)
  [name, nout, args] = cases{c, 1:3};
  r = compare(r, builds, ['refused: ' name], 'solidprops', nout, args);
end
cases = hessian_refused_cases();
for c = 1:size(cases, 1)
  [name, nout, args] = cases{c, 1:3};
  r = compare(r, builds, ['refused: ' name], 'solidpropsHessianMex', nout, args);
end

sizes = [2e3 2e4 2e5];
if strcmp(mode, 'large')
  sizes(end+1) = 4e6;
end
meshes = {'tetra', mesh_lists(host_test_mesh('tetra')); ...
          'cube', mesh_lists(host_test_mesh('cube'))};
for n = sizes
  [V, F, D] = torus_lists(n);
  meshes(end+1, :) = {sprintf('torus %d', n), {V, F, D}};
end
for m = 1:size(meshes, 1)
  [V, F, D] = meshes{m, 2}{:};
  corners = {V(F(:, 1), :), V(F(:, 2), :), V(F(:, 3), :), F, D};
  for nout = 0:3
    label = sprintf('%s, %d outputs', meshes{m, 1}, nout);
    r = compare(r, builds, ['solidprops ' label], 'solidprops', nout, corners);
    r = compare(r, builds, ['mesh form ' label], 'solidpropsMeshMex', nout, ...
                {V, F, D, []});
  end
  r = compare(r, builds, ['mesh form, no D, ' meshes{m, 1}], ...
              'solidpropsMeshMex', 3, {V, F, [], []});
  r = compare(r, builds, ['mesh form, O given, ' meshes{m, 1}], ...
              'solidpropsMeshMex', 3, {V, F, D, [1e3 -2 0.5]});
  r = compare(r, builds, ['Hessian products, ' meshes{m, 1}], ...
              'solidpropsHessianMex', 2, {V, F, D, []});
  r = compare(r, builds, ['Hessian products, O, sequential, ' meshes{m, 1}], ...
              'solidpropsHessianMex', 3, {V, F, D, [1e3 -2 0.5], 1, 1});
  if m <= 2
    r = compare(r, builds, ['dense Hessians, ' meshes{m, 1}], ...
                'solidpropsHessianMex', 1, {V, F, [], []});
  end
  r = compare(r, builds, ['closure form, ' meshes{m, 1}], ...
              'solidpropsMeshMex', 1, {F, rows(V)});
  r = compare(r, builds, ['quick closure form, ' meshes{m, 1}], ...
              'solidpropsMeshMex', 1, {F, rows(V), 1});
  open = F(2:end, [1 3 2]);
  r = compare(r, builds, ['quick closure form, open, ' meshes{m, 1}], ...
              'solidpropsMeshMex', 1, {open, rows(V), 1});
end

lists = mesh_lists(host_test_mesh('cube'));
[V, F, D] = lists{:};
bad = F;
bad(5, 2) = 9.5;
refused = {'no arguments', 0, {}; ...
           'five arguments', 1, {V, F, D, [], []}; ...
           'four outputs', 4, {V, F, D, []}; ...
           'V single', 1, {single(V), F, D, []}; ...
           'F complex', 1, {V, complex(F, 0), D, []}; ...
           'D sparse', 1, {V, F, sparse(D), []}; ...
           'O int32', 1, {V, F, D, int32([0 0 0])}; ...
           'V two columns', 1, {V(:, 1:2), F, D, []}; ...
           'D one row short', 1, {V, F, D(2:end, :), []}; ...
           'O of two', 1, {V, F, D, [0 0]}; ...
           'V with NaN', 1, {[V; NaN 0 0], F, [D; 0 0 0], []}; ...
           'face index 9.5', 1, {V, bad, D, []}; ...
           'O with Inf', 1, {V, F, D, [0 Inf 0]}; ...
           'closure, two outputs', 2, {F, 8}; ...
           'closure, nv a vector', 1, {F, [8 8]}; ...
           'closure, nv 7', 1, {F, 7}; ...
           'closure, F char', 1, {char(F + 48), 8}; ...
           'closure, quick 2', 1, {F, 8, 2}};
for c = 1:size(refused, 1)
  r = compare(r, builds, ['refused mesh call: ' refused{c, 1}], ...
              'solidpropsMeshMex', refused{c, 2}, refused{c, 3});
end

fprintf('%d passed, %d failed\n', r.passed, r.failed);
status = double(r.failed > 0);
end

% ---------------------------------------------------------------------------

% One call with each build first on the path, then the builds' outcomes
% compared: the same error, or results of the same class, size and bits.
function r = compare(r, builds, label, fn, nout, args)
outcome = cell(1, size(builds, 1));
for b = 1:size(builds, 1)
  put_first(builds{b, :});
  outcome{b} = call(fn, nout, args);
  rmpath(builds{b, 1});
end
[ok, detail] = same_outcome(outcome{1}, outcome{2});
r = expect_true(r, ok, label, detail);
end

function o = call(fn, nout, args)
o = struct('results', {{}}, 'id', '', 'message', '', 'failed', false);
try
  if nout == 0
    feval(fn, args{:});
    o.results = {ans}; %#ok<NOANS>
  else
    [o.results{1:nout}] = feval(fn, args{:});
  end
catch err
  o.failed = true;
  o.id = err.identifier;
  o.message = err.message;
end
end

function [ok, detail] = same_outcome(a, b)
detail = '';
if a.failed || b.failed
  ok = a.failed && b.failed && strcmp(a.id, b.id) && strcmp(a.message, b.message);
  if ~ok
    detail = sprintf('MEX: [%s] "%s"; .oct: [%s] "%s" (failed %d, %d)', ...
                     a.id, a.message, b.id, b.message, a.failed, b.failed);
  end
  return;
end
ok = numel(a.results) == numel(b.results);
for k = 1:numel(a.results)
  x = a.results{k};
  y = b.results{k};
  ok = ok && strcmp(class(x), class(y)) && isequal(size(x), size(y)) && ...
       isequal(typecast(x(:), 'uint64'), typecast(y(:), 'uint64'));
end
if ~ok
  detail = 'results differ';
end
end

% {V, F, D}: the vertex and face lists of solidprops' corner arguments.
function lists = mesh_lists(args)
[P1, P2, P3, T, D] = args{:};
V = zeros(rows(D), 3);
V(T(:, 1), :) = P1;
V(T(:, 2), :) = P2;
V(T(:, 3), :) = P3;
lists = {V, T, D};
end
