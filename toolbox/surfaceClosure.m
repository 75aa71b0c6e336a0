function report = surfaceClosure(F, vertexCount)
%SURFACECLOSURE  Whether a face list closes up, from its vertex numbers alone.
%   report = SURFACECLOSURE(F) checks the face list F (one row of three
%   1-based vertex numbers per triangle) exactly, comparing vertex numbers as
%   integers and reading no coordinate. A surface is closed and consistently
%   wound when every edge (two vertex numbers at consecutive corners of a
%   face) is used by exactly two faces, once in each direction. report is a
%   struct:
%
%     closed            true when no edge is a boundary edge, over-shared
%                       or a same-wound pair
%     boundaryEdges     edges used by one face: the rim of a hole, or of a
%                       crack where two faces name one point by two numbers
%     overSharedEdges   edges used by three faces or more: a fin, a repeated
%                       face, two solids touching along an edge
%     sameWoundPairs    edges used by two faces the same way: one of the
%                       two faces is reversed
%     degenerateFaces   faces that name a vertex twice, such as (2, 2, 5);
%                       they bound nothing and take no part in the counts
%     firstBoundaryEdge, firstOverSharedEdge, firstSameWoundPair
%                       [face, from, to]: the first face (lowest row of F)
%                       with such an edge and the edge's vertex numbers in
%                       the face's order; [] when there is none
%     firstDegenerateFace  its row, [] when there is none
%
%   SURFACECLOSURE(F, NV) takes the vertex count NV (the rows of V); the
%   default is max(F(:)). SURFACECLOSURE(MESH) takes a triangulation or a
%   struct with the field faces (or Faces).
%
%   It takes time proportional to the number of faces and vertices, however
%   they are numbered. SOLIDPROPSMESH runs a quicker form of it on every
%   call and warns (solidprops:openSurface) when the results would depend on
%   the frame; the mass properties of an open surface do.
%
%   Errors:
%     solidprops:inputCount   no argument
%     solidprops:meshFaces    F is not a real numeric matrix with 3 columns
%     solidprops:faceIndex    a number in F is not a whole number from 1 to
%                             NV
%     solidprops:vertexCount  NV is not a whole number from 0 to 71582788
%
%   Example: a cube without one triangle has 3 boundary edges.
%     F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; ...
%          3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%     r = surfaceClosure(F(1:end-1, :))   % boundaryEdges = 3
%
%   See also SOLIDPROPSMESH, CLOSURERESIDUAL.
if nargin < 1
  error('solidprops:inputCount', ...
        'Expected surfaceClosure(F), surfaceClosure(F, NV) or surfaceClosure(MESH).');
end
if isa(F, 'triangulation')
  F = F.ConnectivityList;
elseif isstruct(F) && isscalar(F) && isfield(F, 'faces')
  F = F.faces;
elseif isstruct(F) && isscalar(F) && isfield(F, 'Faces')
  F = F.Faces;
end
if ~isnumeric(F) || ~isreal(F) || ~ismatrix(F) || size(F, 2) ~= 3
  error('solidprops:meshFaces', ...
        'F must be a real numeric matrix with 3 columns (vertex numbers of each triangle).');
end
F = full(double(F));
if nargin < 2
  vertexCount = max([0; F(:)]);
  % A fraction or an infinity is the face check's to name.
  if ~isfinite(vertexCount) || vertexCount ~= fix(vertexCount)
    vertexCount = max([0; fix(F(isfinite(F)))]);
  end
end
if ~isnumeric(vertexCount) || ~isreal(vertexCount)
  error('solidprops:vertexCount', ...
        'nv must be one whole number from 0 to 71582788, the vertex count.');
end
try
  r = solidpropsMeshMex(F, full(double(vertexCount)));
catch err
  % The compiled half is not what the caller called, and its messages speak
  % of the rows of V, which this call does not have.
  message = regexprep(err.message, '^solidpropsMeshMex: ', 'surfaceClosure: ');
  error(struct('identifier', err.identifier, 'stack', err.stack, ...
               'message', strrep(message, '(the rows of V)', '(NV)')));
end
report = struct('closed', r(1) == 0 && r(2) == 0 && r(3) == 0, ...
                'boundaryEdges', r(1), 'overSharedEdges', r(2), ...
                'sameWoundPairs', r(3), 'degenerateFaces', r(4), ...
                'firstBoundaryEdge', firstOf(r(5:7)), ...
                'firstOverSharedEdge', firstOf(r(8:10)), ...
                'firstSameWoundPair', firstOf(r(11:13)), ...
                'firstDegenerateFace', firstOf(r(14)));
end

function x = firstOf(x)
if x(1) == 0
  x = [];
end
end

%!shared F
%! F = [1 3 4; 1 4 2; 5 6 8; 5 8 7; 1 2 6; 1 6 5; 3 7 8; 3 8 4; 1 5 7; 1 7 3; 2 4 8; 2 8 6];
%!test
%! report = surfaceClosure(F);
%! assert(report.closed);
%! assert(isempty(report.firstBoundaryEdge));
%!test
%! % One face reversed: its three edges now run the same way as their
%! % neighbours'.
%! report = surfaceClosure([F(1:4, :); F(5, [1 3 2]); F(6:end, :)]);
%! assert(~report.closed);
%! assert(report.sameWoundPairs, 3);
%!error id=solidprops:inputCount surfaceClosure()
%!error id=solidprops:faceIndex surfaceClosure([F; 1 2 0])
