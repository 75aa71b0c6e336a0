function varargout = solidpropsMesh(varargin)
%SOLIDPROPSMESH  Mass properties and exact derivatives of a vertex/face mesh.
%   [props, grads, dirDerivs] = SOLIDPROPSMESH(V, F) returns the results of
%   SOLIDPROPS for the closed surface with vertex list V (one row x, y, z per
%   vertex) and face list F (one row of three 1-based vertex numbers per
%   triangle, counter-clockwise seen from outside).
%
%   SOLIDPROPSMESH(V, F, D) also gives directions D (one row per vertex of V)
%   for dirDerivs; the default (D omitted or []) is zeros(size(V, 1), 3).
%
%   Faces wound clockwise seen from outside give a negative Vol and a
%   negative central inertia; the centroid is right all the same. Octave's
%   isosurface and convhulln can give faces wound that way round: turn them
%   with F(:, [1 3 2]).
%
%   SOLIDPROPSMESH(MESH) and SOLIDPROPSMESH(MESH, D) take the mesh as a
%   triangulation object (Points, ConnectivityList) or as a struct with the
%   fields vertices and faces (or Vertices and Faces), which is what
%   isosurface and reducepatch give.
%
%   SOLIDPROPSMESH(FILE, ...), with FILE a char row vector or a string
%   scalar, reads the mesh file with SOLIDPROPSREAD (STL, OBJ, PLY, OFF) and
%   goes on as for its V and F.
%
%   SOLIDPROPSMESH(..., 'CheckClosure', false) skips the check of the face
%   list that every call makes otherwise: when an edge of F is not used as
%   often in one direction as in the other (a hole, a crack, a reversed
%   face), the results depend on the frame and the call warns, with the
%   identifier solidprops:openSurface and the counts of SURFACECLOSURE. The
%   check rides on the pass that reads F for the results (it adds about
%   15 % to a one-result call); the counts are made only when it fails.
%
%   SOLIDPROPSMESH(..., 'Origin', O) computes in a frame centred at the point
%   O (1 x 3) and moves the centroid back. The option name may be a char
%   vector or a string scalar, in any case. The default is the centre of the
%   bounding box of the vertices that F uses. Moments of a part far from the
%   coordinate origin are differences of large terms; in the shifted frame
%   they are not, so the central inertia keeps its accuracy. O is a constant:
%   volume, central inertia and every derivative are those of the original
%   mesh in exact arithmetic, and the centroid is the original one. 'Origin'
%   [0 0 0] with 'Summation' 'sequential' gives exactly the bits of
%   SOLIDPROPS.
%
%   SOLIDPROPSMESH(..., 'Summation', S) chooses how the ten sums over the
%   triangles are added: 'accurate' (the default) carries the rounding error
%   of every addition along (two-sum), so that their error does not grow with
%   the triangle count (see docs/accuracy.md); 'sequential' adds one triangle
%   after the other, as SOLIDPROPS does.
%
%   Results, as SOLIDPROPS gives them (see HELP SOLIDPROPS):
%     props      10 x 1   Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz
%     grads      10 x 3V  column 3*(v-1)+c: derivatives by coordinate c of
%                         vertex v (row v of V)
%     dirDerivs  10 x V   column v: derivatives along D(v,:)
%   V is size(V, 1), including vertices that no face uses (their columns
%   are zero).
%
%   Errors:
%     solidprops:meshInput       MESH is neither a triangulation nor a
%                                struct with vertices and faces
%     solidprops:meshVertices    V is not a real numeric matrix with 3
%                                columns
%     solidprops:nonFiniteVertex a row of V holds Inf or NaN (the message
%                                names the rows)
%     solidprops:meshFaces       F is not a real numeric matrix with 3
%                                columns
%     solidprops:faceIndex       a vertex number in F is not a whole number
%                                from 1 to size(V, 1) (the message names the
%                                face and shows the number exactly)
%     solidprops:meshDirections  D is not a real numeric size(V,1) x 3 matrix
%     solidprops:meshOption      an unknown option, a missing value, or a
%                                CheckClosure value other than true/false
%     solidprops:meshOrigin      O is not a finite real 3-vector
%     solidprops:summation       S is not 'accurate' or 'sequential'
%     solidprops:outputCount     more than three outputs
%
%   Example: a unit cube 100000 units from the origin.
%     [V, F] = deal([0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1], ...
%                   [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
%                    3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6]);
%     props = solidpropsMesh(V + 1e5, F)     % Ixx = 1/6 to rounding
%     props = solidpropsMesh(V + 1e5, F, 'Origin', [0 0 0])   % Ixx = 0.25
%
%   See also SOLIDPROPS, SURFACECLOSURE, INERTIATENSOR, PRINCIPALINERTIA,
%   CLOSURERESIDUAL.

[V, F, D, origin, checkClosure, sequential] = parseMeshArguments(varargin, ...
    struct('name', 'solidpropsMesh', 'directions', 'D', 'checked', true, ...
           'usage', ['Expected solidpropsMesh(V, F), solidpropsMesh(V, F, D) ' ...
                     'or solidpropsMesh(MESH).']));
if nargout > 3
  error('solidprops:outputCount', ...
        'solidpropsMesh gives at most three outputs: props, grads, dirDerivs.');
end

% Everything that grows with the mesh happens in the compiled entry point:
% the finite-vertex and face checks, the default reference point, and the
% corners read through F and shifted by it (not at all at the origin, so
% that 'Origin' [0 0 0] gives the bits of solidprops).
% With the closure check, the pass that reads F also tests that every edge
% is used as often one way as the other; the exact counts come back only
% when it fails.
try
  [varargout{1:max(nargout, 1)}, report] = ...
      solidpropsMeshMex(V, F, D, origin, double(checkClosure), double(sequential));
catch err
  rethrowAsCalled(err, 'solidpropsMeshMex', 'solidpropsMesh');
end
warnOpenSurface(report, size(F, 1));
end

%!shared V, F
%! V = [0 0 0; 1 0 0; 0 1 0; 1 1 0; 0 0 1; 1 0 1; 0 1 1; 1 1 1];
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%!test
%! % Far from the origin the centred frame gives the bits at the origin.
%! p = solidpropsMesh(V, F);
%! assert(p, [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0], 1e-15);
%! q = solidpropsMesh(V + 1e6, F);
%! assert(q - [0; 1e6; 1e6; 1e6; 0; 0; 0; 0; 0; 0], p, 1e-9);
%! assert(q([1 5:10]), p([1 5:10]), 0);
%!test
%! [p, g, d] = solidpropsMesh(struct('vertices', V, 'faces', F), 'Origin', [0 0 0], ...
%!                            'Summation', 'sequential');
%! assert(isequal(p, solidprops(V(F(:, 1), :), V(F(:, 2), :), V(F(:, 3), :), F, zeros(8, 3))));
%! assert(d, zeros(10, 8));
%!error id=solidprops:meshInput solidpropsMesh()
%!error id=solidprops:meshOption solidpropsMesh(V, F, [], 'Frame', [0 0 0])
%!error id=solidprops:summation solidpropsMesh(V, F, 'Summation', 'pairwise')
%!error <Vertex 2 is not finite> solidpropsMesh([V(1, :); NaN 0 0; V(3:end, :)], F)
