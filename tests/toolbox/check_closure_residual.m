function r = check_closure_residual(r)
% CHECK_CLOSURE_RESIDUAL  Zero for closed surfaces, not for a missing face
% or a flipped triangle, and the same at every scale.
% The open surfaces here are open on purpose.
state = warning('off', 'solidprops:openSurface');
restore = onCleanup(@() warning(state));
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 12, 8);
names = {'cube', 'tetra', 'torus', 'far torus'};
meshes = {toolbox_test_mesh_pair('cube'), toolbox_test_mesh_pair('tetra'), {V, F}, ...
          {V + [1e5 -1e5 2e5], F}};
for k = 1:numel(meshes)
  [~, grads] = solidpropsMesh(meshes{k}{:});
  [residuals, sums] = closureResidual(grads);
  r = expect_true(r, all(residuals <= 1e-13), ...
                  sprintf('closed %s: residuals %s', names{k}, mat2str(residuals', 3)));
  r = expect_close(r, ['closed ' names{k} ': sums'], sums, [0 0 0; eye(3); zeros(6, 3)], ...
                   1e-12);
end

% The cube without each of its faces, and with each triangle reversed: in
% the default frame every defect shows in at least one residual.
[V, F] = toolbox_test_mesh('cube');
faces = {'z=0', 'z=1', 'y=0', 'y=1', 'x=0', 'x=1'};
for f = 1:6
  keep = true(12, 1);
  keep(2 * f - [1 0]) = false;
  [~, grads] = solidpropsMesh(V, F(keep, :));
  residuals = closureResidual(grads);
  r = expect_true(r, ~all(residuals <= 0.1), ...
                  sprintf('cube without face %s: residuals %s', faces{f}, mat2str(residuals', 3)));
end
for t = 1:12
  G = F;
  G(t, :) = G(t, [1 3 2]);
  [~, grads] = solidpropsMesh(V, G);
  residuals = closureResidual(grads);
  r = expect_true(r, ~all(residuals <= 0.1), ...
                  sprintf('cube with triangle %d flipped: residuals %s', t, mat2str(residuals', 3)));
end

% The example of the help: the top face missing. The centroid's z moves
% at half the rate of a translation along z; the inertia residual is that
% of the help, 0.1438 (to the digits of a run).
[~, grads] = solidpropsMesh(V, F([1:2, 5:12], :));
[residuals, sums] = closureResidual(grads);
r = expect_close(r, 'cube without its top: the three residuals', residuals, ...
                 [0; 0.5 / sqrt(3); 0.143763688439766], 1e-14);
r = expect_close(r, 'cube without its top: sums of the centroid rows', sums(2:4, :), ...
                 diag([1 1 0.5]), 1e-14);

% Dimensionless: the same residuals for the part scaled by 1e-3 and 1e3,
% and moved.
[~, grads] = solidpropsMesh(V, F(3:12, :));
reference = closureResidual(grads);
for s = [1e-3 1e3]
  [~, grads] = solidpropsMesh(s * V + [7 -3 5], F(3:12, :));
  r = expect_close(r, sprintf('cube without its bottom, scaled by %g', s), ...
                   closureResidual(grads), reference, 1e-10);
end

% A part a million units away, as solidpropsMesh computes it by default:
% closed, no alarm; one triangle short, an alarm well above the threshold
% of the help.
[V, F] = toolbox_test_mesh('bracket');
V = V + 1e6 * [2 -1 3] / sqrt(14);
[~, grads] = solidpropsMesh(V, F);
residuals = closureResidual(grads);
r = expect_true(r, all(residuals <= 1e-13), ...
                sprintf('closed bracket at 1e6: residuals %s', mat2str(residuals', 3)));
[~, grads] = solidpropsMesh(V, F(2:end, :));
residuals = closureResidual(grads);
r = expect_true(r, max(residuals) > 1e-5, ...
                sprintf('bracket at 1e6 without a triangle: residuals %s', mat2str(residuals', 3)));

% No vertices: nothing to judge, all three NaN.
[residuals, sums] = closureResidual(zeros(10, 0));
r = expect_true(r, isequal(size(residuals), [3 1]) && all(isnan(residuals)) && ...
                isequal(sums, zeros(10, 3)), 'no vertices: NaN residuals, zero sums');

% A zero volume leaves no finite centroid: the residuals are NaN, and so
% not closed.
[~, grads] = solidpropsMesh(V, F(1:10, :), 'Origin', [0 0 0]);
r = expect_true(r, ~all(closureResidual(grads) <= 1), 'zero volume: not closed');
end

function pair = toolbox_test_mesh_pair(name)
[V, F] = toolbox_test_mesh(name);
pair = {V, F};
end
