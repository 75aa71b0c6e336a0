function r = check_inertia_about_point(r)
% CHECK_INERTIA_ABOUT_POINT  The parallel-axis theorem and its derivatives.
% About the origin the tensor is built from the raw moments alone:
% [Myy+Mzz, -Mxy, -Mxz; ...]. The tetrahedron's are Mxx = 1/60 and
% Mxy = 1/120, the cube's Mxx = 1/3 and Mxy = 1/4.
cases = {'tetra', [1/30 -1/120 -1/120; -1/120 1/30 -1/120; -1/120 -1/120 1/30]; ...
         'cube', [2/3 -1/4 -1/4; -1/4 2/3 -1/4; -1/4 -1/4 2/3]};
for k = 1:size(cases, 1)
  [V, F] = toolbox_test_mesh(cases{k, 1});
  props = solidpropsMesh(V, F);
  r = expect_close(r, [cases{k, 1} ' about the origin'], inertiaAboutPoint(props, [0 0 0]), ...
                   cases{k, 2}, 1e-14);
  r = expect_close(r, [cases{k, 1} ' about the centroid'], inertiaAboutPoint(props, props(2:4)), ...
                   inertiaTensor(props), 1e-14);
end

% Every slice of dJp against central differences, the point held fixed,
% and along D.
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 7, 5);
D = reshape(cos(1:3 * size(V, 1)), [], 3);
point = [1; -2; 0.5];
[props, grads, dirDerivs] = solidpropsMesh(V, F, D);
[Jp, dJp] = inertiaAboutPoint(props, point, grads);
r = expect_true(r, isequal(size(dJp), [3 3 size(grads, 2)]) && isequal(Jp, Jp'), ...
                'torus: sizes, symmetric Jp');
numeric = central_differences(@(x) inertiaAboutPoint(solidpropsMesh(reshape(x, 3, [])', F), point), ...
                              reshape(V', [], 1));
r = expect_close(r, 'torus: dJp against central differences', reshape(dJp, 9, []), numeric, 1e-6);
[~, dAlong] = inertiaAboutPoint(props, point', dirDerivs);
blocks = reshape(reshape(dJp, 9, []), 9, 3, []);
projected = squeeze(sum(blocks .* reshape(D', 1, 3, []), 2));
r = expect_close(r, 'torus: dJp along D', reshape(dAlong, 9, []), projected, 1e-12);
end
