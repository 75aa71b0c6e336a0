function [V, F, D, origin, checkClosure, sequential] = parseMeshArguments(args, form)
%PARSEMESHARGUMENTS  The arguments of solidpropsMesh and solidpropsHessian.
%   [V, F, D, ORIGIN, CHECKCLOSURE, SEQUENTIAL] = PARSEMESHARGUMENTS(ARGS,
%   FORM) reads the mesh (V and F, a struct with vertices and faces or
%   Vertices and Faces, a triangulation, or a file name), the directions
%   and the options 'Origin', 'CheckClosure' and 'Summation' from the cell
%   ARGS. FORM gives the caller's words: name (for its messages), usage
%   (the message for no arguments), directions (the name of D in its
%   messages) and checked: true to check the classes and shapes of V, F, D
%   and the origin here, false to leave them to the compiled half, which
%   words its own errors (solidprops:inputType for a class); either way V,
%   F, D and the origin of a real numeric class become full doubles.
if isempty(args)
  error('solidprops:meshInput', '%s', form.usage);
end
if isOptionName(args{1})
  [V, F] = solidpropsRead(args{1});
  rest = args(2:end);
elseif isstruct(args{1}) || isobject(args{1})
  [V, F] = meshFromObject(args{1});
  rest = args(2:end);
else
  if numel(args) < 2
    error('solidprops:meshInput', ...
          'Expected a face list F after the vertex list V: %s(V, F).', form.name);
  end
  V = args{1};
  F = args{2};
  rest = args(3:end);
end
D = [];
if ~isempty(rest) && ~isOptionName(rest{1})
  D = rest{1};
  rest = rest(2:end);
end

if form.checked
  V = checkVertices(V);
  F = checkFaces(F);
  if isnumeric(D) && isempty(D)
    D = [];
  else
    D = checkDirections(D, size(V, 1), form.directions);
  end
else
  % The compiled half tells W = [] (the dense form) from a W of no rows.
  V = asDouble(V);
  F = asDouble(F);
  D = asDouble(D);
end

origin = [];
checkClosure = true;
sequential = false;
if mod(numel(rest), 2) ~= 0
  error('solidprops:meshOption', 'Options come in name-value pairs.');
end
for k = 1:2:numel(rest)
  name = rest{k};
  if isOptionName(name) && strcmpi(char(name), 'Origin')
    if form.checked
      origin = checkOrigin(rest{k + 1});
    else
      origin = asDouble(rest{k + 1});
    end
  elseif isOptionName(name) && strcmpi(char(name), 'CheckClosure')
    checkClosure = checkFlag(rest{k + 1});
  elseif isOptionName(name) && strcmpi(char(name), 'Summation')
    sequential = checkSummation(rest{k + 1});
  else
    error('solidprops:meshOption', ...
          'Unknown option; the options are ''Origin'', ''CheckClosure'' and ''Summation''.');
  end
end
end

function [V, F] = meshFromObject(mesh)
if isstruct(mesh) && isscalar(mesh)
  if isfield(mesh, 'vertices') && isfield(mesh, 'faces')
    V = mesh.vertices;
    F = mesh.faces;
    return;
  elseif isfield(mesh, 'Vertices') && isfield(mesh, 'Faces')
    V = mesh.Vertices;
    F = mesh.Faces;
    return;
  end
elseif isa(mesh, 'triangulation')
  V = mesh.Points;
  F = mesh.ConnectivityList;
  return;
end
error('solidprops:meshInput', ...
      'A mesh must be a triangulation or a struct with the fields vertices and faces.');
end

function V = checkVertices(V)
if ~isRealMatrix(V) || size(V, 2) ~= 3
  error('solidprops:meshVertices', ...
        'V must be a real numeric matrix with 3 columns (x, y, z of each vertex); it is %s.', ...
        describe(V));
end
V = full(double(V));
end

function F = checkFaces(F)
if ~isRealMatrix(F) || size(F, 2) ~= 3
  error('solidprops:meshFaces', ...
        'F must be a real numeric matrix with 3 columns (vertex numbers of each triangle); it is %s.', ...
        describe(F));
end
F = full(double(F));
end

function D = checkDirections(D, vertexCount, name)
if ~isRealMatrix(D) || ~isequal(size(D), [vertexCount 3])
  error('solidprops:meshDirections', ...
        '%s must be a real numeric %d x 3 matrix (one direction per vertex); it is %s.', ...
        name, vertexCount, describe(D));
end
D = full(double(D));
end

function origin = checkOrigin(origin)
if ~isRealMatrix(origin) || numel(origin) ~= 3 || ~all(isfinite(origin(:)))
  error('solidprops:meshOrigin', 'The origin must be a finite real point [x y z].');
end
origin = reshape(full(double(origin)), 1, 3);
end

function flag = checkFlag(flag)
if ~(islogical(flag) || isnumeric(flag)) || ~isscalar(flag) || ...
   ~(flag == 0 || flag == 1)
  error('solidprops:meshOption', 'CheckClosure takes true or false.');
end
flag = logical(full(flag));
end

function sequential = checkSummation(value)
if ~isOptionName(value) || ~any(strcmpi(char(value), {'accurate', 'sequential'}))
  error('solidprops:summation', ...
        'Summation takes ''accurate'' or ''sequential''.');
end
sequential = strcmpi(char(value), 'sequential');
end

% MATLAB passes "Origin" as a string object; Octave has no strings, and its
% isstring is always false.
function ok = isOptionName(x)
ok = ischar(x) || (isstring(x) && isscalar(x));
end

function ok = isRealMatrix(x)
ok = isnumeric(x) && isreal(x) && ismatrix(x);
end

function x = asDouble(x)
if isnumeric(x) && isreal(x)
  x = full(double(x));
end
end

function text = describe(x)
kind = class(x);
if isnumeric(x) && ~isreal(x)
  kind = ['complex ' kind];
end
text = sprintf('a %s of size %s', kind, sizeText(x));
end

function text = sizeText(x)
text = sprintf('%d x ', size(x));
text = text(1:end-3);
end
