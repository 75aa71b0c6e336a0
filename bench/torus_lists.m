function [V, F, D] = torus_lists(triangles)
% TORUS_LISTS  The closed, outward torus grid of the C++ benchmark
% (bench/torus_mesh.h) as a vertex list V, a face list F and directions D,
% with the same vertex numbering, triangle order and direction vectors.
cells = triangles / 2;
nv = floor(sqrt(cells / 2));
while nv > 1 && mod(cells, nv) ~= 0
  nv = nv - 1;
end
nu = cells / nv;
R = 3; r = 1;
[j, i] = meshgrid(0:nv-1, 0:nu-1);     % vertex (i, j) is number i nv + j + 1
u = 2 * pi * i / nu; v = 2 * pi * j / nv;
V = [reshape(((R + r * cos(v)) .* cos(u)).', [], 1), ...
     reshape(((R + r * cos(v)) .* sin(u)).', [], 1), ...
     reshape((r * sin(v)).', [], 1)];
id = @(a, b) mod(a, nu) * nv + mod(b, nv) + 1;
a = reshape(i.', [], 1); b = reshape(j.', [], 1);
F = zeros(2 * cells, 3);
F(1:2:end, :) = [id(a, b), id(a + 1, b), id(a + 1, b + 1)];
F(2:2:end, :) = [id(a, b), id(a + 1, b + 1), id(a, b + 1)];
n = nu * nv;
D = reshape(0.25 + 0.5 * sin(0.37 * (0:3 * n - 1)), n, 3);
end
