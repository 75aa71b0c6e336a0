function r = check_read_front_end(r)
% CHECK_READ_FRONT_END  solidpropsRead and solidpropsMesh(FILE): the cube of
% tests/python/test_read_mesh.py in every format gives the same V and F, and
% solidpropsMesh(FILE) the bits of solidpropsMesh(V, F); bad files and
% arguments raise their identifiers.
x = [-0.375 1.25]; y = [0.5 2.75]; z = [-1.5 0.625];
V = [x(1) y(1) z(1); x(1) y(2) z(1); x(2) y(2) z(1); x(2) y(1) z(1); ...
     x(1) y(1) z(2); x(2) y(1) z(2); x(2) y(2) z(2); x(1) y(2) z(2)];
F = [0 1 2; 0 2 3; 4 5 6; 4 6 7; 0 3 5; 0 5 4; 3 2 6; 3 6 5; ...
     2 1 7; 2 7 6; 1 0 4; 1 4 7] + 1;
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() confirm_recursive_rmdir(false, 'local') + rmdir(folder, 's'));
files = write_cube(folder, V, F);
[p0, g0] = solidpropsMesh(V, F);
for k = 1:numel(files)
  [Vr, Fr] = solidpropsRead(files{k});
  r = expect_true(r, isequal(Vr, V) && isequal(Fr, F) && isa(Fr, 'double'), ...
                  ['solidpropsRead: ' files{k}]);
  [p1, g1] = solidpropsMesh(files{k});
  r = expect_true(r, same_bits_all({p0, g0}, {p1, g1}), ...
                  ['solidpropsMesh(file) is solidpropsMesh(V, F): ' files{k}]);
end
[Vs, Fs] = solidpropsRead(files{3}, 'scale', 0.1);
r = expect_true(r, isequal(Vs, V * 0.1) && isequal(Fs, F), 'Scale, any case');
p2 = solidpropsMesh(files{3}, 'Origin', [1 2 3], 'Summation', 'sequential');
r = expect_true(r, same_bits_all({p2}, ...
                {solidpropsMesh(V, F, 'Origin', [1 2 3], 'Summation', 'sequential')}), ...
                'solidpropsMesh(file, options)');

bad = fullfile(folder, 'bad.obj');
write_bytes(bad, sprintf('v 0 0 0\nf 1 2 9\n'));
short = fullfile(folder, 'short.stl');
write_bytes(short, [repmat(' ', 1, 80) char([3 0 0 0])]);
missing = fullfile(folder, 'no%s.off');
cases = {
  'malformed OBJ', @() solidpropsRead(bad), 'solidprops:meshFile', [bad ': line 2'];
  'truncated STL', @() solidpropsRead(short), 'solidprops:meshFile', [short ': byte 80'];
  'missing file', @() solidpropsRead(missing), 'solidprops:meshFile', [missing ': cannot open'];
  'through solidpropsMesh', @() solidpropsMesh(bad), 'solidprops:meshFile', bad;
  'zero scale', @() solidpropsRead(files{3}, 'Scale', 0), 'solidprops:meshFile', files{3};
  'numeric file', @() solidpropsRead(3), 'solidprops:inputType', 'char row';
  'char matrix', @() solidpropsRead(['ab'; 'cd']), 'solidprops:inputType', 'char row';
  'empty name', @() solidpropsRead(''), 'solidprops:inputType', 'empty';
  'scale not a scalar', @() solidpropsRead(bad, 'Scale', [1 2]), 'solidprops:inputType', 'Scale';
  'unknown option', @() solidpropsRead(bad, 'Weld', 1), 'solidprops:meshOption', 'Scale';
  'unpaired option', @() solidpropsRead(bad, 'Scale'), 'solidprops:meshOption', 'pairs';
  'a zero byte', @() solidpropsReadMex([97 0 98], 1), 'solidprops:inputType', 'zero';
  'three arguments', @() solidpropsReadMex(double(bad), 1, 1), 'solidprops:inputCount', 'name, scale';
  };
for k = 1:size(cases, 1)
  r = expect_error(r, cases{k, 1}, cases{k, 2}, 2, cases{k, 3}, cases{k, 4});
end
end

function files = write_cube(folder, V, F)
files = fullfile(folder, {'binary.stl', 'ascii.stl', 'cube.obj', 'cube.ply', 'cube.off'});
fid = fopen(files{1}, 'w');
fwrite(fid, [uint8('binary cube') repmat(uint8(' '), 1, 69)], 'uint8');
fwrite(fid, size(F, 1), 'uint32', 0, 'ieee-le');
for t = 1:size(F, 1)
  fwrite(fid, [0 0 0 reshape(V(F(t, :), :)', 1, [])], 'single', 0, 'ieee-le');
  fwrite(fid, 0, 'uint16', 0, 'ieee-le');
end
fclose(fid);
facets = '';
for t = 1:size(F, 1)
  facets = [facets sprintf(' facet normal 0 0 0\n  outer loop\n') ...
            sprintf('   vertex %.17g %.17g %.17g\n', V(F(t, :), :)') ...
            sprintf('  endloop\n endfacet\n')]; %#ok<AGROW>
end
write_bytes(files{2}, [sprintf('solid cube\n') facets sprintf('endsolid cube\n')]);
vs = sprintf('%.17g %.17g %.17g\n', V');
write_bytes(files{3}, [sprintf('v %.17g %.17g %.17g\n', V') sprintf('f %d %d %d\n', F')]);
write_bytes(files{4}, [sprintf(['ply\nformat ascii 1.0\nelement vertex %d\nproperty double x\n' ...
  'property double y\nproperty double z\nelement face %d\n' ...
  'property list uchar int vertex_indices\nend_header\n'], size(V, 1), size(F, 1)) ...
  vs sprintf('3 %d %d %d\n', F' - 1)]);
write_bytes(files{5}, [sprintf('OFF\n%d %d 0\n', size(V, 1), size(F, 1)) vs ...
  sprintf('3 %d %d %d\n', F' - 1)]);
end

function write_bytes(name, text)
fid = fopen(name, 'w');
fwrite(fid, text, 'char');
fclose(fid);
end
