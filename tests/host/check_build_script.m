function status = check_build_script(root, built)
% CHECK_BUILD_SCRIPT  Runs toolbox/build_solidprops in a copy of the sources.
%   STATUS = CHECK_BUILD_SCRIPT(ROOT, BUILT) copies core, host, toolbox and cmake
%   of the source tree ROOT to a temporary folder, builds the extensions
%   there with build_solidprops, and checks that solidprops and
%   solidpropsHessianMex give the bits of those in the folder BUILT. Prints 'N passed, M failed'; returns 0 when all
%   passed, 1 otherwise. The temporary folder is removed.
copy = tempname();
mkdir(copy);
cleanup = onCleanup(@() remove_folder(copy));
for part = {'core', 'host', 'toolbox', 'cmake'}
  copyfile(fullfile(root, part{1}), fullfile(copy, part{1}));
end

args = host_test_mesh('cube');
V = zeros(8, 3);
for k = 1:3
  V(args{4}(:, k), :) = args{k};
end
addpath(built);
[p0, g0, d0] = solidprops(args{:});
[h0, c0] = solidpropsHessianMex(V, args{4}, args{5}, []);
rmpath(built);
clear('solidprops', 'solidpropsHessianMex');

passed = 0;
failed = 0;
try
  run_in(fullfile(copy, 'toolbox'), @build_solidprops);
  addpath(fullfile(copy, 'toolbox'));
  where = which('solidprops');
  [p1, g1, d1] = solidprops(args{:});
  [h1, c1] = solidpropsHessianMex(V, args{4}, args{5}, []);
  rmpath(fullfile(copy, 'toolbox'));
  clear('solidprops', 'solidpropsHessianMex');
  checks = {strncmp(where, copy, numel(copy)), 'extension found in the copy'; ...
            same_bits({p0, g0, d0}, {p1, g1, d1}), 'bits equal to the CMake build'; ...
            same_bits({h0, c0}, {h1, c1}), ...
            'solidpropsHessianMex: bits equal to the CMake build'};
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
