function [V, F] = solidpropsRead(file, varargin)
%SOLIDPROPSREAD  Vertex and face lists of a mesh file (STL, OBJ, PLY, OFF).
%   [V, F] = SOLIDPROPSREAD(FILE) reads the triangle mesh in FILE (a char
%   vector or a string scalar) and returns V, one row x, y, z per vertex
%   (double), and F, one row of three 1-based vertex numbers per triangle
%   (double): the lists SOLIDPROPSMESH takes. The format comes from the
%   extension (.stl, .obj, .ply, .off, in any case), else from the bytes.
%   Polygons become the fan of triangles from their first vertex; the
%   corners of STL triangles with bitwise equal coordinates become one
%   vertex, numbered in the order first seen.
%
%   [V, F] = SOLIDPROPSREAD(FILE, 'Scale', S) multiplies every coordinate
%   by S (finite, nonzero), for a file in other units: 1e-3 for millimetres
%   to metres.
%
%   Example:
%     [V, F] = solidpropsRead('part.stl', 'Scale', 1e-3);
%     props = solidpropsMesh(V, F);   % or solidpropsMesh('part.stl')
%
%   A missing, unreadable or malformed file raises solidprops:meshFile with
%   the reader's message, which names the file and the line (text) or byte
%   offset (binary) where reading stopped.
%
%   See also SOLIDPROPSMESH, SOLIDPROPS.
if nargin < 1 || ~isFileName(file)
  error('solidprops:inputType', ...
        'Expected solidpropsRead(FILE) with FILE a char row vector or a string scalar.');
end
scale = 1;
if mod(numel(varargin), 2) ~= 0
  error('solidprops:meshOption', 'Options come in name-value pairs.');
end
for k = 1:2:numel(varargin)
  name = varargin{k};
  if isFileName(name) && strcmpi(char(name), 'Scale')
    scale = varargin{k + 1};
    if ~(isnumeric(scale) && isreal(scale) && isscalar(scale))
      error('solidprops:inputType', 'Scale must be a real numeric scalar.');
    end
    scale = full(double(scale));
  else
    error('solidprops:meshOption', 'Unknown option; the option is ''Scale''.');
  end
end
file = char(file);
if isempty(file)
  error('solidprops:inputType', 'FILE must not be empty.');
end
try
  [V, F] = solidpropsReadMex(double(unicode2native(file, 'UTF-8')), scale);
catch err
  rethrowAsCalled(err, 'solidpropsReadMex', 'solidpropsRead');
end
end

% MATLAB passes a string object; Octave has no strings, and its isstring is
% always false.
function ok = isFileName(x)
ok = (ischar(x) && (isempty(x) || isrow(x))) || (isstring(x) && isscalar(x));
end
