function build_solidprops(root)
%BUILD_SOLIDPROPS  Compile the solidprops extension into this folder.
%   BUILD_SOLIDPROPS compiles the C++ sources in the folders core and host
%   beside this folder (this folder's parent is the source tree) into the
%   extension solidprops in this folder: solidprops.mex in GNU Octave,
%   solidprops.<mexext> in MATLAB. Run it in MATLAB or Octave with a C++17
%   compiler set up (in MATLAB: mex -setup C++).
%
%   BUILD_SOLIDPROPS(ROOT) takes the sources from the source tree ROOT.
%
%   The floating-point flags are part of the results: no fused multiply-add
%   (-ffp-contract=off, /fp:precise), no fast-math and SSE2 arithmetic on
%   x86-64, so that every build gives the same bits.
%
%   See also SOLIDPROPS.

here = fileparts(mfilename('fullpath'));
if nargin < 1
  root = fileparts(here);
end
if ~exist(fullfile(root, 'core', 'mass_properties.h'), 'file')
  error('solidprops:build', 'No solidprops sources under %s.', root);
end

sources = [core_sources(root), fullfile(root, 'host', ...
           {'solidprops_gateway.cpp', 'gateway_checks.cpp'})];
include = ['-I' root];

% A loaded extension is not replaced on disk under its host's feet.
clear('solidprops');

if exist('OCTAVE_VERSION', 'builtin')
  % Octave has no 32-bit compatibility API names; octave_compat.cpp maps
  % the one the gateway uses onto Octave's own.
  sources{end+1} = fullfile(root, 'host', 'octave_compat.cpp');
  % -O3 for the vector paths' short fixed loops; no level changes the
  % floating-point semantics.
  flags = {'-O3', '-std=c++17', '-ffp-contract=off', '-fno-fast-math', ...
           '-fvisibility=hidden'};
  if is_x86(computer())
    flags = [flags, {'-msse2', '-mfpmath=sse'}];
  end
  % mkoctfile passes flags it does not know to the compiler only when they
  % come after the source files.
  [output, status] = mkoctfile('--mex', '-o', fullfile(here, 'solidprops.mex'), ...
                               include, sources{:}, flags{:});
  if status ~= 0
    error('solidprops:build', 'mkoctfile failed:\n%s', output);
  end
else
  compiler = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(compiler)
    error('solidprops:build', 'No C++ compiler is set up: run mex -setup C++.');
  end
  if contains(compiler.ShortName, 'MSVC')
    flags = {'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise'};
  else
    cxx = '-std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden';
    if is_x86(computer('arch'))
      cxx = [cxx ' -msse2 -mfpmath=sse'];
    end
    flags = {['CXXFLAGS=$CXXFLAGS ' cxx], 'CXXOPTIMFLAGS=$CXXOPTIMFLAGS -O3'};
  end
  % -compatibleArrayDims: the gateway calls the 32-bit compatibility API.
  mex('-compatibleArrayDims', '-O', '-outdir', here, '-output', 'solidprops', ...
      include, flags{:}, sources{:});
end
fprintf('built %s\n', fullfile(here, ['solidprops.' mex_extension()]));
end

% The core's sources, from the list that its CMake build reads too.
function sources = core_sources(root)
list = fullfile(root, 'core', 'sources.txt');
lines = strtrim(strsplit(fileread(list), {"\r\n", "\n"}));
names = lines(~cellfun(@isempty, lines) & ~strncmp(lines, '#', 1));
if isempty(names)
  error('solidprops:build', 'No core sources listed in %s.', list);
end
sources = cellfun(@(name) fullfile(root, 'core', name), names, ...
                  'UniformOutput', false);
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
