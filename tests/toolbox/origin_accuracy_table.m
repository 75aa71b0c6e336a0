function rows = origin_accuracy_table(verbose)
% ORIGIN_ACCURACY_TABLE  Error of the central inertia far from the origin.
%   ROWS = ORIGIN_ACCURACY_TABLE() measures the relative error of the six
%   inertia values, max|I - I_exact| / max|I_exact|, of four parts placed at
%   distances from 0 to 1e6 from the origin along three directions, with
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
%     bracketAtOrigin, shaftAtOrigin    the L-shaped plate with four holes
%        and the turned bushing of TOOLBOX_TEST_MESH, turned about three
%        axes: real-looking parts of about 70 and 50 mm. Their corners lie
%        on a grid of 2^-20 (about 1e-6, the resolution of an export with
%        six decimals) and so do the offsets, so the part is the same solid
%        at every distance. Reference: its result at distance 0.
%     bracketCentred, shaftCentred      the same in the centred frame: 0
%        when it gives the bits of distance 0.
%     leastMoment   the smallest of Ixx, Iyy, Izz over the bracket and the
%        shaft in the frame at the origin, relative to its exact value
%        (negative: a negative moment of inertia).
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

grid = 2^-20;
c = 0.9;
turn = Q * [cos(c) 0 sin(c); 0 1 0; -sin(c) 0 cos(c)];
parts = {'bracket', 'shaft'};
for p = 1:numel(parts)
  [W, faces{p}] = toolbox_test_mesh(parts{p});
  local{p} = round(W * turn' / grid) * grid;
  exact{p} = solidpropsMesh(local{p}, faces{p});
end

directions = {[1 0 0], [1 1 1], [2 -1 3]};
distances = [0 1e2 1e3 1e4 1e5 1e6];
rows = struct('distance', num2cell(distances), 'integerAtOrigin', 0, 'integerCentred', 0, ...
              'rotatedAtOrigin', 0, 'rotatedCentred', 0, 'bracketAtOrigin', 0, ...
              'bracketCentred', 0, 'shaftAtOrigin', 0, 'shaftCentred', 0, 'leastMoment', 1);
for n = 1:numel(distances)
  for k = 1:numel(directions)
    offset = distances(n) * directions{k} / norm(directions{k});
    [V, F] = toolbox_test_mesh('parallelepiped', A, round(offset));
    rows(n) = worst(rows(n), 'integer', V, F, integerExact);
    [V, F] = toolbox_test_mesh('parallelepiped', Q * diag(sides), offset - (Q * sides(:) / 2)');
    rows(n) = worst(rows(n), 'rotated', V, F, rotatedExact);
    for p = 1:numel(parts)
      V = local{p} + round(offset / grid) * grid;
      [rows(n), atOrigin] = worst(rows(n), parts{p}, V, faces{p}, exact{p}(5:10));
      rows(n).leastMoment = min([rows(n).leastMoment; atOrigin(5:7) ./ exact{p}(5:7)]);
    end
  end
end
if nargin > 0 && verbose
  fprintf(['| distance from the origin | integer corners, frame at the origin | integer corners, centred frame ' ...
           '| turned box, frame at the origin | turned box, centred frame ' ...
           '| L-bracket, frame at the origin | bushing, frame at the origin ' ...
           '| bracket and bushing, centred frame |\n']);
  fprintf('|---:|---:|---:|---:|---:|---:|---:|---:|\n');
  for row = rows
    errors = [row.integerAtOrigin, row.integerCentred, row.rotatedAtOrigin, row.rotatedCentred, ...
              row.bracketAtOrigin, row.shaftAtOrigin, max(row.bracketCentred, row.shaftCentred)];
    cells = arrayfun(@(e) sprintf('%.1e', e), errors, 'UniformOutput', false);
    cells(errors == 0) = {'0'};
    fprintf('| %d | %s |\n', row.distance, strjoin(cells, ' | '));
  end
  fprintf('\nSmallest of Ixx, Iyy, Izz at the origin frame over its exact value:');
  fprintf(' %.3g', [rows.leastMoment]);
  fprintf('\n');
end
end

function [row, atOrigin] = worst(row, part, V, F, exact)
atOrigin = solidpropsMesh(V, F, 'Origin', [0 0 0], 'Summation', 'sequential');
row.([part 'Centred']) = max(row.([part 'Centred']), relativeError(solidpropsMesh(V, F), exact));
row.([part 'AtOrigin']) = max(row.([part 'AtOrigin']), relativeError(atOrigin, exact));
end

function e = relativeError(props, exact)
e = max(abs(props(5:10) - exact)) / max(abs(exact));
end

function entries = tensorEntries(J)
entries = [J(1,1); J(2,2); J(3,3); J(1,2); J(2,3); J(1,3)];
end
