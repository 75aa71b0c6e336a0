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
%   Call SOLIDPROPSMESH instead: it takes the mesh in every form (V and F of
%   any numeric class, a triangulation, a struct) and the options, and calls
%   this function once. The errors are those of SOLIDPROPSMESH.
%
%   See also SOLIDPROPSMESH, SOLIDPROPS.
