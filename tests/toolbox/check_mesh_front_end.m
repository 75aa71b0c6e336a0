function r = check_mesh_front_end(r)
% CHECK_MESH_FRONT_END  solidpropsMesh: known values, the forms of its
% inputs, agreement with solidprops, the shifted frame and its derivatives.
cubeProps = [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0];
tetraProps = [1/6; 1/4; 1/4; 1/4; 1/80; 1/80; 1/80; 1/480; 1/480; 1/480];

[V, F] = toolbox_test_mesh('tetra');
[props, grads, dirDerivs] = solidpropsMesh(V, F, [zeros(3, 3); 1 1 1]);
r = expect_close(r, 'mesh tetra props', props, tetraProps, 1e-14);
r = expect_close(r, 'mesh tetra grads, vertex 1 x', grads(:, 1), ...
                 [-1/6; 1/4; 0; 0; -1/80; -1/60; -1/60; 0; -1/480; 0], 1e-14);
r = expect_close(r, 'mesh tetra dirDerivs, vertex 4 along (1,1,1)', dirDerivs(:, 4), ...
                 [1/6; 1/4; 1/4; 1/4; 1/48; 1/48; 1/240; 1/160; -1/480; -1/480], 1e-14);

% With the frame at the origin and sequential sums the call is solidprops
% itself, bit for bit; any other frame, and the accurate sums, agree to
% rounding.
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 9, 7);
D = reshape(sin(1:3 * size(V, 1)), [], 3);
[p0, g0, d0] = solidprops(V(F(:,1),:), V(F(:,2),:), V(F(:,3),:), F, D);
[p1, g1, d1] = solidpropsMesh(V, F, D, 'Origin', [0 0 0], 'Summation', 'sequential');
r = expect_true(r, same_bits_all({p0, g0, d0}, {p1, g1, d1}), ...
                'Origin [0 0 0] gives the bits of solidprops');
[p2, g2, d2] = solidpropsMesh(V, F, D);
r = expect_close(r, 'default frame: props', p2, p0, 1e-13);
r = expect_close(r, 'default frame: grads', g2, g0, 1e-13);
r = expect_close(r, 'default frame: dirDerivs', d2, d0, 1e-13);
[p3, g3] = solidpropsMesh(V, F, 'origin', [1 -2 3]);
r = expect_close(r, 'Origin option, any case: props', p3, p0, 1e-12);
r = expect_close(r, 'Origin option, any case: grads', g3, g0, 1e-12);
r = expect_true(r, same_bits_all({solidpropsMesh(V, F)}, {p2}), ...
                'one output: the props of three outputs');
[p5, g5] = solidpropsMesh(V, F, 'Origin', [0 0 0], 'Summation', 'accurate');
r = expect_close(r, 'accurate sums at the origin: props', p5, p0, 1e-14);
r = expect_close(r, 'accurate sums at the origin: grads', g5, g0, 1e-13);

% With sequential sums the compiled entry point gives the bits of the m-code
% evaluation it replaced: the corners gathered from V - O, solidprops on them, O added back
% to the centroid, with O the centre of the box of the used vertices.
Vfar = [V + [1e4 -2e4 3e4]; 5 5 5];
Ffar = F;
Dfar = reshape(cos(1:3 * size(Vfar, 1)), [], 3);
used = Vfar(Ffar(:), :);
O = (min(used, [], 1) + max(used, [], 1)) / 2;
W = Vfar - O;
for n = 1:3
  want = cell(1, n);
  got = cell(1, n);
  [want{:}] = solidprops(W(Ffar(:,1),:), W(Ffar(:,2),:), W(Ffar(:,3),:), Ffar, Dfar);
  want{1}(2:4) = want{1}(2:4) + O(:);
  [got{:}] = solidpropsMesh(Vfar, Ffar, Dfar, 'Summation', 'sequential');
  r = expect_true(r, same_bits_all(want, got), ...
                  sprintf('%d outputs: the bits of the m-code evaluation', n));
end
[q1, q2, q3] = solidprops(W(Ffar(:,1),:), W(Ffar(:,2),:), W(Ffar(:,3),:), Ffar, zeros(size(Vfar)));
[m1, m2, m3] = solidpropsMesh(Vfar, Ffar, 'Origin', O, 'Summation', 'sequential');
q1(2:4) = q1(2:4) + O(:);
r = expect_true(r, same_bits_all({q1, q2, q3}, {m1, m2, m3}), ...
                'no Dfar and a given origin: the bits of the m-code evaluation');

% Option names as MATLAB passes them: a char vector or a string scalar (in
% Octave, which has no strings, a stand-in with isstring and char).
if exist('OCTAVE_VERSION', 'builtin')
  state = warning('off', 'Octave:shadowed-function');
  addpath(fullfile(fileparts(mfilename('fullpath')), 'stand_in_string'));
  warning(state);
  restore = onCleanup(@() rmpath(fullfile(fileparts(mfilename('fullpath')), 'stand_in_string')));
end
names = {"Origin", string('ORIGIN')};
for k = 1:numel(names)
  [p4, g4, d4] = solidpropsMesh(V, F, names{k}, [0 0 0], 'Summation', 'sequential');
  r = expect_true(r, same_bits_all({p0, g0}, {p4, g4}) && isequal(d4, zeros(size(d0))), ...
                  sprintf('option name as a %s', class(names{k})));
  [p4, g4] = solidpropsMesh(V, F, D, names{k}, [0 0 0], 'summation', 'Sequential');
  r = expect_true(r, same_bits_all({p0, g0}, {p4, g4}), ...
                  sprintf('option name as a %s after D', class(names{k})));
end
clear restore

% The forms of the mesh: struct fields in either case, a triangulation,
% integer and single classes; D defaults to zeros.
[V, F] = toolbox_test_mesh('cube');
forms = {{struct('vertices', V, 'faces', F)}, {struct('Vertices', V, 'Faces', F)}, ...
         {triangulation(F, V)}, {single(V), int32(F)}, {V, uint8(F)}};
for k = 1:numel(forms)
  [props, grads, dirDerivs] = solidpropsMesh(forms{k}{:});
  r = expect_close(r, sprintf('mesh form %d: cube props', k), props, cubeProps, 1e-14);
  r = expect_true(r, isequal(size(grads), [10 24]) && isequal(dirDerivs, zeros(10, 8)), ...
                  sprintf('mesh form %d: sizes, zero dirDerivs', k));
end
[props, grads] = solidpropsMesh(struct('vertices', V, 'faces', F), ones(8, 3), ...
                                'Origin', [0 0 0]);
[p0, g0] = solidprops(V(F(:,1),:), V(F(:,2),:), V(F(:,3),:), F, ones(8, 3));
r = expect_true(r, same_bits_all({props, grads}, {p0, g0}), 'struct with D and an option');

% A vertex that no face uses: its columns are zero, and it does not move the
% frame (it lies far away).
[props, grads, dirDerivs] = solidpropsMesh([V; 1e9 1e9 1e9], F, ones(9, 3));
r = expect_close(r, 'unused far vertex: props', props, cubeProps, 1e-14);
r = expect_true(r, isequal(size(grads), [10 27]) && ~any(any(grads(:, 25:27))) && ...
                ~any(dirDerivs(:, 9)), 'unused far vertex: zero columns');

[props, grads] = solidpropsMesh(zeros(2, 3), zeros(0, 3));
r = expect_true(r, props(1) == 0 && all(isnan(props(2:10))) && isequal(size(grads), [10 6]), ...
                'no faces: Vol 0, NaN, 10 x 3V');

% Derivatives against central differences, on a tilted torus 1e5 from the
% origin in the default frame: every column of grads, and dirDerivs along
% D. The step 2^-10 is exact at that distance and large enough that the
% rounding of the centroid (about 1e-11 there) stays below the tier.
[V, F] = toolbox_test_mesh('torus', 2, 0.7, 8, 6);
V = V + [1e5, -2e5, 3e5];
D = reshape(cos(1:3 * size(V, 1)), [], 3);
[props, grads, dirDerivs] = solidpropsMesh(V, F, D);
f = @(x) solidpropsMesh(reshape(x, [], 3), F);
numeric = central_differences(f, V(:), 2^-10);
order = reshape(reshape(1:numel(V), [], 3)', [], 1);   % x(:) order -> grads order
r = expect_close(r, 'far torus: grads against central differences', ...
                 grads, numeric(:, order), 1e-6);
along = zeros(10, size(V, 1));
for v = 1:size(V, 1)
  g = @(t) solidpropsMesh(V + t * ((1:size(V, 1))' == v) .* D(v, :), F);
  along(:, v) = central_differences(g, 0, 2^-10);
end
r = expect_close(r, 'far torus: dirDerivs against central differences', dirDerivs, along, 1e-6);
r = expect_close(r, 'far torus: centroid where it belongs', props(2:4), ...
                 [1e5 + 0.3; -2e5 - 0.2; 3e5 + 0.5], 1e-10, 1e5);
end
