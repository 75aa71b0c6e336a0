function r = check_inertia_tensor(r)
% CHECK_INERTIA_TENSOR  The 3 x 3 tensor, its sign convention and its
% derivatives.
[V, F] = toolbox_test_mesh('tetra');
[props, grads, dirDerivs] = solidpropsMesh(V, F, [zeros(3, 3); 1 1 1]);
[J, dJ] = inertiaTensor(props, grads);
% Products of inertia of the tetrahedron are +1/480 (integral of x*y is
% 1/120, minus the centroid term 1/6 * 1/4 * 1/4 = 1/96), so the entries
% of J are -(1/120 - 1/96) = +1/480.
r = expect_close(r, 'tetra tensor', J, [1/80 1/480 1/480; 1/480 1/80 1/480; 1/480 1/480 1/80], 1e-14);
r = expect_true(r, isequal(size(dJ), [3 3 12]), 'tetra dJ is 3 x 3 x 3V');
r = expect_close(r, 'tetra dJ, vertex 1 x', dJ(:, :, 1), ...
                 [-1/80 0 0; 0 -1/60 -1/480; 0 -1/480 -1/60], 1e-14);
[~, dJdir] = inertiaTensor(props, dirDerivs);
r = expect_close(r, 'tetra dJ along D of vertex 4', dJdir(:, :, 4), ...
                 [1/48 1/160 -1/480; 1/160 1/48 -1/480; -1/480 -1/480 1/240], 1e-14);

% u'*J*u is the moment about the axis u: for the unit cube's diagonal the
% axis through the centroid sees the same 1/6 as every axis.
[V, F] = toolbox_test_mesh('cube');
J = inertiaTensor(solidpropsMesh(V, F));
u = [1; 1; 1] / sqrt(3);
r = expect_close(r, 'cube: moment about the diagonal', u' * J * u, 1/6, 1e-14);

% Every slice of dJ against central differences of J on a tilted torus.
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 7, 5);
[props, grads] = solidpropsMesh(V, F);
[J, dJ] = inertiaTensor(props, grads);
r = expect_true(r, isequal(J, J') && all(all(all(dJ == permute(dJ, [2 1 3])))), ...
                'torus: J and every slice of dJ symmetric');
numeric = central_differences(@(x) tensorAt(x, F), reshape(V', [], 1));
r = expect_close(r, 'torus: dJ against central differences', reshape(dJ, 9, []), numeric, 1e-6);
end

function J = tensorAt(x, F)
J = inertiaTensor(solidpropsMesh(reshape(x, 3, [])', F));
end
