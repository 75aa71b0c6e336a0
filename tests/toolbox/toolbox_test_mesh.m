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
  otherwise
    error('toolbox_test_mesh:name', 'unknown mesh %s', name);
end
end
