function r = check_principal_inertia(r)
% CHECK_PRINCIPAL_INERTIA  Principal moments and axes, their derivatives
% for distinct moments and for groups of repeated ones.

% A 1 x 2 x 3 box turned by Q: moments Vol/12 * (b^2 + c^2, ...) =
% (6.5, 5, 2.5) about Q's columns 1, 2, 3.
a = 0.5;
b = 0.3;
Q = [cos(b) -sin(b) 0; sin(b) cos(b) 0; 0 0 1] * [1 0 0; 0 cos(a) -sin(a); 0 sin(a) cos(a)];
sides = [1 2 3];
[V, F] = toolbox_test_mesh('parallelepiped', Q * diag(sides), [0.2 -0.1 0.3]);
[props, grads, dirDerivs] = solidpropsMesh(V, F, reshape(sin(1:24), 8, 3));
[moments, axes, dMoments, repeated] = principalInertia(props, grads);
r = expect_close(r, 'turned box: moments ascending', moments, [2.5; 5; 6.5], 1e-14);
r = expect_true(r, isequal(repeated, false(3, 1)), 'turned box: no repeated moments');
r = expect_close(r, 'turned box: axes along the box, up to sign', abs(axes' * Q(:, [3 2 1])), ...
                 eye(3), 1e-14);
r = expect_close(r, 'turned box: rotation', [axes' * axes, [det(axes); 0; 0]], ...
                 [eye(3), [1; 0; 0]], 1e-14);
r = expect_close(r, 'turned box: J = axes * diag(moments) * axes''', ...
                 axes * diag(moments) * axes', inertiaTensor(props), 1e-14);
[~, big] = max(abs(axes(:, 1:2)));
r = expect_true(r, all(axes(sub2ind([3 3], big, 1:2)) > 0), ...
                'turned box: first two axes have their largest component positive');

% Distinct moments: d(moment) = a' dJ a against central differences, for
% every vertex coordinate and along D.
numeric = central_differences(@(x) momentsAt(x, F), reshape(V', [], 1));
r = expect_close(r, 'turned box: dMoments against central differences', dMoments, numeric, 1e-6);
[~, ~, dAlong] = principalInertia(props, dirDerivs);
r = expect_close(r, 'turned box: dMoments along D', dAlong, ...
                 reshape(sum(reshape(dMoments, 3, 3, []) .* reshape(reshape(sin(1:24), 8, 3)', 1, 3, []), 2), 3, []), ...
                 1e-12);

% Repeated moments. The tetrahedron's are 1/96 twice (about the plane
% normal to (1,1,1)) and 1/60; a square prism 1 x 1 x 2 has 1/3 and 5/6
% twice; the cube 1/6 three times. A group's rows hold the derivative of
% its mean, which central differences of the mean must match.
cases = {'tetra', [], [1/96; 1/96; 1/60], [true; true; false]; ...
         'prism', diag([1 1 2]), [1/3; 5/6; 5/6], [false; true; true]; ...
         'cube', eye(3), [1/6; 1/6; 1/6], [true; true; true]};
for k = 1:size(cases, 1)
  [name, A, want, group] = cases{k, :};
  if isempty(A)
    [V, F] = toolbox_test_mesh(name);
  else
    [V, F] = toolbox_test_mesh('parallelepiped', A, [0 0 0]);
  end
  [props, grads] = solidpropsMesh(V, F);
  [moments, axes, dMoments, repeated] = principalInertia(props, grads);
  r = expect_close(r, [name ': moments'], moments, want, 1e-14);
  r = expect_true(r, isequal(repeated, group), [name ': repeated moments flagged']);
  r = expect_close(r, [name ': right-handed axes'], [axes' * axes, [det(axes); 0; 0]], ...
                   [eye(3), [1; 0; 0]], 1e-14);
  means = @(x) groupMeans(momentsAt(x, F), group);
  numeric = central_differences(means, reshape(V', [], 1));
  r = expect_close(r, [name ': group rows are the derivative of the mean'], ...
                   dMoments, numeric, 1e-6);
end

% A tolerance that joins all three moments gives every row the derivative
% of trace(J) / 3.
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 7, 5);
[props, grads] = solidpropsMesh(V, F);
[~, ~, dMoments, repeated] = principalInertia(props, grads, 1);
trace3 = (grads(5, :) + grads(6, :) + grads(7, :)) / 3;
r = expect_true(r, all(repeated), 'tolerance 1: one group');
r = expect_close(r, 'tolerance 1: rows are d trace(J) / 3', dMoments, repmat(trace3, 3, 1), 1e-13);

% Groups are pairwise within TOL * max|moment|. With TOL = 1e-8 a chain
% of gaps of about 0.9e-8 (its ends 1.8e-8 apart) splits: the closer pair
% is repeated, a tie goes to the lower pair; ends within TOL join all
% three; for negative moments TOL is taken of the largest magnitude, 1,
% not of the largest moment, -0.2. A diagonal J keeps the moments exact;
% each row of a group's derivatives is the mean of its diagonal rows of
% grads.
grads = reshape(sin(1:50), 10, 5);
cases = {[1, 1 + 0.9e-8, 1 + 1.7e-8], [1; 2; 2]; ...
         [1, 1 + 0.8e-8, 1 + 1.7e-8], [1; 1; 2]; ...
         [1, 1 + 2^-27, 1 + 2^-26], [1; 1; 2]; ...
         [1, 1 + 0.4e-8, 1 + 0.9e-8], [1; 1; 1]; ...
         [1, 1 + 2e-8, 1 + 4e-8], [1; 2; 3]; ...
         [-1, -1 + 0.6e-8, -0.2], [1; 1; 2]};
for k = 1:size(cases, 1)
  [diagonal, group] = cases{k, :};
  counts = accumarray(group, 1);
  want = counts(group) > 1;
  props = [1; 0; 0; 0; diagonal(:); 0; 0; 0];
  [moments, ~, dMoments, repeated] = principalInertia(props, grads, 1e-8);
  name = sprintf('moments %s above the first with TOL 1e-8', mat2str(diagonal - diagonal(1), 3));
  r = expect_true(r, isequal(moments, diagonal(:)) && isequal(repeated, want), ...
                  sprintf('%s: repeated %s', name, mat2str(repeated')));
  rows = grads(5:7, :);
  for g = 1:group(end)
    rows(group == g, :) = repmat(mean(rows(group == g, :), 1), nnz(group == g), 1);
  end
  r = expect_close(r, [name ': dMoments'], dMoments, rows, 1e-15);
  % The flags without grads: omitted, or [] so that TOL can be given.
  [~, ~, none, flags] = principalInertia(props, [], 1e-8);
  r = expect_true(r, isequal(flags, want) && isequal(size(none), [3 0]), ...
                  [name ': flags without grads']);
end
[V, F] = toolbox_test_mesh('cube');
[~, ~, none, flags] = principalInertia(solidpropsMesh(V, F));
r = expect_true(r, isequal(flags, true(3, 1)) && isequal(size(none), [3 0]), ...
                'cube: flags without grads');

% A cube turned about a general axis: its moments are equal, but the
% rounding of the turned corners and of eig leaves them a few eps apart,
% which the default TOL (sqrt(eps), not eps) must still call repeated.
for turn = {[3 1 -2], 0.4; [1 -2 0.5], 0.7; [3 1 -2], 2}'
  [axis, angle] = turn{:};
  [V, F] = toolbox_test_mesh('parallelepiped', rotation(axis, angle), [0.2 -0.1 0.3]);
  [moments, ~, ~, flags] = principalInertia(solidpropsMesh(V, F));
  name = sprintf('cube turned %g about %s', angle, mat2str(axis));
  r = expect_close(r, [name ': moments'], moments, repmat(1/6, 3, 1), 1e-14);
  r = expect_true(r, all(flags), [name ': repeated with the default TOL'], ...
                  sprintf('moments 1/6 + %s eps', mat2str((moments' - 1/6) / eps, 3)));
end

% Inward winding negates J: the moments are negated and stay ascending.
[V, F] = toolbox_test_mesh('parallelepiped', Q * diag(sides), [0 0 0]);
moments = principalInertia(solidpropsMesh(V, F(:, [1 3 2])));
r = expect_close(r, 'inward winding: negated moments, ascending', moments, [-6.5; -5; -2.5], 1e-14);
% The bound on the gaps is TOL times the largest magnitude: the largest
% moment of an inward surface is the one nearest 0, or a negative number.
[V, F] = toolbox_test_mesh('parallelepiped', Q * diag([1 1 2]), [0.2 -0.1 0.3]);
[moments, ~, ~, flags] = principalInertia(solidpropsMesh(V, F(:, [1 3 2])));
r = expect_close(r, 'inward prism: negated moments', moments, [-5/6; -5/6; -1/3], 1e-14);
r = expect_true(r, isequal(flags, [true; true; false]), 'inward prism: repeated moments flagged', ...
                sprintf('repeated %s', mat2str(flags')));
end

function m = momentsAt(x, F)
m = principalInertia(solidpropsMesh(reshape(x, 3, [])', F));
end

% The rotation by angle about axis (Rodrigues).
function Q = rotation(axis, angle)
a = axis(:) / norm(axis);
K = [0 -a(3) a(2); a(3) 0 -a(1); -a(2) a(1) 0];
Q = eye(3) + sin(angle) * K + (1 - cos(angle)) * K * K;
end

% Each moment of a group of repeated ones replaced by the group's mean.
function m = groupMeans(m, group)
if any(group)
  m(group) = mean(m(group));
end
end
