function r = check_surface_closure(r)
% CHECK_SURFACE_CLOSURE  surfaceClosure's counts, and solidpropsMesh's
% warning for a surface whose results depend on the frame.
[V, F] = toolbox_test_mesh('cube');
report = surfaceClosure(F);
r = expect_true(r, report.closed && report.boundaryEdges == 0 && ...
                report.overSharedEdges == 0 && report.sameWoundPairs == 0 && ...
                isempty(report.firstBoundaryEdge), 'closed cube');

open = F(1:end-1, :);
report = surfaceClosure(open, size(V, 1));
first = report.firstBoundaryEdge;
r = expect_true(r, ~report.closed && report.boundaryEdges == 3 && ...
                numel(first) == 3 && any(open(first(1), :) == first(2)) && ...
                any(open(first(1), :) == first(3)), ...
                sprintf('cube less a triangle: %s', mat2str(first)));
reversed = F;
reversed(1, :) = reversed(1, [1 3 2]);
report = surfaceClosure(struct('vertices', V, 'faces', reversed));
r = expect_true(r, report.sameWoundPairs == 3 && report.boundaryEdges == 0 && ...
                isequal(report.firstSameWoundPair(1), 1), 'one face reversed');
fin = [F; 1 2 9];
report = surfaceClosure(fin);
r = expect_true(r, report.overSharedEdges == 1 && report.boundaryEdges == 2, ...
                'a fin on an edge of the cube');
report = surfaceClosure([F; 2 2 5]);
r = expect_true(r, report.closed && report.degenerateFaces == 1 && ...
                report.firstDegenerateFace == 13, 'a degenerate face is no hole');

% solidpropsMesh warns for the open cube only, with the counts (raised as
% an error here, so that its identifier and message can be caught), and the
% check leaves the results as they are.
state = warning('error', 'solidprops:openSurface');
restore = onCleanup(@() warning(state));
r = expect_error(r, 'open cube warns', @() solidpropsMesh(V, open), 1, ...
                 'solidprops:openSurface', '3 boundary edges');
r = expect_error(r, 'reversed face warns', @() solidpropsMesh(V, reversed), 1, ...
                 'solidprops:openSurface', '3 pairs of faces wound the same way');
% Triangles that added nothing to the quick test's former sum modulo 2^64:
% on a closed torus of 72,000 vertices, and a tetrahedron missing one face.
[i, j] = ndgrid(0:239, 0:299);
at = @(a, b) mod(a(:), 240) * 300 + mod(b(:), 300) + 1;
quads = [at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)];
torusF = reshape(quads(:, [1 2 3 1 3 4])', 3, [])';
k = (0:71999)';
[theta, phi] = deal(2 * pi * floor(k / 300) / 240, 2 * pi * mod(k, 300) / 300);
torusV = [(3 + cos(phi)) .* cos(theta), (3 + cos(phi)) .* sin(theta), sin(phi)];
solidpropsMesh(torusV, torusF);
r = expect_error(r, 'torus and a triangle whose codes collided', ...
                 @() solidpropsMesh(torusV, [torusF; 46232 49815 70841]), 1, ...
                 'solidprops:openSurface', '3 boundary edges');
tetraV = zeros(46261, 3);
tetraV([1 3153 20547 46261], :) = [0 0 1; 0 0 0; 1 0 0; 0 1 0];
r = expect_error(r, 'tetrahedron missing a face whose codes collided', ...
                 @() solidpropsMesh(tetraV, [3153 1 20547; 20547 1 46261; 46261 1 3153]), ...
                 1, 'solidprops:openSurface', '3 boundary edges');
[p1, g1] = solidpropsMesh(V, F);
[p2, g2] = solidpropsMesh(V, F, 'CheckClosure', false);
r = expect_true(r, isequal(typecast([p1; g1(:)], 'uint64'), ...
                           typecast([p2; g2(:)], 'uint64')), ...
                'closed cube: no warning, the bits of CheckClosure false');
solidpropsMesh(V, open, 'CheckClosure', false);
% A triangle soup (every corner its own vertex, as an STL file stores it)
% is told apart from a mesh with a hole.
soupV = V(reshape(F', [], 1), :);
soupF = reshape(1:numel(F), 3, [])';
r = expect_error(r, 'unmerged vertices named as such', @() solidpropsMesh(soupV, soupF), 1, ...
                 'solidprops:openSurface', '(36 of the 36 edges of the faces are boundary edges): weld');
try
  solidpropsMesh(V, open);
  text = '';
catch err
  text = err.message;
end
r = expect_true(r, ~isempty(strfind(text, '3 boundary edges')) && ...
                isempty(strfind(text, 'unmerged')), 'a hole is not called unmerged');
clear restore

r = expect_error(r, 'CheckClosure value', @() solidpropsMesh(V, F, 'CheckClosure', 2), ...
                 1, 'solidprops:meshOption', 'CheckClosure takes true or false');
r = expect_true(r, isequal(solidpropsMesh(V, F, 'CheckClosure', sparse(1)), p1), ...
                'CheckClosure as a sparse 1');
r = expect_error(r, 'surfaceClosure()', @() surfaceClosure(), 1, ...
                 'solidprops:inputCount', 'surfaceClosure(F)');
r = expect_error(r, 'surfaceClosure of 2 columns', @() surfaceClosure(F(:, 1:2)), 1, ...
                 'solidprops:meshFaces', '3 columns');
r = expect_error(r, 'surfaceClosure with a 0', @() surfaceClosure([F; 0 1 2]), 1, ...
                 'solidprops:faceIndex', 'Face 13, corner 1, refers to vertex 0');
r = expect_error(r, 'surfaceClosure with nv -1', @() surfaceClosure(F, -1), 1, ...
                 'solidprops:vertexCount', 'nv must be one whole number');
end
