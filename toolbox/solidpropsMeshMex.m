%SOLIDPROPSMESHMEX  The compiled half of SOLIDPROPSMESH.
%   [props, grads, dirDerivs] = SOLIDPROPSMESHMEX(V, F, D, O) computes the
%   results of SOLIDPROPSMESH for the vertex list V (real double, one row
%   x, y, z per vertex) and the face list F (real double, one row of three
%   1-based vertex numbers per triangle), with the directions D (size(V, 1)
%   x 3, or [] for zeros) and the reference point O (1 x 3, or [] for the
%   centre of the bounding box of the vertices that F uses).
%
%   It checks that every row of V is finite and that every number in F is a
%   whole number from 1 to size(V, 1), then reads each triangle's corners
%   through F, shifted by O (not at all when O is [0 0 0]), and adds O back
%   to the centroid: the results are bit for bit those of SOLIDPROPS on the
%   shifted corner matrices. Nothing of the mesh is copied.
%
%   [props, ..., report] = SOLIDPROPSMESHMEX(V, F, D, O, CHECKCLOSURE), with
%   CHECKCLOSURE 0 or 1, returns after the results asked for (one or more)
%   the closure report of SOLIDPROPSMESHMEX(F, size(V, 1)) when CHECKCLOSURE
%   is 1 and an edge of F is used more often one way than the other, and []
%   otherwise. With one result the checks, the reference point and the test
%   of the edges take the same pass over F as the props.
%
%   report = SOLIDPROPSMESHMEX(F, nv) is the closure check of SURFACECLOSURE,
%   and report = SOLIDPROPSMESHMEX(F, nv, 1) the same, or [] when every edge
%   is used as often one way as the other.
%
%   Call SOLIDPROPSMESH instead: it takes the mesh in every form (V and F of
%   any numeric class, a triangulation, a struct) and the options, and calls
%   this function once. The errors are those of SOLIDPROPSMESH.
%
%   See also SOLIDPROPSMESH, SOLIDPROPS.

%!shared V, F
%! V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%!test
%! [props, grads] = solidpropsMeshMex(V, F, [], [0 0 0]);
%! assert(isequal(props, solidprops(V(F(:, 1), :), V(F(:, 2), :), V(F(:, 3), :), F, zeros(8, 3))));
%! assert(size(grads), [10 24]);
%!test
%! % The closure forms: the full report, and none from the quick one when
%! % every edge is balanced.
%! assert(size(solidpropsMeshMex(F, 8)), [1 14]);
%! assert(solidpropsMeshMex(F(2:end, :), 8)(1), 3);
%! assert(isempty(solidpropsMeshMex(F, 8, 1)));
%!test
%! % The checked form: the results, then the report of an open surface.
%! [p, r] = solidpropsMeshMex(V, F, [], [], 1);
%! assert(isequal(p, solidpropsMeshMex(V, F, [], [])) && isempty(r));
%! [p, g, r] = solidpropsMeshMex(V, F(2:end, :), [], [], 1);
%! assert(isequal(r, solidpropsMeshMex(F(2:end, :), 8)));
%! [p, r] = solidpropsMeshMex(V, F(2:end, :), [], [], 0);
%! assert(isempty(r));
%!error id=solidprops:inputCount solidpropsMeshMex(V)
%!error id=solidprops:closureFlag solidpropsMeshMex(V, F, [], [], 2)
%!error id=solidprops:faceIndex solidpropsMeshMex(V, [F; 1 2 9], [], [])
