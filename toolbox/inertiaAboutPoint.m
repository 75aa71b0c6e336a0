function [Jp, dJp] = inertiaAboutPoint(props, point, grads)
%INERTIAABOUTPOINT  Inertia tensor about a fixed point, with derivatives.
%   Jp = INERTIAABOUTPOINT(props, P) returns the 3 x 3 inertia tensor of the
%   solid about the point P (a fixed 3-vector), from the 10 mass properties
%   of SOLIDPROPS or SOLIDPROPSMESH, by the parallel-axis theorem:
%
%     Jp = J + Vol * (dot(r, r) * eye(3) - r * r'),   r = c - P,
%
%   where J = INERTIATENSOR(props) is the tensor about the centroid c and
%   Vol the (signed, unit-density) volume. Its sign convention is that of
%   INERTIATENSOR: the off-diagonal entries are the products of inertia about
%   P with their sign changed, and u'*Jp*u is the moment of inertia about the
%   axis through P along the unit vector u. For a density rho multiply by
%   rho.
%
%   [Jp, dJp] = INERTIAABOUTPOINT(props, P, grads) also returns the
%   derivatives, 3 x 3 x M, along every column of grads (10 x M: the grads
%   or the dirDerivs of SOLIDPROPS), with P held fixed:
%
%     dJp = dJ + dVol * (dot(r, r) * eye(3) - r * r')
%              + Vol * (2 * dot(r, dc) * eye(3) - dc * r' - r * dc')
%
%   with dc the derivative of the centroid.
%
%   Errors:
%     solidprops:inputCount  props or P missing
%     solidprops:props       props is not a real vector of 10 values
%     solidprops:point       P is not a real, finite 3-vector
%     solidprops:grads       grads is not a real matrix with 10 rows, or it
%                            is missing when dJp is asked for
%
%   Example: the moment of inertia about the z axis through the origin.
%     props = solidpropsMesh(V, F);
%     Jp = inertiaAboutPoint(props, [0 0 0]);
%     Izz0 = Jp(3, 3)
%
%   See also INERTIATENSOR, PRINCIPALINERTIA, SOLIDPROPSMESH.

if nargin < 2
  error('solidprops:inputCount', ...
        'Expected two or three inputs: Jp = inertiaAboutPoint(props, P) or [Jp, dJp] = inertiaAboutPoint(props, P, grads).');
end
J = inertiaTensor(props);
if ~(isnumeric(point) && isreal(point) && numel(point) == 3 && all(isfinite(point(:))))
  error('solidprops:point', 'P must be a real, finite point [x y z].');
end
props = double(props(:));
Vol = props(1);
r = props(2:4) - double(point(:));
shift = dot(r, r) * eye(3) - r * r';
Jp = J + Vol * shift;

if nargout > 1
  if nargin < 3
    error('solidprops:grads', ...
          'The derivatives need grads: [Jp, dJp] = inertiaAboutPoint(props, P, grads).');
  end
  [~, dJ] = inertiaTensor(props, grads);   % also checks grads
  dVol = double(full(grads(1, :)));
  dc = double(full(grads(2:4, :)));
  % The product rule on Vol * (r.r I - r r'), each term a 9 x M matrix of
  % column-major slices; entry (a, b) of dc*r' + r*dc' is
  % dc(a)*r(b) + r(a)*dc(b).
  a = [1 2 3 1 2 3 1 2 3];
  b = [1 1 1 2 2 2 3 3 3];
  rdc = dc(a, :) .* r(b) + r(a) .* dc(b, :);
  I9 = reshape(eye(3), 9, 1);
  dShift = I9 * (2 * (r' * dc)) - rdc;
  dJp = reshape(reshape(dJ, 9, []) + reshape(shift, 9, 1) * dVol + Vol * dShift, 3, 3, []);
end
end

%!test
%! % The unit cube about its corner at the origin: the integrals of
%! % y^2 + z^2 and -x y over the cube.
%! props = [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0];
%! assert(inertiaAboutPoint(props, [0 0 0]), [2/3 -1/4 -1/4; -1/4 2/3 -1/4; -1/4 -1/4 2/3], 1e-15);
%! assert(inertiaAboutPoint(props, [0.5 0.5 0.5]), eye(3) / 6, 1e-15);
%!error id=solidprops:inputCount inertiaAboutPoint(ones(10, 1))
%!error id=solidprops:point inertiaAboutPoint(ones(10, 1), [0 Inf 0])
