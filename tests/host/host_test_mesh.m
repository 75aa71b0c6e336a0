function args = host_test_mesh(name)
% HOST_TEST_MESH  The five inputs of solidprops for a small test solid.
%   ARGS = HOST_TEST_MESH(NAME) returns {P1, P2, P3, T, D} for NAME:
%     'cube'   the unit cube [0,1]^3 as 12 outward triangles on 8 vertices
%     'tetra'  the tetrahedron O, E1, E2, E3 (vertices 1 to 4), outward,
%              with D = 0 except D(4,:) = (1, 1, 1)
switch name
  case 'cube'
    V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
    F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
         3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
    % Directions that differ from vertex to vertex and axis to axis.
    D = reshape(0.25 + 0.125 * mod(0:23, 7), 8, 3);
  case 'tetra'
    V = [0 0 0; 1 0 0; 0 1 0; 0 0 1];
    F = [1 3 2; 1 2 4; 1 4 3; 2 3 4];
    D = zeros(4, 3);
    D(4, :) = 1;
  otherwise
    error('host_test_mesh:name', 'unknown mesh %s', name);
end
args = {V(F(:,1),:), V(F(:,2),:), V(F(:,3),:), F, D};
end
