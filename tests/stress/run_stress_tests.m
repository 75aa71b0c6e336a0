function status = run_stress_tests(mode)
% RUN_STRESS_TESTS  Many calls of solidprops in one host process.
%   STATUS = RUN_STRESS_TESTS() first computes a call with 2^23 vertices
%   (grads of 2 GB) in full and checks that it raises the virtual peak of
%   the process (VmPeak) by no more than its results and their copies: an
%   allocation larger than what is written shows there alone. Then it calls
%   solidprops over and over on meshes from 4 to 4,000,000 triangles, with 0 to 3 outputs, and after every call one
%   of the refused calls of SOLIDPROPS_REFUSED_CASES, in turn; then, on the
%   same meshes as vertex and face lists, solidpropsMesh and
%   solidpropsMeshMex in turn, each followed by one of the refused calls of
%   MESH_REFUSED_CASES. It checks that every result is bit for bit the first
%   one of its mesh and form, that every refused call raises its identifier,
%   and that the resident size of the process
%   (VmRSS) does not grow by more than a stated tolerance from the end of the
%   first two rounds, the warm-up, to the end of the last. Then it checks the
%   vertex count limit: D of 71,582,789 rows (1.7 GB) is refused, D of
%   71,582,788 rows is accepted for props alone, and a call with 2^23
%   vertices (grads of 2 GB) is computed in full, with the virtual peak of
%   the process (VmPeak) raised by no more than its results and their
%   copies.
%   STATUS = RUN_STRESS_TESTS('small') keeps to the meshes of at most 96
%   triangles and two rounds, with no memory or limit checks: for running
%   under memcheck.
%   Prints each failure, the figures of the run and 'N passed, M failed';
%   returns 0 when all passed, 1 otherwise. The extension, tests/host and
%   this folder must be on the path.
if nargin < 1
  mode = 'full';
end
full = strcmp(mode, 'full');
r = struct('passed', 0, 'failed', 0, 'calls', 0, 'refusedCalls', 0);
refusedById = struct();
started = tic;

% Name, inputs, calls per round.
meshes = {'tetra', host_test_mesh('tetra'), 200; ...
          'cube', host_test_mesh('cube'), 200; ...
          'torus 8x6', torus_mesh(8, 6), 100};
if full
  meshes = [meshes; {'torus 100x50', torus_mesh(100, 50), 20; ...
                     'torus 500x250', torus_mesh(500, 250), 1; ...
                     'torus 2000x1000', torus_mesh(2000, 1000), 1}];
  rounds = 4;
  rssWarm = 0;
else
  meshes(:, 3) = {5};
  rounds = 2;
end
if full
  r = check_many_vertices(r);
end
cases = solidprops_refused_cases();
nextCase = 1;
meshCases = mesh_refused_cases();
nextMeshCase = 1;

reference = cell(size(meshes, 1), 1);
meshReference = cell(size(meshes, 1), 1);
for m = 1:size(meshes, 1)
  args = meshes{m, 2};
  [p, g, d] = solidprops(args{:});
  r.calls = r.calls + 1;
  reference{m} = {p, g, d};
  fprintf('%-16s N = %8d, V = %8d, Vol = %.15g\n', meshes{m, 1}, ...
          size(args{1}, 1), size(args{5}, 1), p(1));
  mesh = mesh_form(args);
  [p, g, d] = solidpropsMeshMex(mesh{:}, []);
  r.calls = r.calls + 1;
  meshReference{m} = {p, g, d};
end
clear p g d args mesh

for round = 1:rounds
  for m = 1:size(meshes, 1)
    args = meshes{m, 2};
    for k = 1:meshes{m, 3}
      nout = mod(k + round, 4);   % 0, 1, 2 and 3 outputs in turn
      r = call_and_compare(r, @() solidprops(args{:}), nout, reference{m}, ...
          sprintf('%s, round %d, call %d, %d outputs', meshes{m, 1}, ...
                  round, k, nout));
      [r, refusedById, nextCase] = call_refused(r, refusedById, cases, nextCase);
    end

    % The mesh form: the toolbox function and its compiled half in turn,
    % D given, O = [] (the default point).
    mesh = mesh_form(args);
    for k = 1:meshes{m, 3}
      nout = mod(k + round, 4);
      if mod(k, 2) == 0
        fn = @() solidpropsMesh(mesh{:});
        form = 'solidpropsMesh';
      else
        fn = @() solidpropsMeshMex(mesh{:}, []);
        form = 'solidpropsMeshMex';
      end
      r = call_and_compare(r, fn, nout, meshReference{m}, ...
          sprintf('%s, %s, round %d, call %d, %d outputs', meshes{m, 1}, ...
                  form, round, k, nout));
      clear fn
      [r, refusedById, nextMeshCase] = call_refused(r, refusedById, ...
          meshCases, nextMeshCase, @solidpropsMeshMex);
    end
    clear mesh
  end
  if full && round <= 2
    % Every allocation the rounds make has been made twice: after the first
    % free of a large block the C library raises its threshold for mapping
    % blocks of their own, so the second round settles where later rounds
    % take their memory (an unsettled first round left the .oct, whose
    % results come from that library, 20 MB apart from one round to the
    % next, the same level again and again).
    rssWarm = max([rssWarm, status_kb('VmRSS')]);
  end
end

% Every refused case at least once, whatever the rounds reached.
for c = 1:size(cases, 1)
  [r, refusedById] = call_refused(r, refusedById, cases, c);
end
for c = 1:size(meshCases, 1)
  [r, refusedById] = call_refused(r, refusedById, meshCases, c, ...
                                  @solidpropsMeshMex);
end

if full
  rssEnd = status_kb('VmRSS');
  % A round's allocations are freed when it ends; what stays is the host's
  % own caching. A leak of one result of the largest mesh would be 160 MB.
  toleranceKb = 16 * 1024;
  r = expect_true(r, rssEnd - rssWarm <= toleranceKb, 'resident size', ...
             sprintf('grew from %d kB to %d kB (tolerance %d kB)', ...
                     rssWarm, rssEnd, toleranceKb));
  fprintf('resident size after the warm-up round %d kB, after the last %d kB (tolerance %d kB)\n', ...
          rssWarm, rssEnd, toleranceKb);
  clear reference meshReference meshes
  [r, refusedById] = check_large_counts(r, refusedById);
end

fprintf('%d calls, %d of them refused:', r.calls, r.refusedCalls);
ids = fieldnames(refusedById);
for k = 1:numel(ids)
  fprintf(' %s %d;', strrep(ids{k}, '_', ':'), refusedById.(ids{k}));
end
fprintf('\n%.1f s\n', toc(started));
fprintf('%d passed, %d failed\n', r.passed, r.failed);
status = double(r.failed > 0);
end

% ---------------------------------------------------------------------------

% One call of fn with nout outputs (0: ans), each result bit for bit the
% one of the first call.
function r = call_and_compare(r, fn, nout, want, label)
out = cell(1, 3);
if nout == 0
  fn();
  out{1} = ans; %#ok<NOANS>
else
  [out{1:nout}] = fn();
end
r.calls = r.calls + 1;
same = true;
for j = 1:max(nout, 1)
  same = same && same_bits(out{j}, want{j});
end
r = expect_true(r, same, label, 'result differs from the first call');
end

% One refused case of solidprops (or of fn), and its identifier counted.
function [r, byId, nextCase] = call_refused(r, byId, cases, c, fn)
if nargin < 5
  fn = @solidprops;
end
[name, nout, args, id] = cases{c, 1:4};
nextCase = mod(c, size(cases, 1)) + 1;
[~, err] = call_solidprops(cell(1, max(nout, 1)), nout, args, fn);
if isempty(err)
  r = expect_true(r, false, ['refused: ' name], 'was accepted');
else
  r = expect_true(r, strcmp(err.identifier, id), ['refused: ' name], ...
             sprintf('identifier %s, expected %s', err.identifier, id));
end
r.calls = r.calls + 1;
r.refusedCalls = r.refusedCalls + 1;
key = strrep(id, ':', '_');
if isfield(byId, key)
  byId.(key) = byId.(key) + 1;
else
  byId.(key) = 1;
end
end

% The first large call of the run, while the process's virtual peak is
% still that of its start: 2^23 vertices (grads of 2 GB) computed in full,
% raising the peak by no more than the results and their copies.
function r = check_many_vertices(r)
cube = host_test_mesh('cube');
[p8, g8, d8] = solidprops(cube{:});
r.calls = r.calls + 1;
V = 2^23;
args = cube;
args{5} = [cube{5}; ones(V - 8, 3)];
peakBefore = status_kb('VmPeak');
[p, g, d] = solidprops(args{:});
peakAfter = status_kb('VmPeak');
r.calls = r.calls + 1;
% The call maps its results and, in a MEX host, Octave's copies of them.
% The resident size tells nothing of an allocation larger than what is
% written; the virtual peak does, while nothing larger came before.
resultsKb = ceil(8 * (numel(p) + numel(g) + numel(d)) / 1024);
allowedKb = 2 * resultsKb + 1024 * 1024;
r = expect_true(r, peakAfter - peakBefore <= allowedKb, ...
           '2^23 vertices: virtual peak', ...
           sprintf('grew by %d kB, results of %d kB (at most %d kB)', ...
                   peakAfter - peakBefore, resultsKb, allowedKb));
fprintf('2^23 vertices: virtual peak grew by %d kB for results of %d kB\n', ...
        peakAfter - peakBefore, resultsKb);
r = expect_true(r, isequal(size(g), [10, 3 * V]) && isequal(size(d), [10, V]), ...
           '2^23 vertices: result sizes');
r = expect_true(r, same_bits(p, p8) && same_bits(g(:, 1:24), g8) && ...
           same_bits(d(:, 1:8), d8), ...
           '2^23 vertices: the cube''s vertices as with 8');
r = expect_true(r, ~any(any(g(:, 25:end))) && ~any(any(d(:, 9:end))), ...
           '2^23 vertices: unused vertices are zero');
clear p g d args
end

% The largest counts this machine can hold: D of kMaxVertexCount + 1 rows is
% refused before any result exists, D of kMaxVertexCount rows accepted for
% props alone.
function [r, byId] = check_large_counts(r, byId)
empty = zeros(0, 3);
try
  solidprops(empty, empty, empty, empty, zeros(71582789, 3));
  r = expect_true(r, false, 'D with 71582789 rows', 'was accepted');
catch err
  r = expect_true(r, strcmp(err.identifier, 'solidprops:tooManyVertices') && ...
             ~isempty(strfind(err.message, 'D has 71582789 rows; at most 71582788 vertices')), ...
             'D with 71582789 rows', [err.identifier ': ' err.message]);
end
r.calls = r.calls + 1;
r.refusedCalls = r.refusedCalls + 1;
byId.solidprops_tooManyVertices = 1;

cube = host_test_mesh('cube');
p8 = solidprops(cube{:});
% At the limit itself props alone are computed: they need no grads.
p = solidprops(cube{1:4}, zeros(71582788, 3));
r.calls = r.calls + 2;
r = expect_true(r, same_bits(p, p8), 'D with 71582788 rows, props only');
end

% A torus about the z axis (radii 3 and 1) of n x m quadrilaterals, each as
% two outward triangles, with the inputs {P1, P2, P3, T, D}.
function args = torus_mesh(n, m)
[i, j] = ndgrid(0:n-1, 0:m-1);
i = i(:);
j = j(:);
u = 2 * pi * i / n;
v = 2 * pi * j / m;
X = [(3 + cos(v)) .* cos(u), (3 + cos(v)) .* sin(u), sin(v)];
vertex = @(a, b) mod(a, n) + n * mod(b, m) + 1;
a = vertex(i, j);
b = vertex(i + 1, j);
c = vertex(i + 1, j + 1);
d = vertex(i, j + 1);
F = [a, b, c; a, c, d];
D = reshape(0.25 + 0.125 * mod(0:3*n*m-1, 7), n * m, 3);
args = {X(F(:, 1), :), X(F(:, 2), :), X(F(:, 3), :), F, D};
end

% The corner inputs {P1, P2, P3, T, D} as {V, F, D}: each vertex's row of V
% from the corners that name it.
function mesh = mesh_form(args)
[P1, P2, P3, T, D] = args{:};
V = zeros(size(D, 1), 3);
V(T(:, 1), :) = P1;
V(T(:, 2), :) = P2;
V(T(:, 3), :) = P3;
mesh = {V, T, D};
end

% A size in kB from /proc/self/status: VmRSS, VmPeak, VmSize.
function kb = status_kb(field)
status = fileread('/proc/self/status');
tok = regexp(status, [field ':\s*(\d+)\s*kB'], 'tokens', 'once');
kb = str2double(tok{1});
end

function ok = same_bits(a, b)
ok = isequal(size(a), size(b)) && isa(a, 'double') && isa(b, 'double') && ...
     isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
