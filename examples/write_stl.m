function write_stl(file, V, F)
% WRITE_STL  Write a triangle mesh to a binary STL file.
%   WRITE_STL(FILE, V, F) writes the faces F (N x 3, 1-based vertex
%   numbers) on the vertices V (k x 3) to FILE as binary STL: each triangle
%   with its unit normal and its corners in single precision, as CAD
%   programs export them. solidpropsRead reads it back, merging the corners
%   that are equal.
fid = fopen(file, 'w');
if fid < 0
  error('write_stl: cannot open %s for writing.', file);
end
cleanup = onCleanup(@() fclose(fid));
header = zeros(1, 80, 'uint8');
text = 'binary STL written by solidprops'' write_stl';
header(1:numel(text)) = text;
fwrite(fid, header, 'uint8');
fwrite(fid, size(F, 1), 'uint32', 0, 'ieee-le');
A = V(F(:, 1), :); B = V(F(:, 2), :); C = V(F(:, 3), :);
n = cross(B - A, C - A, 2);
n = n ./ max(sqrt(sum(n .^ 2, 2)), realmin);
% Twelve floats and a zero attribute count per triangle.
body = single([n, A, B, C])';
for i = 1:size(F, 1)
  fwrite(fid, body(:, i), 'single', 0, 'ieee-le');
  fwrite(fid, 0, 'uint16', 0, 'ieee-le');
end
end
