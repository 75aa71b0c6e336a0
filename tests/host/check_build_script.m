function status = check_build_script(root, built)
% CHECK_BUILD_SCRIPT  Runs toolbox/build_solidprops in a copy of the sources.
%   STATUS = CHECK_BUILD_SCRIPT(ROOT, BUILT) copies core, host, toolbox and cmake
%   of the source tree ROOT to a temporary folder, builds the extension there
%   with build_solidprops, and checks that it gives the bits of the extension
%   in the folder BUILT. Prints 'N passed, M failed'; returns 0 when all
%   passed, 1 otherwise. The temporary folder is removed.
copy = tempname();
mkdir(copy);
cleanup = onCleanup(@() remove_folder(copy));
for part = {'core', 'host', 'toolbox', 'cmake'}
  copyfile(fullfile(root, part{1}), fullfile(copy, part{1}));
end

args = host_test_mesh('cube');
addpath(built);
[p0, g0, d0] = solidprops(args{:});
rmpath(built);
clear('solidprops');

passed = 0;
failed = 0;
try
  run_in(fullfile(copy, 'toolbox'), @build_solidprops);
  addpath(fullfile(copy, 'toolbox'));
  where = which('solidprops');
  [p1, g1, d1] = solidprops(args{:});
  rmpath(fullfile(copy, 'toolbox'));
  clear('solidprops');
  checks = {strncmp(where, copy, numel(copy)), 'extension found in the copy'; ...
            same_bits({p0, g0, d0}, {p1, g1, d1}), 'bits equal to the CMake build'};
  for k = 1:size(checks, 1)
    if checks{k, 1}
      passed = passed + 1;
    else
      failed = failed + 1;
      fprintf('FAIL %s\n', checks{k, 2});
    end
  end
catch err
  failed = failed + 1;
  fprintf('FAIL build_solidprops: %s\n', err.message);
end
fprintf('%d passed, %d failed\n', passed, failed);
status = double(failed > 0);
end

function run_in(folder, fcn)
here = pwd();
back = onCleanup(@() cd(here));
cd(folder);
fcn();
end

function ok = same_bits(a, b)
ok = true;
for k = 1:numel(a)
  ok = ok && isequal(size(a{k}), size(b{k})) && ...
       isequal(typecast(a{k}(:), 'uint64'), typecast(b{k}(:), 'uint64'));
end
end

function remove_folder(folder)
if exist('OCTAVE_VERSION', 'builtin')
  confirm_recursive_rmdir(false, 'local');
end
rmdir(folder, 's');
end
