function result_bits(extensionDir, outFile, largest)
% RESULT_BITS  Writes the bits of every result of the extension in
% extensionDir (a build's toolbox/ with the .mex files, or its oct/) on a
% fixed set of meshes to outFile, as sizes and MD5 sums of the bytes, so
% that two builds, or the MEX and the .oct files, compare with cmp:
%   octave-cli -H -q --eval "addpath('bench'); result_bits('build/release/toolbox', 'new.txt')"
% Meshes: seeded tori (jittered, renumbered, unused far vertices, faces
% named twice, an open one), near and far from the origin, and with
% largest (default 1e6) a torus of that many triangles; every result count
% of solidpropsMeshMex with and without D and O, checkClosure 0 and 1, the
% closure check, and solidprops on the same corners.
if nargin < 3
  largest = 1e6;
end
addpath(extensionDir);
fid = fopen(outFile, 'w');
cleanup = onCleanup(@() fclose(fid));
rand('twister', 20240611);
meshes = {};
for k = 1:6
  [V, F] = torus(8 + 3 * k, 5 + 2 * k);
  V = V + 1e-3 * (rand(size(V)) - 0.5);
  p = randperm(size(V, 1));
  V(p, :) = V;
  F = p(F);
  meshes{end + 1} = {V, F};
  meshes{end + 1} = {V + 1e4 * k, F};
end
% Unused vertices far away, a face named twice, one face missing.
[V, F] = torus(12, 7);
meshes{end + 1} = {[V; 1e6 -1e6 0; -0 0 -0], [F; F(3, :)]};
meshes{end + 1} = {V, F(1:end - 1, :)};
meshes{end + 1} = {zeros(0, 3), zeros(0, 3)};
[V, F] = torus(round(sqrt(largest / 2)), round(sqrt(largest / 2)));
meshes{end + 1} = {V * 30 + [1e3 -2e3 5e2], F};

for m = 1:numel(meshes)
  V = meshes{m}{1};
  F = meshes{m}{2};
  nv = size(V, 1);
  D = reshape(0.25 + 0.125 * mod(0:3 * nv - 1, 7), nv, 3);
  for d = {D, []}
    for o = {[], [0.5 -0.25 2], [0 0 0]}
      for nout = 1:3
        out = cell(1, nout);
        [out{:}] = solidpropsMeshMex(V, F, d{1}, o{1});
        emit(fid, out);
        for check = [0 1]
          out = cell(1, nout + 1);
          [out{:}] = solidpropsMeshMex(V, F, d{1}, o{1}, check);
          emit(fid, out);
        end
      end
    end
  end
  emit(fid, {solidpropsMeshMex(F, nv), solidpropsMeshMex(F, nv, 1)});
  if size(F, 1) > 0
    for nout = 1:3
      out = cell(1, nout);
      [out{:}] = solidprops(V(F(:, 1), :), V(F(:, 2), :), V(F(:, 3), :), F, D);
      emit(fid, out);
    end
  end
end
end

function emit(fid, results)
% Each result's size and the MD5 of its bytes, so that a 1M-triangle mesh
% does not write gigabytes.
for k = 1:numel(results)
  r = results{k};
  fprintf(fid, '%d %d %s\n', size(r, 1), size(r, 2), ...
          hash('md5', char(typecast(r(:), 'uint8')')));
end
end

function [V, F] = torus(nu, nw)
% A closed, outward torus of 2 nu nw triangles on nu nw vertices.
[u, w] = ndgrid((0:nu - 1) * 2 * pi / nu, (0:nw - 1) * 2 * pi / nw);
R = 3;
r = 1;
V = [(R + r * cos(w(:))) .* cos(u(:)), (R + r * cos(w(:))) .* sin(u(:)), ...
     r * sin(w(:))];
id = @(i, j) 1 + mod(i, nu) + nu * mod(j, nw);
[i, j] = ndgrid(0:nu - 1, 0:nw - 1);
a = id(i(:), j(:));
b = id(i(:) + 1, j(:));
c = id(i(:) + 1, j(:) + 1);
e = id(i(:), j(:) + 1);
F = [a b c; a c e];
end
