function result = balance(pngFile, cells)
%BALANCE  Reshape a leaning tower so that it stands, with exact gradients.
%   BALANCE builds a tower that leans so far that its centroid lies outside
%   its base and bends it, with the least membrane energy of the
%   displacements (the sum over edges of the squared difference of the
%   displacements of their ends), so that the centroid comes to lie over
%   the centre of the base while the volume stays as it was. The base
%   vertices stay where they are. Octave's own SQP solver, sqp, runs twice:
%   once with the exact derivatives of SOLIDPROPSMESH for the constraints,
%   once with the finite differences it forms itself. Prints iterations,
%   evaluations of the mass properties and time for both, and draws the
%   tower before and after.
%
%   BALANCE(PNGFILE) saves the picture to PNGFILE (default 'balance.png' in
%   the current folder; '' draws nothing). BALANCE(PNGFILE, CELLS) sets the
%   subdivision of the tower into CELLS = [nx ny nz] boxes (default
%   [2 2 6]).
%
%   RESULT = BALANCE(...) returns a struct with the fields
%     before, after    props of the tower before and after (exact run)
%     exact, fd        one struct per run: x (free coordinates), info,
%                      iterations, evaluations, seconds, violation (largest
%                      constraint residual at the end), objective
%     V, F, X          vertices before, faces, vertices after (exact run)
%     support          the point [x y] over which the centroid is put
%
%   Needs solidprops and the toolbox on the path; in Octave the picture is
%   drawn through the gnuplot toolkit, which works without a display.

if nargin < 1
  pngFile = 'balance.png';
end
if nargin < 2
  cells = [2 2 6];
end

% The tower: a 1 x 1 x 3 box on the base [-0.5, 0.5]^2, sheared so that its
% top is 1.2 to the side: the centroid is 0.6 off centre, beyond the edge
% of the base.
[V, F] = boxSurface(cells);
V = V .* [1 1 3] - [0.5 0.5 0];
V(:, 1) = V(:, 1) + 0.4 * V(:, 3);
support = [0 0];

free = find(V(:, 3) > 0);
columns = reshape(3 * (free' - 1) + (1:3)', [], 1);   % their columns in grads
x0 = reshape(V(free, :)', [], 1);
before = solidpropsMesh(V, F);
problem = struct('V', V, 'F', F, 'free', free, 'columns', columns, ...
                 'target', [support(:); before(1)]);

% Least squares on the differences of the displacements of neighbours (the
% energy of a membrane along the edges), so that the tower bends as a whole
% instead of moving single vertices; the fixed base keeps it positive
% definite.
K = edgeLaplacian(F, size(V, 1));
K = kron(K(free, free), speye(3));
objective = @(x) 0.5 * ((x - x0)' * (K * (x - x0)));
objectiveGradient = @(x) K * (x - x0);
constraints = @(x) towerConstraints(problem, x);
jacobian = @(x) towerJacobian(problem, x);

runs = struct();
evaluations('reset');
tic;
[x, obj, info, iterations] = sqp(x0, {objective, objectiveGradient}, {constraints, jacobian});
runs.exact = runRecord(x, obj, info, iterations, toc, evaluations('count'), constraints(x));

evaluations('reset');
tic;
[x, obj, info, iterations] = sqp(x0, objective, constraints);
runs.fd = runRecord(x, obj, info, iterations, toc, evaluations('count'), constraints(x));

X = V;
X(free, :) = reshape(runs.exact.x, 3, [])';
after = solidpropsMesh(X, F);

fprintf('Tower of %d triangles, %d vertices (%d free coordinates); base [-0.5, 0.5]^2.\n', ...
        size(F, 1), size(V, 1), numel(x0));
fprintf('Centroid over the base: (%.4f, %.4f) -> (%.2g, %.2g); volume %.6f -> %.6f\n\n', ...
        before(2), before(3), after(2), after(3), before(1), after(1));
fprintf('  %-22s %10s %12s %10s %12s %12s %6s\n', 'gradients', 'iterations', 'evaluations', ...
        'seconds', 'violation', 'objective', 'info');
names = {'exact (grads)', 'finite differences'};
fields = {'exact', 'fd'};
for k = 1:2
  s = runs.(fields{k});
  fprintf('  %-22s %10d %12d %10.3f %12.2e %12.6f %6d\n', names{k}, s.iterations, ...
          s.evaluations, s.seconds, s.violation, s.objective, s.info);
end
fprintf('(info 101: first-order conditions met; 104: the step fell below the tolerance)\n');
fprintf('\nLargest difference between the two solutions: %.2e\n', ...
        max(abs(runs.exact.x - runs.fd.x)));

if ~isempty(pngFile)
  drawTowers(pngFile, V, X, F, before, after, support);
  fprintf('Picture: %s\n', pngFile);
end

result = struct('before', before, 'after', after, 'exact', runs.exact, 'fd', runs.fd, ...
                'V', V, 'F', F, 'X', X, 'support', support);
end

% ---------------------------------------------------------------------------

% The centroid over the support point and the volume as it was.
function g = towerConstraints(problem, x)
evaluations('add');
props = solidpropsMesh(towerVertices(problem, x), problem.F);
g = props([2 3 1]) - problem.target;
end

% Rows of grads for cx, cy and Vol, at the columns of the free vertices.
function J = towerJacobian(problem, x)
evaluations('add');
[~, grads] = solidpropsMesh(towerVertices(problem, x), problem.F);
J = grads([2 3 1], problem.columns);
end

function V = towerVertices(problem, x)
V = problem.V;
V(problem.free, :) = reshape(x, 3, [])';
end

function s = runRecord(x, obj, info, iterations, seconds, count, g)
s = struct('x', x, 'info', info, 'iterations', iterations, 'evaluations', count, ...
           'seconds', seconds, 'violation', max(abs(g)), 'objective', obj);
end

% The graph Laplacian of the edges of F: sum over edges (i, j) of
% (d_i - d_j)^2 is d' * L * d.
function L = edgeLaplacian(F, vertexCount)
edges = unique(sort([F(:, [1 2]); F(:, [2 3]); F(:, [3 1])], 2), 'rows');
A = sparse(edges(:, 1), edges(:, 2), 1, vertexCount, vertexCount);
A = A + A';
L = diag(sum(A, 2)) - A;
end

% Counts the calls of the mass properties in each run.
function n = evaluations(what)
persistent count
if isempty(count) || strcmp(what, 'reset')
  count = 0;
end
if strcmp(what, 'add')
  count = count + 1;
end
n = count;
end

% The surface of the unit cube divided into cells(1) x cells(2) x cells(3)
% boxes: two triangles per square, wound counter-clockwise seen from outside.
function [V, F] = boxSurface(cells)
n = cells(:)';
points = zeros(0, 3);
faces = zeros(0, 3);
for axis = 1:3
  others = setdiff(1:3, axis);
  [i, j] = ndgrid(0:n(others(1)), 0:n(others(2)));
  rows = size(i, 1);
  id = @(a, b) a + rows * b + 1;
  [a, b] = ndgrid(0:n(others(1)) - 1, 0:n(others(2)) - 1);
  a = a(:);
  b = b(:);
  quads = [id(a, b), id(a + 1, b), id(a + 1, b + 1), id(a, b + 1)];
  for side = [0 1]
    grid = zeros(numel(i), 3);
    grid(:, axis) = side * n(axis);
    grid(:, others(1)) = i(:);
    grid(:, others(2)) = j(:);
    tri = [quads(:, [1 2 3]); quads(:, [1 3 4])];
    % (e_others(1) x e_others(2)) points along +axis or -axis; the face at
    % side 0 must face -axis, the one at side 1 +axis.
    e = eye(3);
    along = dot(cross(e(others(1), :), e(others(2), :)), e(axis, :));
    if (side == 1) ~= (along > 0)
      tri = tri(:, [1 3 2]);
    end
    faces = [faces; tri + size(points, 1)]; %#ok<AGROW>
    points = [points; grid]; %#ok<AGROW>
  end
end
[points, ~, renumber] = unique(points, 'rows');
V = points ./ n;
F = reshape(renumber(faces), [], 3);
end

function drawTowers(pngFile, V, X, F, before, after, support)
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave
  % gnuplot draws without a display and prints PNG through cairo, without
  % Ghostscript.
  warning('off', 'Octave:gnuplot-graphics', 'local');
  warning('off', 'print:nogs', 'local');
end
fig = figure('visible', 'off', 'position', [100 100 880 480]);
cleanup = onCleanup(@() close(fig));
if inOctave
  graphics_toolkit(fig, 'gnuplot');
end
shapes = {V, X};
props = {before, after};
titles = {'before: centroid beyond the base', 'after: balanced, same volume'};
red = [0.85 0.1 0.1];
base = [-0.5 -0.5; 0.5 -0.5; 0.5 0.5; -0.5 0.5; -0.5 -0.5];
for k = 1:2
  axes('position', [0.03 + 0.5 * (k - 1), 0.02, 0.44, 0.9]);
  patch('Vertices', shapes{k}, 'Faces', F, 'FaceColor', 'none', ...
        'EdgeColor', [0.3 0.4 0.7]);
  hold on;
  c = props{k}(2:4);
  plot3(base(:, 1), base(:, 2), zeros(5, 1), 'k-', 'LineWidth', 2);
  plot3([c(1) c(1)], [c(2) c(2)], [c(3) 0], '--', 'Color', red, 'LineWidth', 1.5);
  plot3(c(1), c(2), c(3), 'o', 'MarkerSize', 8, 'MarkerFaceColor', red, 'Color', red);
  plot3(c(1), c(2), 0, 'x', 'MarkerSize', 10, 'Color', red, 'LineWidth', 2);
  plot3(support(1), support(2), 0, 'k^', 'MarkerSize', 8, 'MarkerFaceColor', 'k');
  hold off;
  axis equal;
  axis([-0.8 1.8 -0.8 0.8 0 3.2]);
  view(-30, 14);
  xlabel('x');
  ylabel('y');
  zlabel('z');
  title(titles{k});
end
if inOctave
  print(fig, pngFile, '-dpngcairo');
else
  print(fig, pngFile, '-dpng', '-r100');
end
end
