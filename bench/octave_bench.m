function octave_bench(toolbox, counts, repeats)
%OCTAVE_BENCH  Time solidprops against the same quantities in plain Octave.
%   OCTAVE_BENCH(TOOLBOX) adds TOOLBOX (the folder holding the built
%   solidprops extension, <build>/toolbox) to the path and, on closed torus
%   meshes of 10k, 100k and 1M triangles (V = N/2), times
%     - solidprops with three results, against a vectorised Octave function
%       that computes the same props, grads and dirDerivs: the per-triangle
%       terms as column vectors, a sparse matrix that adds them into the
%       vertices, and the conversion and projection over all vertices;
%     - solidprops with one result, against the vectorised props alone;
%     - the host's own share of a three-result call: empty_results, built
%       beside the benchmarks (<build>/bench/empty_results.mex), creates and
%       returns results of the same sizes without computing anything.
%   It prints ns per triangle for each and the ratios, and checks that the
%   extension and the Octave version agree within rounding.
%
%   OCTAVE_BENCH(TOOLBOX, COUNTS) uses triangle counts COUNTS (even numbers);
%   OCTAVE_BENCH(TOOLBOX, COUNTS, REPEATS) keeps the best of REPEATS runs
%   (default 3). The 1M case needs about 3 GB for the Octave version.
%
%   Example, from the source tree after a build in build/:
%     octave-cli --eval "addpath('bench'); octave_bench('build/toolbox')"

if nargin < 2 || isempty(counts)
  counts = [1e4 1e5 1e6];
end
if nargin < 3
  repeats = 3;
end
addpath(toolbox);
if exist('solidprops') ~= 3 %#ok<EXIST>
  error('octave_bench:noExtension', 'No solidprops extension in %s.', toolbox);
end
addpath(fullfile(toolbox, '..', 'bench'));
host_share = exist('empty_results') == 3; %#ok<EXIST>

printf('%10s %14s %14s %8s %14s %14s %8s %14s %10s\n', 'triangles', ...
       'ext 3 out', 'octave 3 out', 'ratio', 'ext 1 out', 'octave 1 out', ...
       'ratio', 'host 3 out', 'agreement');
for n = counts
  [P1, P2, P3, T, D] = torus_of(n);
  N = rows(P1);

  % The host's share depends on the state of its allocator (whether results
  % of this size come from fresh pages or from memory it keeps), so it is
  % timed in turn with the extension, call for call.
  ext3 = @() call3(@solidprops, P1, P2, P3, T, D);
  if host_share
    t = best_times({ext3, @() call3(@empty_results, P1, P2, P3, T, D)}, ...
                   repeats);
    [ext3, host3] = deal(t(1), t(2));
  else
    [ext3, host3] = deal(best_times({ext3}, repeats), nan);
  end
  oct3 = best_times({@() call3(@vectorised_props, P1, P2, P3, T, D)}, repeats);
  ext1 = best_times({@() solidprops(P1, P2, P3, T, D)}, repeats);
  oct1 = best_times({@() vectorised_props(P1, P2, P3, T, D)}, repeats);

  [p, g, d] = solidprops(P1, P2, P3, T, D);
  [q, h, e] = vectorised_props(P1, P2, P3, T, D);
  agreement = max([relative(p, q), relative(g, h), relative(d, e)]);
  if !(agreement < 1e-9)
    error('octave_bench:disagreement', ...
          'The extension and the Octave version differ by %g.', agreement);
  end

  printf(['%10d %11.1f ns %11.1f ns %7.1fx %11.1f ns %11.1f ns %7.1fx ' ...
          '%11.1f ns %10.1e\n'], N, 1e9 * ext3 / N, 1e9 * oct3 / N, ...
         oct3 / ext3, 1e9 * ext1 / N, 1e9 * oct1 / N, oct1 / ext1, ...
         1e9 * host3 / N, agreement);
end
end

function call3(f, P1, P2, P3, T, D)
[~, ~, ~] = f(P1, P2, P3, T, D);
end

% Largest difference relative to the largest magnitude in the result. (Row
% by row would not do: the torus has its centroid at the origin, so its
% centroid rows are rounding noise in both.)
function r = relative(a, b)
r = max(abs(a(:) - b(:))) / max(abs(a(:)));
end

% The torus of the C++ benchmark as corner matrices.
function [P1, P2, P3, T, D] = torus_of(triangles)
[V, T, D] = torus_lists(triangles);
P1 = V(T(:, 1), :);
P2 = V(T(:, 2), :);
P3 = V(T(:, 3), :);
end

% What a user would write without the extension: the same divergence-
% theorem formulas, vectorised over the triangles and the vertices.
function [props, grads, dirDerivs] = vectorised_props(P1, P2, P3, T, D)
x1 = P1(:, 1); y1 = P1(:, 2); z1 = P1(:, 3);
x2 = P2(:, 1); y2 = P2(:, 2); z2 = P2(:, 3);
x3 = P3(:, 1); y3 = P3(:, 2); z3 = P3(:, 3);

nx = y3 .* (z1 - z2) + y1 .* (z2 - z3) + y2 .* (z3 - z1);
ny = x3 .* (z2 - z1) + x2 .* (z1 - z3) + x1 .* (z3 - z2);
nz = x3 .* (y1 - y2) + x1 .* (y2 - y3) + x2 .* (y3 - y1);
S1x = x1 + x2 + x3;
S2 = @(a1, a2, a3) a1.^2 + a2.^2 + a3.^2 + a1 .* a2 + a1 .* a3 + a2 .* a3;
S3 = @(a1, a2, a3) a1.^3 + a2.^3 + a3.^3 + a1.^2 .* (a2 + a3) + ...
     a2.^2 .* (a1 + a3) + a3.^2 .* (a1 + a2) + a1 .* a2 .* a3;
S21 = @(a1, a2, a3, b1, b2, b3) a1.^2 .* (3 * b1 + b2 + b3) + ...
      a2.^2 .* (b1 + 3 * b2 + b3) + a3.^2 .* (b1 + b2 + 3 * b3) + ...
      a1 .* a2 .* (2 * b1 + 2 * b2 + b3) + ...
      a1 .* a3 .* (2 * b1 + b2 + 2 * b3) + a2 .* a3 .* (b1 + 2 * b2 + 2 * b3);
S2x = S2(x1, x2, x3); S2y = S2(y1, y2, y3); S2z = S2(z1, z2, z3);
S3x = S3(x1, x2, x3); S3y = S3(y1, y2, y3); S3z = S3(z1, z2, z3);
Sxy = S21(x1, x2, x3, y1, y2, y3);
Syz = S21(y1, y2, y3, z1, z2, z3);
Szx = S21(z1, z2, z3, x1, x2, x3);

raw = [sum(S1x .* nx) / 6, sum(S2x .* nx) / 24, sum(S2y .* ny) / 24, ...
       sum(S2z .* nz) / 24, sum(S3x .* nx) / 60, sum(S3y .* ny) / 60, ...
       sum(S3z .* nz) / 60, sum(Sxy .* nx) / 120, sum(Syz .* ny) / 120, ...
       sum(Szx .* nz) / 120];
W = raw(1); c = raw(2:4) / W;
props = [W; c(:); ...
         raw(6) + raw(7) - (c(2)^2 + c(3)^2) * W; ...
         raw(5) + raw(7) - (c(1)^2 + c(3)^2) * W; ...
         raw(5) + raw(6) - (c(1)^2 + c(2)^2) * W; ...
         c(1) * c(2) * W - raw(8); c(2) * c(3) * W - raw(9); ...
         c(3) * c(1) * W - raw(10)];
if nargout < 2
  return;
end

% Raw-moment derivatives by the corners, 30 columns per corner (column
% 10 c + r: moment r, coordinate c), added into the vertices.
V = rows(D);
N = rows(P1);
X = [x1 x2 x3]; Y = [y1 y2 y3]; Z = [z1 z2 z3];
blocks = zeros(V, 30);
for k = 1:3
  k1 = mod(k, 3) + 1; k2 = mod(k + 1, 3) + 1;
  xk = X(:, k); xa = X(:, k1); xb = X(:, k2);
  yk = Y(:, k); ya = Y(:, k1); yb = Y(:, k2);
  zk = Z(:, k); za = Z(:, k1); zb = Z(:, k2);
  dS3 = @(ak, aa, ab) 3 * ak.^2 + 2 * ak .* (aa + ab) + aa.^2 + aa .* ab + ab.^2;
  dS21 = @(ak, aa, ab, bk, ba, bb) 2 * ak .* (3 * bk + ba + bb) + ...
         aa .* (2 * bk + 2 * ba + bb) + ab .* (2 * bk + 2 * bb + ba);
  d3x = dS3(xk, xa, xb); d3y = dS3(yk, ya, yb); d3z = dS3(zk, za, zb);
  G = [nx / 6, (2 * xk + xa + xb) .* nx / 24, S2y .* (zb - za) / 24, ...
       S2z .* (ya - yb) / 24, d3x .* nx / 60, S3y .* (zb - za) / 60, ...
       S3z .* (ya - yb) / 60, dS21(xk, xa, xb, yk, ya, yb) .* nx / 120, ...
       Syz .* (zb - za) / 120, (d3z .* nz + Szx .* (ya - yb)) / 120, ...
       S1x .* (za - zb) / 6, S2x .* (za - zb) / 24, ...
       (2 * yk + ya + yb) .* ny / 24, S2z .* (xb - xa) / 24, ...
       S3x .* (za - zb) / 60, d3y .* ny / 60, S3z .* (xb - xa) / 60, ...
       (d3x .* nx + Sxy .* (za - zb)) / 120, ...
       dS21(yk, ya, yb, zk, za, zb) .* ny / 120, Szx .* (xb - xa) / 120, ...
       S1x .* (yb - ya) / 6, S2x .* (yb - ya) / 24, ...
       S2y .* (xa - xb) / 24, (2 * zk + za + zb) .* nz / 24, ...
       S3x .* (yb - ya) / 60, S3y .* (xa - xb) / 60, d3z .* nz / 60, ...
       Sxy .* (yb - ya) / 120, (d3y .* ny + Syz .* (xa - xb)) / 120, ...
       dS21(zk, za, zb, xk, xa, xb) .* nz / 120];
  blocks = blocks + sparse(T(:, k), 1:N, 1, V, N) * G;
end

% Quotient rule on the raw sums, over all vertices at once.
M = raw(2:4);
conv = blocks;
for c = 0:2
  o = 10 * c;
  dW = blocks(:, o + 1); dM = blocks(:, o + (2:4));
  dMM = blocks(:, o + (5:7)); dP = blocks(:, o + (8:10));
  conv(:, o + (2:4)) = (W * dM - dW * M) / W^2;
  axes = [2 3; 1 3; 1 2];
  for r = 1:3
    A = axes(r, 1); B = axes(r, 2);
    conv(:, o + 4 + r) = ((M(A)^2 + M(B)^2) * dW - 2 * W * M(A) * dM(:, A) ...
                          - 2 * W * M(B) * dM(:, B) ...
                          + (dMM(:, A) + dMM(:, B)) * W^2) / W^2;
  end
  pairs = [1 2; 2 3; 3 1];
  for r = 1:3
    A = pairs(r, 1); B = pairs(r, 2);
    conv(:, o + 7 + r) = ((M(B) * dM(:, A) - W * dP(:, r)) * W + ...
                          (W * dM(:, B) - M(B) * dW) * M(A)) / W^2;
  end
end
grads = reshape(conv.', 10, 3 * V);
if nargout > 2
  dirDerivs = (conv(:, 1:10) .* D(:, 1) + conv(:, 11:20) .* D(:, 2) + ...
               conv(:, 21:30) .* D(:, 3)).';
end
end
