% DEMO  solidpropsMesh on mesh files: a torus, beside the exact values of
%   the smooth torus, and the bracket examples/part.stl.
%   Builds a closed triangle mesh of a torus (tube radius r about a circle of
%   radius R), tilted and moved away from the origin, writes it to an OBJ
%   file, reads it back with solidpropsRead and prints its mass properties
%   next to the exact ones of the smooth solid torus. The relative
%   differences are the discretisation error of the mesh, which is
%   inscribed in the torus. Then one column of grads and one column of
%   dirDerivs are checked against central finite differences, and the
%   properties of examples/part.stl are read from the file by name.
%   Needs the solidprops toolbox on the path.

R = 3;            % radius of the centre circle
r = 1;            % radius of the tube
nu = 256;         % vertices around the centre circle
nv = 128;         % vertices around the tube
center = [0.5, -1, 2];
% A rotation by 30 degrees about x, then 20 degrees about z.
a = pi / 6;
b = pi / 9;
Q = [cos(b) -sin(b) 0; sin(b) cos(b) 0; 0 0 1] * ...
    [1 0 0; 0 cos(a) -sin(a); 0 sin(a) cos(a)];

% Vertex (i, j) sits at angle u = 2 pi i / nu about the axis and v = 2 pi j
% / nv about the tube; numbered j + nv i + 1.
[vIndex, uIndex] = ndgrid(0:nv-1, 0:nu-1);
u = 2 * pi * uIndex(:) / nu;
v = 2 * pi * vIndex(:) / nv;
body = [(R + r * cos(v)) .* cos(u), (R + r * cos(v)) .* sin(u), r * sin(v)];
V = body * Q' + center;
id = @(i, j) mod(j, nv) + nv * mod(i, nu) + 1;
iu = uIndex(:);
jv = vIndex(:);
% Two triangles per grid cell, wound so that their normals point out.
F = [id(iu, jv), id(iu + 1, jv), id(iu + 1, jv + 1); ...
     id(iu, jv), id(iu + 1, jv + 1), id(iu, jv + 1)];

% The mesh as a file, as it would come from elsewhere: coordinates with
% 17 significant digits, which solidpropsRead reads back exactly.
file = [tempname() '.obj'];
fid = fopen(file, 'w');
fprintf(fid, 'v %.17g %.17g %.17g\n', V');
fprintf(fid, 'f %d %d %d\n', F');
fclose(fid);
[V, F] = solidpropsRead(file);
delete(file);

D = zeros(size(V, 1), 3);
k = 1;                            % the vertex whose derivatives are checked
D(k, :) = [0.3, -0.5, 0.8];
[props, grads, dirDerivs] = solidpropsMesh(V, F, D);

% Exact values of the solid torus: Vol = 2 pi^2 R r^2; about its own axis
% the moment is Vol (R^2 + 3 r^2 / 4), about a diameter Vol (R^2 / 2 +
% 5 r^2 / 8). The tilt turns the diagonal tensor J0 into Q J0 Q'.
Vol = 2 * pi^2 * R * r^2;
J0 = diag(Vol * [R^2 / 2 + 5 * r^2 / 8, R^2 / 2 + 5 * r^2 / 8, R^2 + 3 * r^2 / 4]);
J = Q * J0 * Q';
exact = [Vol; center(:); J(1,1); J(2,2); J(3,3); J(1,2); J(2,3); J(1,3)];

names = {'Vol', 'cx', 'cy', 'cz', 'Ixx', 'Iyy', 'Izz', 'Ixy', 'Iyz', 'Ixz'};
% Differences are taken relative to the size of each group of rows, so that
% rows whose exact value is near zero are not divided by it.
scale = [Vol; repmat(norm(center) + R + r, 3, 1); repmat(J(3,3), 6, 1)];
fprintf('Torus R = %g, r = %g: %d triangles, %d vertices, centre (%g, %g, %g), tilted\n\n', ...
        R, r, size(F, 1), size(V, 1), center);
fprintf('  %-4s  %22s  %22s  %12s\n', '', 'solidpropsMesh', 'smooth torus', 'rel. diff.');
for q = 1:10
  fprintf('  %-4s  %22.15g  %22.15g  %12.3e\n', names{q}, props(q), exact(q), ...
          abs(props(q) - exact(q)) / scale(q));
end
fprintf('\nThe differences are the discretisation error of the %d x %d mesh.\n\n', nu, nv);

% Central differences, step cbrt(eps) max(1, |x|), through the public call.
h = eps^(1/3) * max(1, abs(V(k, 1)));
props_at = @(W) solidpropsMesh(W, F, D);
Wp = V; Wp(k, 1) = Wp(k, 1) + h;
Wm = V; Wm(k, 1) = Wm(k, 1) - h;
fdGrad = (props_at(Wp) - props_at(Wm)) / (2 * h);
dirStep = eps^(1/3) * max(1, max(abs(V(k, :))));
Wp = V; Wp(k, :) = Wp(k, :) + dirStep * D(k, :);
Wm = V; Wm(k, :) = Wm(k, :) - dirStep * D(k, :);
fdDir = (props_at(Wp) - props_at(Wm)) / (2 * dirStep);

analytic = [grads(:, 3 * (k - 1) + 1), dirDerivs(:, k)];
numeric = [fdGrad, fdDir];
fprintf('Derivatives at vertex %d: analytic against central differences\n\n', k);
fprintf('  %-4s  %20s  %20s  %20s  %20s\n', '', 'd/dx analytic', 'd/dx central diff.', ...
        'along D analytic', 'along D central diff.');
for q = 1:10
  fprintf('  %-4s  %20.12g  %20.12g  %20.12g  %20.12g\n', names{q}, ...
          analytic(q, 1), numeric(q, 1), analytic(q, 2), numeric(q, 2));
end
agreement = abs(analytic - numeric) ./ max(1, max(abs(analytic), abs(numeric)));
tier = 1e-6;
fprintf('\nLargest difference, relative to max(1, |value|): %.2e for d/dx, %.2e along D\n', ...
        max(agreement(:, 1)), max(agreement(:, 2)));
if all(agreement(:) <= tier)
  fprintf('The derivatives agree with central differences within %g.\n', tier);
else
  fprintf('The derivatives DIFFER from central differences by more than %g.\n', tier);
end

% A part as it comes from CAD: solidpropsMesh reads the file itself.
part = fullfile(fileparts(mfilename('fullpath')), 'part.stl');
bracket = solidpropsMesh(part);
fprintf('\n%s (an L-shaped bracket with four holes, in mm):\n', part);
fprintf('  volume %.6g mm^3, centroid (%.6g, %.6g, %.6g) mm\n', bracket(1:4));
