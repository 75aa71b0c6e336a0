function octave_package_bench(folder, triangles, repeats)
% OCTAVE_PACKAGE_BENCH  solidprops of a build or the package against zeros().
%   OCTAVE_PACKAGE_BENCH(FOLDER) puts FOLDER first on the path (the .oct
%   entry points, <build>/oct, or the MEX library, <build>/toolbox; '' for
%   the installed package after pkg load solidprops) and, on the closed
%   torus of 1e6 triangles of the benchmarks (V = N/2), prints in ns per
%   triangle:
%     - the first three-result call of this process, before any other;
%     - the least time of a three-result call, and of zeros() of its three
%       result sizes, timed in turn (the same state of the allocator), and
%       their ratio;
%     - the least time of a one-result call: compare it with
%       "solidprops/1 result/1M" of core_bench.
%   OCTAVE_PACKAGE_BENCH(FOLDER, TRIANGLES, REPEATS) for another size and
%   number of rounds (default 1e6 and 10). Run it in a fresh process, so
%   that the first call is the process's first:
%     octave-cli -H -q --eval "addpath('bench'); octave_package_bench('build/release/oct')"
if nargin < 2
  triangles = 1e6;
end
if nargin < 3
  repeats = 10;
end
if ~isempty(folder)
  addpath(folder);
end
[V, F, D] = torus_lists(triangles);
P1 = V(F(:, 1), :);
P2 = V(F(:, 2), :);
P3 = V(F(:, 3), :);
N = rows(F);
nv = rows(D);
clear V

tic;
[p, g, d] = solidprops(P1, P2, P3, F, D); %#ok<ASGLU>
first = toc;
clear p g d

three = @() call3(@solidprops, P1, P2, P3, F, D);
blank = @() zeros3(nv);
t = best_times({three, blank}, repeats);
one = best_times({@() solidprops(P1, P2, P3, F, D)}, repeats);
ns = 1e9 / N;
printf('%s: %s, N = %d, V = %d\n', folder, which('solidprops'), N, nv);
printf('  first three-result call of the process  %7.1f ns/triangle\n', first * ns);
printf('  three-result call, least of %d          %7.1f ns/triangle\n', repeats, t(1) * ns);
printf('  zeros() of the three result sizes       %7.1f ns/triangle\n', t(2) * ns);
printf('  ratio                                   %7.2f\n', t(1) / t(2));
printf('  one-result call, least of %d            %7.1f ns/triangle\n', repeats, one * ns);
end

function [a, b, c] = call3(f, varargin)
[a, b, c] = f(varargin{:});
end

function [a, b, c] = zeros3(nv)
a = zeros(10, 1);
b = zeros(10, 3 * nv);
c = zeros(10, nv);
end
