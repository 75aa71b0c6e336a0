%SOLIDPROPSREADMEX  The compiled half of SOLIDPROPSREAD.
%   [V, F] = SOLIDPROPSREADMEX(NAME, SCALE) reads the mesh file whose name
%   has the UTF-8 bytes NAME (a row of doubles, none zero) and returns its
%   vertex list V (nv x 3 double, every coordinate times SCALE) and its face
%   list F (N x 3 double, 1-based vertex numbers). The format (STL, binary
%   or ASCII, OBJ, PLY, OFF) comes from the extension, else from the bytes;
%   polygons become fans of triangles from their first vertex, and the
%   corners of STL triangles with equal coordinates become one vertex.
%
%   An unreadable or malformed file raises solidprops:meshFile, with one
%   line that names the file and the line or byte offset where reading
%   stopped.
%
%   Call SOLIDPROPSREAD instead: it takes the name as a char vector or a
%   string scalar and the 'Scale' option, and calls this function once.
%
%   See also SOLIDPROPSREAD, SOLIDPROPSMESH.

%!test
%! % An OFF square split into its fan, read back with 1-based faces.
%! name = [tempname() '.off'];
%! fid = fopen(name, 'w');
%! fprintf(fid, 'OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n');
%! fclose(fid);
%! [V, F] = solidpropsReadMex(double(name), 2);
%! delete(name);
%! assert(isequal(V, 2 * [0 0 0; 1 0 0; 1 1 0; 0 1 0]));
%! assert(isequal(F, [1 2 3; 1 3 4]));
%!error <cannot open> solidpropsReadMex(double([tempname() '.stl']), 1)
