function octave_mesh_bench(toolbox, counts, repeats)
% OCTAVE_MESH_BENCH  Time of solidpropsMesh against solidprops on the same
% mesh, in one Octave process.
%   OCTAVE_MESH_BENCH(TOOLBOX, COUNTS, REPEATS) adds TOOLBOX (the folder of
%   the built extensions, <build>/toolbox, with the toolbox functions) to
%   the path and, on closed torus meshes of COUNTS triangles 1e4 from the
%   origin, prints nanoseconds per triangle of
%     - solidpropsMesh(V, F) and solidprops(P1, P2, P3, T) with one result,
%       with and without the closure check, and surfaceClosure alone;
%     - [p, g, d] = solidpropsMesh(V, F, D) and solidprops with three;
%   each the least of REPEATS calls made in turn, and their ratio. The corner
%   matrices of solidprops are made beforehand, as a user of solidprops
%   holds them. Defaults: counts [1e5 1e6], repeats 5.
if nargin < 2
  counts = [1e5 1e6];
end
if nargin < 3
  repeats = 5;
end
addpath(toolbox);
here = fileparts(mfilename('fullpath'));
addpath(here);
fprintf('%-34s %12s %12s %8s\n', 'ns per triangle', 'mesh', 'corners', 'ratio');
for n = counts
  [V, F, D] = torus_lists(n);
  V = V + 1e4;
  P1 = V(F(:, 1), :);
  P2 = V(F(:, 2), :);
  P3 = V(F(:, 3), :);
  t = best_times({@() solidpropsMesh(V, F), @() solidprops(P1, P2, P3, F, D)}, ...
                 repeats);
  report(sprintf('1 result, %g triangles', n), t / n);
  t = best_times({@() solidpropsMesh(V, F, 'CheckClosure', false), ...
                  @() solidprops(P1, P2, P3, F, D)}, repeats);
  report(sprintf('1 result, no closure check, %g', n), t / n);
  t = best_times({@() surfaceClosure(F, size(V, 1)), ...
                  @() solidprops(P1, P2, P3, F, D)}, repeats);
  report(sprintf('surfaceClosure (exact counts), %g', n), t / n);
  t = best_times({@() three(@solidpropsMesh, V, F, D), ...
                  @() three(@solidprops, P1, P2, P3, F, D)}, repeats);
  report(sprintf('3 results, %g triangles', n), t / n);
end
end

function three(f, varargin)
[~, ~, ~] = f(varargin{:});
end

function report(label, ns)
fprintf('%-34s %12.1f %12.1f %7.2fx\n', label, 1e9 * ns(1), 1e9 * ns(2), ...
        ns(1) / ns(2));
end

