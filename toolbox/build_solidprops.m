function build_solidprops(root)
%BUILD_SOLIDPROPS  Compile the solidprops extensions into this folder.
%   BUILD_SOLIDPROPS compiles the C++ sources of the source tree that holds
%   this folder (its parent) into the extensions solidprops,
%   solidpropsMeshMex and solidpropsHessianMex (the compiled halves of
%   solidpropsMesh and solidpropsHessian) in this folder: .mex files in
%   GNU Octave, .<mexext> in MATLAB. The core's sources are
%   those that core/sources.txt lists, as in the CMake build; the gateways'
%   are in the folder host. Run it in MATLAB or Octave with a
%   C++17 compiler set up (in MATLAB: mex -setup C++).
%
%   BUILD_SOLIDPROPS(ROOT) takes the sources from the source tree ROOT, a
%   folder given as text.
%
%   The floating-point flags are part of the results: no fused multiply-add
%   (-ffp-contract=off, /fp:precise), no fast-math and SSE2 arithmetic on
%   x86-64, so that every build gives the same bits. They and the
%   optimisation level come from cmake/fp_flags.txt, which every build of
%   solidprops reads.
%
%   Errors:
%     solidprops:buildArgument  ROOT is not a folder name given as text
%     solidprops:build          ROOT holds no solidprops sources, its
%                               core/sources.txt is missing or lists none,
%                               its cmake/fp_flags.txt is missing or lacks
%                               a flag, or the compiler failed (its
%                               messages follow in the error)
%
%   See also SOLIDPROPS.

here = fileparts(mfilename('fullpath'));
if nargin < 1
  root = fileparts(here);
elseif isstring(root) && isscalar(root)
  root = char(root);
end
if ~ischar(root) || ~isrow(root)
  error('solidprops:buildArgument', ...
        'ROOT must be the folder of the solidprops sources as text; it is %s.', ...
        describe(root));
end
if ~exist(fullfile(root, 'core', 'mass_properties.h'), 'file')
  error('solidprops:build', 'No solidprops sources under %s.', root);
end

% Each extension: its name and its gateway's source.
extensions = {'solidprops', 'solidprops_gateway.cpp'; ...
              'solidpropsMeshMex', 'mesh_gateway.cpp'; ...
              'solidpropsHessianMex', 'hessian_gateway.cpp'};
fp = fp_flags(root);
for k = 1:size(extensions, 1)
  build_one(root, here, fp, extensions{k, 1}, extensions{k, 2});
end
end

function build_one(root, here, fp, name, gateway)
sources = [core_sources(root), fullfile(root, 'host', ...
           {gateway, 'gateway_checks.cpp'})];
include = ['-I' root];

% A loaded extension is not replaced on disk under its host's feet.
clear(name);

if exist('OCTAVE_VERSION', 'builtin')
  % Octave has no 32-bit compatibility API names; octave_compat.cpp maps
  % the one the gateway uses onto Octave's own.
  sources{end+1} = fullfile(root, 'host', 'octave_compat.cpp');
  flags = [fp.optimize, {'-std=c++17'}, fp.gnu, {'-fvisibility=hidden'}];
  if is_x86(computer())
    flags = [flags, fp.gnu_x86];
  end
  % mkoctfile passes flags it does not know to the compiler only when they
  % come after the source files.
  run_mkoctfile([{'--mex', '-o', fullfile(here, [name '.mex']), include}, ...
                 sources, flags]);
else
  compiler = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(compiler)
    error('solidprops:build', 'No C++ compiler is set up: run mex -setup C++.');
  end
  if contains(compiler.ShortName, 'MSVC')
    flags = {['COMPFLAGS=$COMPFLAGS /std:c++17 ' strjoin(fp.msvc, ' ')]};
  else
    cxx = [{'-std=c++17'}, fp.gnu, {'-fvisibility=hidden'}];
    if is_x86(computer('arch'))
      cxx = [cxx, fp.gnu_x86];
    end
    flags = {['CXXFLAGS=$CXXFLAGS ' strjoin(cxx, ' ')], ...
             ['CXXOPTIMFLAGS=$CXXOPTIMFLAGS ' strjoin(fp.optimize, ' ')]};
  end
  % -compatibleArrayDims: the gateway calls the 32-bit compatibility API.
  % mex's error holds the compiler's messages.
  try
    mex('-compatibleArrayDims', '-O', '-outdir', here, '-output', name, ...
        include, flags{:}, sources{:});
  catch err
    error('solidprops:build', 'mex failed:\n%s', err.message);
  end
end
fprintf('built %s\n', fullfile(here, [name '.' mex_extension()]));
end

% The core's sources as core/sources.txt lists them (one path per line,
% relative to core/, with / between folders; blank lines and lines starting
% with # skipped), the list that the CMake build reads too.
function sources = core_sources(root)
list = fullfile(root, 'core', 'sources.txt');
if ~exist(list, 'file')
  error('solidprops:build', 'No list of the core''s sources: %s is missing.', list);
end
lines = strtrim(regexp(fileread(list), '\r?\n', 'split'));
lines = lines(~cellfun(@isempty, lines) & ~strncmp(lines, '#', 1));
if isempty(lines)
  error('solidprops:build', '%s lists no sources.', list);
end
sources = cell(1, numel(lines));
for k = 1:numel(lines)
  parts = strsplit(lines{k}, '/');
  sources{k} = fullfile(root, 'core', parts{:});
end
end

% The flags of cmake/fp_flags.txt ("key = flags" lines; # starts a comment
% line), each key a field holding its flags as a cell row.
function fp = fp_flags(root)
file = fullfile(root, 'cmake', 'fp_flags.txt');
if ~exist(file, 'file')
  error('solidprops:build', 'No floating-point flags: %s is missing.', file);
end
fp = struct();
lines = strtrim(regexp(fileread(file), '\r?\n', 'split'));
for k = 1:numel(lines)
  parts = regexp(lines{k}, '^([a-z_0-9]+)\s*=\s*(.*)$', 'tokens', 'once');
  if ~isempty(parts)
    fp.(parts{1}) = strsplit(strtrim(parts{2}));
  end
end
for key = {'gnu', 'gnu_x86', 'msvc', 'optimize'}
  if ~isfield(fp, key{1})
    error('solidprops:build', '%s has no line %s = ...', file, key{1});
  end
end
end

% Octave's mkoctfile function prints the compiler's messages to the terminal
% and returns none of them, so the program runs here with them captured.
function run_mkoctfile(args)
program = fullfile(feval('__octave_config_info__', 'bindir'), 'mkoctfile');
command = ['"' program '"' sprintf(' "%s"', args{:}) ' 2>&1'];
[status, output] = system(command);
output = strtrim(output);
if status ~= 0
  error('solidprops:build', 'mkoctfile failed with exit status %d:\n%s', ...
        status, output);
end
if ~isempty(output)
  fprintf('%s\n', output);
end
end

function yes = is_x86(arch)
yes = ~isempty(regexp(arch, '(x86_64|i.86|win64|win32|glnxa64|maci64)', 'once'));
end

function ext = mex_extension()
if exist('OCTAVE_VERSION', 'builtin')
  ext = 'mex';
else
  ext = mexext();
end
end

function text = describe(x)
text = sprintf('%d x ', size(x));
text = sprintf('a %s of size %s', class(x), text(1:end-3));
end
