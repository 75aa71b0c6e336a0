function varargout = solidpropsHessian(varargin)
%SOLIDPROPSHESSIAN  Second derivatives of the mass properties of a mesh.
%   [hvp, curv] = SOLIDPROPSHESSIAN(V, F, W) returns, for the closed surface
%   with vertex list V (one row x, y, z per vertex) and face list F (one row
%   of three 1-based vertex numbers per triangle, counter-clockwise seen from
%   outside), the second derivatives of the ten mass properties of
%   SOLIDPROPSMESH along the directions W (one row per vertex of V):
%     hvp   10 x 3V  row q: H_q w, the derivative of row q of grads along W,
%                    in the columns of grads (3*(v-1)+c: coordinate c of
%                    vertex v)
%     curv  10 x 1   w' H_q w, the second derivative along W
%   with w = reshape(W', [], 1) and H_q the 3V x 3V Hessian of property q
%   (Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz). The results take the
%   memory of grads, so any mesh that SOLIDPROPSMESH takes will do.
%
%   H = SOLIDPROPSHESSIAN(V, F) (or W = []) returns the ten Hessians as one
%   3V x 3V x 10 array, H(:, :, q) = H_q, for meshes of at most 2000
%   vertices: H holds 90 V^2 doubles, 2.7 GiB at 2000. A larger mesh raises
%   solidprops:denseHessianSize; take products with W instead.
%
%   SOLIDPROPSHESSIAN(MESH, ...) takes the mesh as a triangulation object
%   (Points, ConnectivityList) or as a struct with the fields vertices and
%   faces (or Vertices and Faces), as SOLIDPROPSMESH does, and
%   SOLIDPROPSHESSIAN(FILE, ...), with FILE a char row vector or a string
%   scalar, reads the mesh file with SOLIDPROPSREAD; either goes on as for
%   their V and F.
%
%   SOLIDPROPSHESSIAN(..., 'Origin', O), SOLIDPROPSHESSIAN(..., 'Summation',
%   S) and SOLIDPROPSHESSIAN(..., 'CheckClosure', false) are the options of
%   SOLIDPROPSMESH: the reference point (held constant, so the results are
%   those of the original mesh in exact arithmetic), the adding of the sums
%   over the triangles, and the closure check that warns with
%   solidprops:openSurface.
%
%   Identities, in exact arithmetic:
%     hvp * reshape(W', [], 1) == curv
%     H(:, :, q) * w == hvp(q, :)' and H(:, :, q) == H(:, :, q)'
%     hvp(q, :) == d/dt grads(q, :) of SOLIDPROPSMESH(V + t W, F) at t = 0
%     W = ones(size(V, 1), 1) * t (a translation): hvp == 0
%     W = V (a dilation about the coordinate origin): hvp == grads times
%       [2 0 0 0 4 4 4 4 4 4]' (Euler: Vol scales as s^3, the centroid
%       as s, the inertia as s^5)
%
%   Errors: those of SOLIDPROPSMESH (W in the place of D, checked as
%   solidprops:meshDirections), and
%     solidprops:inputType         V, F, W or O not of a real numeric class
%     solidprops:denseHessianSize  W = [] on more than 2000 vertices
%     solidprops:outputCount       more than two outputs, or more than one
%                                  with W = []
%
%   Example: the Hessian of the volume of a unit cube along a stretch in x.
%     [V, F] = deal([0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1], ...
%                   [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
%                    3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6]);
%     W = [V(:, 1), zeros(8, 2)];           % x -> (1 + t) x
%     [hvp, curv] = solidpropsHessian(V, F, W);
%     curv(1)                               % 0: Vol = 1 + t is linear in t
%     H = solidpropsHessian(V, F);          % 24 x 24 x 10
%
%   See also SOLIDPROPSMESH, SOLIDPROPS, SOLIDPROPSREAD.

% V, F and W of a real numeric class become doubles; the compiled half
% checks their classes and shapes and the origin.
[V, F, W, origin, checkClosure, sequential] = parseMeshArguments(varargin, ...
    struct('name', 'solidpropsHessian', 'directions', 'W', 'checked', false, ...
           'usage', ['Expected solidpropsHessian(V, F), solidpropsHessian(V, F, W) ' ...
                     'or solidpropsHessian(FILE).']));
dense = isequal(size(W), [0 0]);
if nargout > 2 || (dense && nargout > 1)
  error('solidprops:outputCount', ...
        'solidpropsHessian gives hvp and curv, or H alone when W is [].');
end
try
  [varargout{1:max(nargout, 1)}, report] = solidpropsHessianMex( ...
      V, F, W, origin, double(checkClosure), double(sequential));
catch err
  rethrowAsCalled(err, 'solidpropsHessianMex', 'solidpropsHessian');
end
if dense
  n = size(varargout{1}, 1);
  varargout{1} = reshape(varargout{1}, n, n, 10);
end
warnOpenSurface(report, size(F, 1));
end

%!shared V, F
%! V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%!test
%! W = sin((1:8)' * [1 2 3]);
%! [hvp, curv] = solidpropsHessian(V, F, W);
%! H = solidpropsHessian(V, F);
%! assert(size(hvp), [10 24]);
%! assert(size(H), [24 24 10]);
%! w = reshape(W', [], 1);
%! assert(hvp * w, curv, 1e-9);
%! assert(squeeze(H(:, 5, :)), solidpropsHessian(V, F, double(reshape((1:24)' == 5, 3, 8)'))');
%!error id=solidprops:outputCount [a, b] = solidpropsHessian(V, F)
%!error id=solidprops:meshDirections solidpropsHessian(V, F, ones(7, 3))
