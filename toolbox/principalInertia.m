function [moments, axes, dMoments, repeated] = principalInertia(props, grads, tol)
%PRINCIPALINERTIA  Principal moments and axes of inertia, with derivatives.
%   [moments, axes] = PRINCIPALINERTIA(props) returns the principal moments
%   of inertia about the centroid (3 x 1, ascending) and the principal axes
%   as the columns of a right-handed rotation (3 x 3, axes'*axes = eye(3),
%   det(axes) = 1), so that J = axes * diag(moments) * axes', where J is
%   INERTIATENSOR(props). The first two axes have their largest component
%   positive; the third completes the right-handed frame.
%
%   [moments, axes, dMoments] = PRINCIPALINERTIA(props, grads) also returns
%   the derivatives of the moments, 3 x M, along every column of grads (10 x
%   M: the grads or the dirDerivs of SOLIDPROPS). For a distinct moment with
%   axis a the derivative is exact: d(moment) = a' * dJ * a (first-order
%   perturbation of a symmetric eigenvalue).
%
%   Repeated moments (a cube, a sphere, a cylinder's two transverse axes)
%   are not differentiable: their directional derivatives are the
%   eigenvalues of the 2 x 2 or 3 x 3 matrix A'*dJ*A on the repeated axes A,
%   which are not linear in the motion of the vertices, and the axes are
%   any orthonormal basis of their plane or space. For each group of
%   repeated moments dMoments holds, in every row of the group, the
%   derivative of the group's mean, trace(A'*dJ*A) / (size of the group),
%   which is exact and does not depend on the choice of axes within the
%   group. Moments count as repeated when they differ by at most
%   TOL * max(abs(moments)); PRINCIPALINERTIA(props, grads, TOL) sets TOL
%   (default sqrt(eps)). Every pair within a group is within it: all three
%   form one group when the smallest and the largest are, and when only
%   neighbours are (a chain, as 1, 1 + 0.9e-8, 1 + 1.8e-8 with TOL 1e-8)
%   the pair with the smaller gap forms the group, the lower pair on a tie,
%   and the third moment stands alone. Just above TOL the axes, and so the
%   individual derivatives, carry errors of about eps / (relative gap).
%
%   [moments, axes, dMoments, repeated] = PRINCIPALINERTIA(...) also returns
%   a 3 x 1 logical, true for the moments that belong to a group of repeated
%   moments. Without grads, [moments, axes, ~, repeated] =
%   PRINCIPALINERTIA(props) and PRINCIPALINERTIA(props, [], TOL) give the
%   flags, with dMoments 3 x 0 (derivatives along no column).
%
%   A negative volume (triangles wound inward) negates J, and the moments
%   are still sorted by their signed values.
%
%   Errors:
%     solidprops:inputCount no props
%     solidprops:props      props is not a real vector of 10 values
%     solidprops:notFinite  the inertia values are Inf or NaN (for example
%                           a zero volume)
%     solidprops:grads      grads is not a real matrix with 10 rows, or it
%                           is missing when dMoments is the last output
%                           asked for
%     solidprops:tolerance  TOL is not a real, non-negative scalar
%
%   Example:
%     [props, grads] = solidpropsMesh(V, F);
%     [moments, axes, dMoments] = principalInertia(props, grads);
%
%   See also INERTIATENSOR, SOLIDPROPSMESH, INERTIAABOUTPOINT.

if nargin < 1
  error('solidprops:inputCount', ...
        'Expected one to three inputs: principalInertia(props), principalInertia(props, grads) or principalInertia(props, grads, TOL).');
end
J = inertiaTensor(props);
if ~all(isfinite(J(:)))
  error('solidprops:notFinite', ...
        'The inertia values are not finite (is the volume zero?): no principal axes.');
end
if nargin < 3
  tol = sqrt(eps);
elseif ~(isnumeric(tol) && isreal(tol) && isscalar(tol) && tol >= 0)
  error('solidprops:tolerance', 'TOL must be a real, non-negative scalar.');
end

[axes, L] = eig(J);
[moments, order] = sort(diag(L));
axes = axes(:, order);
for k = 1:2
  [~, big] = max(abs(axes(:, k)));
  if axes(big, k) < 0
    axes(:, k) = -axes(:, k);
  end
end
if dot(cross(axes(:, 1), axes(:, 2)), axes(:, 3)) < 0
  axes(:, 3) = -axes(:, 3);
end

group = repeatedGroups(moments, tol * max(abs(moments)));
counts = accumarray(group, 1);
repeated = counts(group) > 1;

if nargout > 2
  % [] stands for no grads, so that TOL can be given without them; 10 x 0
  % grads are derivatives along no column.
  haveGrads = nargin >= 2 && ~isequal(size(grads), [0 0]);
  if ~haveGrads && nargout > 3
    dMoments = zeros(3, 0);
    return;
  elseif ~haveGrads
    error('solidprops:grads', ...
          'The derivatives need grads: [moments, axes, dMoments] = principalInertia(props, grads).');
  end
  [~, dJ] = inertiaTensor(props, grads);
  dJ = reshape(dJ, 9, []);
  dMoments = zeros(3, size(dJ, 2));
  for g = 1:group(end)
    members = find(group == g);
    % a'*dJ*a = kron(a, a)' * dJ(:) for each slice; a group takes the mean
    % over its axes, the trace of A'*dJ*A divided by its size.
    weight = zeros(9, 1);
    for k = members'
      weight = weight + kron(axes(:, k), axes(:, k));
    end
    dMoments(members, :) = repmat(weight' * dJ / numel(members), numel(members), 1);
  end
end
end

% Group numbers of the ascending moments, each group's members pairwise
% within the gap bound.
function group = repeatedGroups(moments, bound)
gaps = diff(moments);
if moments(3) - moments(1) <= bound
  group = [1; 1; 1];
elseif all(gaps <= bound)
  % A chain: neither end is within the bound of the other. The closer pair
  % is taken; a tie goes to the lower pair, so the result is fixed.
  if gaps(1) <= gaps(2)
    group = [1; 1; 2];
  else
    group = [1; 2; 2];
  end
else
  group = cumsum([1; gaps > bound]);
end
end

%!test
%! % A 1 x 2 x 3 box: moments (4+9)/12, (1+9)/12, (1+4)/12 times the volume 6.
%! props = [6; 0; 0; 0; 13/2; 5; 5/2; 0; 0; 0];
%! [moments, axes] = principalInertia(props);
%! assert(moments, [5/2; 5; 13/2], 1e-14);
%! assert(abs(axes), [0 0 1; 0 1 0; 1 0 0], 1e-14);
%! assert(det(axes), 1, 1e-14);
%!error id=solidprops:inputCount principalInertia()
%!error id=solidprops:notFinite principalInertia([0; NaN(9, 1)])
%!error id=solidprops:tolerance principalInertia([6; 0; 0; 0; 13/2; 5; 5/2; 0; 0; 0], zeros(10, 3), -1)
