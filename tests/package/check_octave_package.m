function status = check_octave_package(tarball, work)
% CHECK_OCTAVE_PACKAGE  Installs the Octave package and runs it, then removes it.
%   STATUS = CHECK_OCTAVE_PACKAGE(TARBALL, WORK) installs TARBALL with pkg
%   into the scratch folder WORK (its own prefix and package lists, never
%   those of the machine), loads it, and checks that
%     - solidprops and solidpropsMeshMex resolve to the package's .oct files
%       and every function of the package to the package;
%     - the built-in tests of every function pass (test NAME);
%     - the host checks and the toolbox checks pass against the installed
%       functions (run_host_tests, toolbox_test_groups: tests/host,
%       tests/toolbox and the refused-case table must be on the path);
%     - pkg uninstall leaves no file under WORK's prefix and no entry in
%       its list.
%   Prints each failure and 'N passed, M failed'; returns 0 when all
%   passed, 1 otherwise.
r = struct('passed', 0, 'failed', 0);
if exist(work, 'dir')
  confirm_recursive_rmdir(false, 'local');
  rmdir(work, 's');
end
prefix = fullfile(work, 'share');
archPrefix = fullfile(work, 'lib');
mkdir(prefix);
mkdir(archPrefix);
pkg('prefix', prefix, archPrefix);
pkg('local_list', fullfile(work, 'local_packages'));
pkg('global_list', fullfile(work, 'global_packages'));

pkg('install', '-local', '-nodeps', tarball);
pkg('load', 'solidprops');
functions = {'solidprops', 'solidpropsMesh', 'solidpropsMeshMex', ...
             'solidpropsHessian', 'solidpropsHessianMex', ...
             'inertiaTensor', 'principalInertia', 'inertiaAboutPoint', ...
             'closureResidual', 'surfaceClosure'};
for f = functions
  file = which(f{1});
  r = expect_true(r, strncmp(file, work, numel(work)), [f{1} ' on the path'], ...
                  sprintf('resolves to "%s"', file));
end
for f = {'solidprops', 'solidpropsMeshMex', 'solidpropsHessianMex'}
  [~, ~, ext] = fileparts(which(f{1}));
  r = expect_true(r, strcmp(ext, '.oct'), [f{1} ' is the .oct'], ext);
  r = expect_true(r, ~isempty(strfind(lower(help(f{1})), lower(f{1}))), ...
                  [f{1} ' has its help']);
end

% Built-in tests: those of solidprops and solidpropsMeshMex sit in
% NAME.cc-tst beside the .oct, taken from their m-files of help.
for f = functions
  [passes, tests] = test(f{1}, 'quiet');
  r = expect_true(r, tests > 0 && passes == tests, ['test ' f{1}], ...
                  sprintf('%d of %d passed', passes, tests));
end

r = add_counts(r, run_host_tests());
r = add_counts(r, run_host_tests(toolbox_test_groups()));

pkg('unload', 'solidprops');
pkg('uninstall', '-local', 'solidprops');
left = [find_files(prefix), find_files(archPrefix)];
r = expect_true(r, isempty(left), 'pkg uninstall removes every file', ...
                sprintf('left: %s', strjoin(left, ', ')));
installed = pkg('list', 'solidprops');
r = expect_true(r, isempty(installed), 'pkg uninstall empties the list', ...
                sprintf('%d entries left', numel(installed)));

fprintf('package: %d passed, %d failed\n', r.passed, r.failed);
status = double(r.failed > 0);
end

% The checks of run_host_tests count and print their own failures; one
% more failure here when any of them failed.
function r = add_counts(r, status)
r = expect_true(r, status == 0, 'run_host_tests against the package');
end

function files = find_files(folder)
files = {};
entries = dir(folder);
for e = entries'
  if any(strcmp(e.name, {'.', '..'}))
    continue;
  end
  path = fullfile(folder, e.name);
  if e.isdir
    files = [files, find_files(path)]; %#ok<AGROW>
  else
    files{end+1} = path; %#ok<AGROW>
  end
end
end
