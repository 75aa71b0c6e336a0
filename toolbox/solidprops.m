%SOLIDPROPS  Mass properties of a closed triangle surface, with exact derivatives.
%   [props, grads, dirDerivs] = SOLIDPROPS(P1, P2, P3, T, D) returns the
%   volume, centroid and central inertia tensor of the solid bounded by a
%   closed surface of N triangles, for unit density, together with their
%   exact derivatives with respect to every vertex coordinate and along one
%   direction vector per vertex.
%
%   Inputs, all real, full double matrices:
%     P1, P2, P3  N x 3  x, y, z of the first, second and third corner of
%                        each triangle
%     T           N x 3  the vertex numbers of those corners: whole numbers
%                        from 1 to V
%     D           V x 3  one direction vector per vertex; its row count alone
%                        sets the number of vertices V
%   The geometry comes from P1, P2 and P3 alone: T only says into which
%   vertex's columns a corner's derivatives go, and D only serves dirDerivs.
%   Corners that carry the same vertex number should have the same
%   coordinates, so that the derivatives are those of moving that vertex.
%
%   Results, each with one row per property:
%     props      10 x 1   the ten mass properties
%     grads      10 x 3V  their derivatives: column 3*(v-1)+c holds the
%                         derivatives with respect to coordinate c (1 = x,
%                         2 = y, 3 = z) of vertex v
%     dirDerivs  10 x V   column v holds the derivatives along D(v,:), which
%                         is not normalised: dirDerivs(:,v) is
%                         grads(:, 3*v-2:3*v) * D(v,:)' (within rounding)
%   Row order of all three:
%      1 Vol   volume
%      2 cx    centroid x
%      3 cy    centroid y
%      4 cz    centroid z
%      5 Ixx   moment of inertia about the axis through the centroid along x
%      6 Iyy   the same along y
%      7 Izz   the same along z
%      8 Ixy   off-diagonal entries of the central inertia tensor, that is
%      9 Iyz   the products of inertia with their sign changed:
%     10 Ixz   Ixy = -integral of (x-cx)*(y-cy) dV, so that the tensor is
%              [Ixx Ixy Ixz; Ixy Iyy Iyz; Ixz Iyz Izz]
%
%   Unit density: mass equals volume. For a density rho multiply Vol and the
%   six inertia values (and their derivatives) by rho.
%   Signed volume: Vol is positive when the triangles are wound
%   counter-clockwise seen from outside (normals (P2-P1) x (P3-P1) pointing
%   out). Reversing every triangle negates Vol and the inertia values and
%   leaves the centroid; no absolute value is taken. Vol = 0 (no triangles,
%   or a flat surface) gives Inf and NaN; nothing is reported.
%   Moments are taken about the origin: for a part far from it, translate it
%   near the origin first and move the centroid back.
%
%   Errors, checked in this order before any result exists:
%     solidprops:inputCount        not exactly five inputs
%     solidprops:outputCount       more than three outputs
%     solidprops:inputType         an input that is not a real, full double
%                                  matrix (the message names it)
%     MATLAB:matchdims             "All matrices must have 3 columns."
%                                  when any input has other than 3 columns
%     MATLAB:matchdims             "Dimensions of matices do not match."
%                                  when P2, P3 or T has other than N rows
%     solidprops:tooManyTriangles  N of 2^31 or more
%     solidprops:tooManyVertices   V above 71582788 (grads must have fewer
%                                  than 2^31 elements)
%     solidprops:vertexNumber      a vertex number in T that is not a whole
%                                  number from 1 to V (the message names its
%                                  row, column and value)
%
%   Example, from a vertex list V (one row per vertex) and a face list F
%   (one row of vertex numbers per triangle):
%     P1 = V(F(:,1),:); P2 = V(F(:,2),:); P3 = V(F(:,3),:); T = F;
%     D = zeros(size(V,1),3); [props, grads] = solidprops(P1, P2, P3, T, D);
%
%   See also SOLIDPROPSMESH, SOLIDPROPSREAD, SURFACECLOSURE.

% This file holds the help text only; the function is the compiled
% extension beside it.

%!shared V, F, P1, P2, P3
%! V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%! P1 = V(F(:, 1), :); P2 = V(F(:, 2), :); P3 = V(F(:, 3), :);
%!test
%! [props, grads, dirDerivs] = solidprops(P1, P2, P3, F, ones(8, 3));
%! assert(props, [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0], 1e-15);
%! assert(size(grads), [10 24]);
%! % A rigid translation moves only the centroid.
%! assert(grads(:, 1:3:end) * ones(8, 1), [0; 1; 0; 0; 0; 0; 0; 0; 0; 0], 1e-15);
%! assert(dirDerivs, grads(:, 1:3:end) + grads(:, 2:3:end) + grads(:, 3:3:end), 1e-15);
%!test
%! % Fewer results, the same bits.
%! [p3, g3] = solidprops(P1, P2, P3, F, zeros(8, 3));
%! assert(isequal(solidprops(P1, P2, P3, F, zeros(8, 3)), p3));
%!error id=solidprops:inputCount solidprops(P1, P2, P3, F)
%!error id=solidprops:inputType solidprops(P1, P2, P3, int32(F), zeros(8, 3))
%!error <Dimensions of matices do not match> solidprops(P1, P2, P3(2:end, :), F, zeros(8, 3))
%!error <T\(1,1\) is 0> solidprops(P1, P2, P3, F - 1, zeros(8, 3))
