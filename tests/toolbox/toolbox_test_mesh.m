function [V, F] = toolbox_test_mesh(name, varargin)
% TOOLBOX_TEST_MESH  Vertex and face lists of the toolbox's test solids.
%   [V, F] = TOOLBOX_TEST_MESH(NAME, ...) for NAME:
%     'cube'    the unit cube [0,1]^3, 12 outward triangles on 8 vertices
%               (faces z=0, z=1, y=0, y=1, x=0, x=1, two rows each)
%     'tetra'   the tetrahedron O, E1, E2, E3, outward
%     'parallelepiped', A, P   P + A*u for u in [0,1]^3 (A 3 x 3 with
%               det(A) > 0, P 1 x 3): the cube's faces on its corners
%     'torus', R, r, nu, nv    a torus about the z axis, nu x nv vertices,
%               tilted and off the axes so that no product of inertia is 0
%     'bracket' an L-shaped mounting plate 6.35 thick, three cells of
%               19.05 one way and two the other, with a hole of radius 4.3
%               in each of its four cells (inch sizes in mm, as a CAD part)
%     'shaft'   a turned bushing: a stepped cylinder with chamfers and a
%               bore, revolved in 48 steps
%   The bracket and the shaft are closed and wound outward, with merged
%   vertices and corners that are not whole numbers.
switch name
  case 'cube'
    V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
    F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
         3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
  case 'tetra'
    V = [0 0 0; 1 0 0; 0 1 0; 0 0 1];
    F = [1 3 2; 1 2 4; 1 4 3; 2 3 4];
  case 'parallelepiped'
    [A, P] = varargin{:};
    [U, F] = toolbox_test_mesh('cube');
    V = U * A' + P;
  case 'torus'
    [R, r, nu, nv] = varargin{:};
    [j, i] = ndgrid(0:nv-1, 0:nu-1);
    u = 2 * pi * i(:) / nu;
    v = 2 * pi * j(:) / nv;
    V = [(R + r * cos(v)) .* cos(u), (R + r * cos(v)) .* sin(u), r * sin(v)];
    a = 0.4;
    b = 0.7;
    Q = [cos(b) -sin(b) 0; sin(b) cos(b) 0; 0 0 1] * ...
        [1 0 0; 0 cos(a) -sin(a); 0 sin(a) cos(a)];
    V = V * Q' + [0.3 -0.2 0.5];
    id = @(i, j) mod(j, nv) + nv * mod(i, nu) + 1;
    i = i(:);
    j = j(:);
    F = [id(i, j), id(i + 1, j), id(i + 1, j + 1); ...
         id(i, j), id(i + 1, j + 1), id(i, j + 1)];
  case 'bracket'
    [V, F] = bracket();
  case 'shaft'
    [V, F] = shaft();
  otherwise
    error('toolbox_test_mesh:name', 'unknown mesh %s', name);
end
end

function [V, F] = bracket()
% The plate's outline in the xy plane, made of square cells on a common
% boundary grid of m points per side so that neighbouring cells share their
% edge vertices; a cell with a hole joins its outline to the hole's circle
% point by point, a full cell fans from its centre.
cell = 19.05;
m = 6;
radius = 4.3;
thickness = 6.35;
cells = [0 0 1; 1 0 1; 2 0 1; 0 1 1; 0 2 0];   % column, row, has a hole
t = (0:4 * m - 1)' / m;                          % perimeter parameter 0..4
side = floor(t);
s = t - side;
square = [s, zeros(size(s))];
square(side == 1, :) = [ones(m, 1), s(side == 1)];
square(side == 2, :) = [1 - s(side == 2), ones(m, 1)];
square(side == 3, :) = [zeros(m, 1), 1 - s(side == 3)];
% The circle's points at the angles of the outline's points seen from the
% centre, so that each quad between them is convex.
angle = atan2(square(:, 2) - 0.5, square(:, 1) - 0.5);
circle = 0.5 + radius / cell * [cos(angle), sin(angle)];
P = zeros(0, 2);
T = zeros(0, 3);
n = 4 * m;
next = [2:n, 1]';
for c = 1:size(cells, 1)
  outline = cell * (square + cells(c, 1:2));
  if cells(c, 3)
    inner = cell * (circle + cells(c, 1:2));
    o = size(P, 1) + (1:n)';
    i = o + n;
    P = [P; outline; inner];
    T = [T; o, o(next), i(next); o, i(next), i];
  else
    o = size(P, 1) + (1:n)';
    centre = size(P, 1) + n + 1;
    P = [P; outline; cell * (0.5 + cells(c, 1:2))];
    T = [T; o, o(next), repmat(centre, n, 1)];
  end
end
% Merge the cells' shared outline points (equal by construction).
[P, ~, map] = unique(round(P * 1e9) / 1e9, 'rows');
T = map(T);
[V, F] = extrude(P, T, thickness);
end

function [V, F] = extrude(P, T, height)
% Bottom reversed, top as given (counter-clockwise seen from +z), and a wall
% on every edge that one triangle alone uses, outward to its right.
k = size(P, 1);
V = [P, zeros(k, 1); P, height * ones(k, 1)];
edges = [T(:, [1 2]); T(:, [2 3]); T(:, [3 1])];
[~, ~, id] = unique(sort(edges, 2), 'rows');
once = accumarray(id, 1) == 1;
wall = edges(once(id), :);
a = wall(:, 1);
b = wall(:, 2);
F = [T(:, [1 3 2]); T + k; a, b, b + k; a, b + k, a + k];
end

function [V, F] = shaft()
% The profile (r, z) in mm, revolved about z; every r is positive (the bore), so no vertex lies on the axis.
profile = [6.35 0; 17.4625 0; 19.05 1.5875; 19.05 11.1125; 12.7 12.7; ...
           11.1125 14.2875; 11.1125 38.1; 9.525 39.6875; 7.9375 39.6875; 6.35 38.1];
steps = 48;
k = size(profile, 1);
phi = 2 * pi * (0:steps - 1) / steps;
[j, i] = ndgrid(1:k, 1:steps);            % profile point j at step i
V = [profile(j(:), 1) .* cos(phi(i(:)))', profile(j(:), 1) .* sin(phi(i(:)))', ...
     profile(j(:), 2)];
id = @(j, i) mod(j - 1, k) + 1 + k * mod(i - 1, steps);
j = j(:);
i = i(:);
F = [id(j, i), id(j + 1, i + 1), id(j + 1, i); id(j, i), id(j, i + 1), id(j + 1, i + 1)];
end
