function [residuals, sums] = closureResidual(grads)
%CLOSURERESIDUAL  How far a surface is from closed and consistently wound.
%   residuals = CLOSURERESIDUAL(grads) takes the 10 x 3V vertex derivatives
%   of SOLIDPROPS or SOLIDPROPSMESH and returns three dimensionless numbers,
%   each 0 (to rounding) for a closed, consistently wound surface:
%
%     residuals(1)  volume:   |sum_v dVol/dp_v| / sum_v |dVol/dp_v|
%     residuals(2)  centroid: ||sum_v dc/dp_v - eye(3)||_F / sqrt(3)
%     residuals(3)  inertia:  ||sum_v dI/dp_v||_F / sum_v ||dI/dp_v||_F
%
%   where dX/dp_v is the 1 x 3 (volume), 3 x 3 (centroid) or 6 x 3
%   (inertia) block of vertex v and the sums run over all vertices.
%
%   Why: a sum over all vertices of the derivatives by x is the derivative
%   under a rigid translation along x. A closed surface moved rigidly keeps
%   its volume and central inertia, and its centroid moves with it, so the
%   sums are 0, eye(3) and 0. The three formulas above are the sums relative
%   to their own scale: the volume and inertia residuals divide by the sum of
%   the vertices' own derivative sizes (so they lie between 0 and 1, and 1
%   means nothing cancels), the centroid residual is already a pure number
%   (its entries are rates, length per length). None depends on the units
%   or the size of the part. Each triangle corner belongs to exactly one
%   vertex, so the sums are the derivatives under translating every
%   triangle at once: they judge the triangles themselves, however their
%   corners are numbered.
%
%   Which grads: those computed in a frame at the part, as SOLIDPROPSMESH
%   computes them by default (its frame is centred in the part's bounding
%   box), or those of SOLIDPROPS for corners near the origin. Then rounding
%   leaves about eps times the square root of the vertex count, wherever
%   the part lies, and a residual of more than about 1e-10 means that the
%   surface has a hole or a crack (triangles that do not meet), or a
%   triangle wound the wrong way. Grads computed with the frame far from the
%   part (SOLIDPROPS on the corners of a part far from the origin, or
%   SOLIDPROPSMESH with 'Origin', [0 0 0]) carry rounding that grows with
%   about the cube of the distance: for a closed bracket 70 units across,
%   1e4 units away the inertia residual is about 1e-9, 1e6 away 2e-3, more
%   than a missing triangle gives. No scale removes it, because it is the error of
%   the derivatives themselves; compute them in a frame at the part.
%
%   A zero volume makes the centroid and inertia residuals Inf or NaN: such
%   a surface is not closed either. Test closure as all(residuals <= tol),
%   which is false for NaN. With no vertices at all (grads 10 x 0) the
%   residuals are NaN.
%
%   What a hole or a flipped triangle changes is the derivative, under a
%   translation, of its own contributions; the volume row sees only the x
%   component of a patch's area vector. A flat patch lying in a coordinate
%   plane through the origin of the frame contributes nothing to first order
%   and is missed. SOLIDPROPSMESH centres the frame in the bounding box of
%   the part, where that is rare; a second call with another 'Origin' closes
%   the gap.
%
%   [residuals, sums] = CLOSURERESIDUAL(grads) also returns the 10 x 3
%   matrix of the sums themselves: sums(r, c) is the sum over all vertices
%   of the derivative of mass property r by coordinate c (1 = x, 2 = y,
%   3 = z). For a closed surface it is [0 0 0; eye(3); zeros(6, 3)].
%
%   Example: the unit cube with its top face missing.
%     V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%     F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
%          3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%     [~, grads] = solidpropsMesh(V, F);
%     closureResidual(grads)             % about [0; 1e-16; 2e-17]: closed
%     [~, grads] = solidpropsMesh(V, F([1:2, 5:12], :));
%     [r, sums] = closureResidual(grads) % r = [0; 0.2887; 0.1438]
%     % sums(4, 3) = 0.5: moving the open box up moves its computed
%     % centroid only half as fast, because the top face is missing.
%
%   Errors:
%     solidprops:inputCount  no grads
%     solidprops:grads       grads is not a real matrix with 10 rows and a
%                            multiple of 3 columns
%
%   See also SOLIDPROPSMESH, SOLIDPROPS.

if nargin < 1
  error('solidprops:inputCount', 'Expected one input: residuals = closureResidual(grads).');
end
if ~(isnumeric(grads) && isreal(grads) && ismatrix(grads) && size(grads, 1) == 10 && ...
     mod(size(grads, 2), 3) == 0)
  error('solidprops:grads', ...
        'grads must be a real 10 x 3V matrix: the vertex derivatives of the 10 mass properties.');
end
grads = full(double(grads));
vertexCount = size(grads, 2) / 3;
blocks = reshape(grads, 10, 3, vertexCount);
sums = sum(blocks, 3);

volumeSize = sum(sqrt(sum(blocks(1, :, :).^2, 2)), 3);
inertiaSize = sum(sqrt(sum(sum(blocks(5:10, :, :).^2, 1), 2)), 3);
residuals = [norm(sums(1, :)) / volumeSize; ...
             norm(sums(2:4, :) - eye(3), 'fro') / sqrt(3); ...
             norm(sums(5:10, :), 'fro') / inertiaSize];
if vertexCount == 0
  % No surface to judge: the centroid row alone would read 1 (nothing moves
  % with a translation), where the other two are 0 / 0.
  residuals(:) = NaN;
end
end

%!shared V, F, D
%! V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%! D = zeros(8, 3);
%!test
%! [~, grads] = solidpropsMesh(V, F);
%! assert(closureResidual(grads), zeros(3, 1), 1e-14);
%!test
%! % The cube without its top face.
%! [~, grads] = solidpropsMesh(V, F(setdiff(1:12, [3 4]), :), 'CheckClosure', false);
%! residuals = closureResidual(grads);
%! assert(all(residuals(2:3) > 0.1));
%!error id=solidprops:inputCount closureResidual()
%!error id=solidprops:grads closureResidual(ones(10, 4))
