function rows = origin_accuracy_table(verbose)
% ORIGIN_ACCURACY_TABLE  Error of the central inertia far from the origin.
%   ROWS = ORIGIN_ACCURACY_TABLE() measures the relative error of the six
%   inertia values, max|I - I_exact| / max|I_exact|, of two parts placed at
%   distances from 0 to 1e5 from the origin along three directions, with
%   solidpropsMesh's default frame (the centre of the bounding box) and with
%   the frame at the coordinate origin ('Origin', [0 0 0]: the bits of
%   solidprops). ROWS has one element per distance, with the largest error
%   over the directions in the fields
%     integerAtOrigin, integerCentred   a parallelepiped P + A*u (u in
%        [0,1]^3) with integer A and P: its corners are exact at every
%        offset, so this is the error of the computation alone. Reference:
%        Vol = det(A), second moments about the centroid S = Vol*A*A'/12,
%        J = trace(S)*eye(3) - S.
%     rotatedAtOrigin, rotatedCentred   a 1 x 2 x 3 box turned about two
%        axes: its corners are rounded to doubles at the offset, so the
%        error includes that of the corners themselves (about eps * distance
%        / size). Reference: Q * diag(...) * Q' of the exact box.
%   ORIGIN_ACCURACY_TABLE(true) also prints the table in Markdown.
A = [3 1 0; 0 2 1; 1 0 2];
S = det(A) * (A * A') / 12;
integerExact = tensorEntries(trace(S) * eye(3) - S);

sides = [1 2 3];
a = 0.5;
b = 0.3;
Q = [cos(b) -sin(b) 0; sin(b) cos(b) 0; 0 0 1] * [1 0 0; 0 cos(a) -sin(a); 0 sin(a) cos(a)];
boxVol = prod(sides);
J0 = boxVol / 12 * diag([sides(2)^2 + sides(3)^2, sides(1)^2 + sides(3)^2, sides(1)^2 + sides(2)^2]);
rotatedExact = tensorEntries(Q * J0 * Q');

directions = {[1 0 0], [1 1 1], [2 -1 3]};
distances = [0 1e2 1e3 1e4 1e5];
rows = struct('distance', num2cell(distances), 'integerAtOrigin', 0, 'integerCentred', 0, ...
              'rotatedAtOrigin', 0, 'rotatedCentred', 0);
for n = 1:numel(distances)
  for k = 1:numel(directions)
    offset = distances(n) * directions{k} / norm(directions{k});
    [V, F] = toolbox_test_mesh('parallelepiped', A, round(offset));
    rows(n) = worst(rows(n), 'integer', V, F, integerExact);
    [V, F] = toolbox_test_mesh('parallelepiped', Q * diag(sides), offset - (Q * sides(:) / 2)');
    rows(n) = worst(rows(n), 'rotated', V, F, rotatedExact);
  end
end
if nargin > 0 && verbose
  fprintf(['| distance | integer corners, frame at the origin | integer corners, centred frame ' ...
           '| turned box, frame at the origin | turned box, centred frame |\n']);
  fprintf('|---:|---:|---:|---:|---:|\n');
  for row = rows
    fprintf('| %g | %.1e | %.1e | %.1e | %.1e |\n', row.distance, row.integerAtOrigin, ...
            row.integerCentred, row.rotatedAtOrigin, row.rotatedCentred);
  end
end
end

function row = worst(row, part, V, F, exact)
centred = relativeError(solidpropsMesh(V, F), exact);
atOrigin = relativeError(solidpropsMesh(V, F, 'Origin', [0 0 0]), exact);
row.([part 'Centred']) = max(row.([part 'Centred']), centred);
row.([part 'AtOrigin']) = max(row.([part 'AtOrigin']), atOrigin);
end

function e = relativeError(props, exact)
e = max(abs(props(5:10) - exact)) / max(abs(exact));
end

function entries = tensorEntries(J)
entries = [J(1,1); J(2,2); J(3,3); J(1,2); J(2,3); J(1,3)];
end
