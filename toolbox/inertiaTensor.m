function [J, dJ] = inertiaTensor(props, grads)
%INERTIATENSOR  The central inertia tensor as a 3 x 3 matrix, with derivatives.
%   J = INERTIATENSOR(props) returns the symmetric inertia tensor about the
%   centroid from the 10 mass properties of SOLIDPROPS or SOLIDPROPSMESH:
%
%     J = [Ixx Ixy Ixz
%          Ixy Iyy Iyz
%          Ixz Iyz Izz]
%
%   Sign convention: the off-diagonal entries are the products of inertia
%   with their sign changed, Ixy = -integral of (x-cx)*(y-cy) dV, which is
%   how props holds them. So J is the matrix of angular momentum, L = J*w
%   for a rigid rotation with angular velocity w about the centroid, and the
%   moment of inertia about a unit axis u through the centroid is u'*J*u.
%   For unit density; multiply by the density for mass units.
%
%   [J, dJ] = INERTIATENSOR(props, grads) also returns the derivatives:
%   grads is 10 x M, any matrix of derivatives of the 10 mass properties
%   (the grads or the dirDerivs of SOLIDPROPS), and dJ is 3 x 3 x M with
%   dJ(:,:,k) the derivative of J along column k of grads. Each slice is
%   symmetric.
%
%   Errors:
%     solidprops:inputCount  no props
%     solidprops:props       props is not a real vector of 10 values
%     solidprops:grads       grads is not a real matrix with 10 rows, or it
%                            is missing when dJ is asked for
%
%   Example:
%     [props, grads] = solidpropsMesh(V, F);
%     [J, dJ] = inertiaTensor(props, grads);
%     dJ(:, :, 3*(v-1)+1)     % how J changes when vertex v moves along x
%
%   See also SOLIDPROPS, SOLIDPROPSMESH, PRINCIPALINERTIA, INERTIAABOUTPOINT.

if nargin < 1
  error('solidprops:inputCount', ...
        'Expected one or two inputs: J = inertiaTensor(props) or [J, dJ] = inertiaTensor(props, grads).');
end
props = checkProps(props);
% Rows of props in the column-major order of J: the diagonal from rows 5 to
% 7, the off-diagonal entries from rows 8 (xy), 9 (yz) and 10 (xz).
rows = [5 8 10 8 6 9 10 9 7];
J = reshape(props(rows), 3, 3);
if nargout > 1
  if nargin < 2
    error('solidprops:grads', 'The derivatives of J need grads: [J, dJ] = inertiaTensor(props, grads).');
  end
  grads = checkGrads(grads);
  dJ = reshape(grads(rows, :), 3, 3, size(grads, 2));
end
end

function props = checkProps(props)
if ~(isnumeric(props) && isreal(props) && isvector(props) && numel(props) == 10)
  error('solidprops:props', ...
        'props must be a real vector of the 10 mass properties Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz.');
end
props = full(double(props(:)));
end

function grads = checkGrads(grads)
if ~(isnumeric(grads) && isreal(grads) && ismatrix(grads) && size(grads, 1) == 10)
  error('solidprops:grads', ...
        'grads must be a real matrix with 10 rows, the derivatives of the 10 mass properties.');
end
grads = full(double(grads));
end

%!test
%! props = [2; 1; 2; 3; 4; 5; 6; 7; 8; 9];
%! assert(inertiaTensor(props), [4 7 9; 7 5 8; 9 8 6]);
%! [J, dJ] = inertiaTensor(props, [zeros(4, 2); 1 0; zeros(2, 2); 0 1; zeros(2, 2)]);
%! assert(size(dJ), [3 3 2]);
%! assert(dJ(:, :, 1), [1 0 0; 0 0 0; 0 0 0]);
%! assert(dJ(:, :, 2), [0 1 0; 1 0 0; 0 0 0]);
%!error id=solidprops:inputCount inertiaTensor()
%!error id=solidprops:props inertiaTensor(ones(9, 1))
%!error id=solidprops:grads [J, dJ] = inertiaTensor(ones(10, 1))
