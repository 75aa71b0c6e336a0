function r = check_hessian_front_end(r)
% CHECK_HESSIAN_FRONT_END  solidpropsHessian: the bits of solidpropsHessianMex
% in every form and option; the dense form against the products, symmetry,
% Euler's and the translation identities and central differences of the
% grads of solidpropsMesh; then its errors.
[V, F] = toolbox_test_mesh('torus', 2, 0.75, 7, 5);
nv = size(V, 1);
W = cos((1:nv)' * [0.3 1.1 2.3]);
w = reshape(W', [], 1);

[hvp, curv] = solidpropsHessian(V, F, W);
r = expect_true(r, isequal(size(hvp), [10 3 * nv]) && isequal(size(curv), [10 1]), ...
                'hvp 10 x 3V, curv 10 x 1');
calls = {
  'default', {}, {[], 1, 0};
  'Origin', {'Origin', [1 -2 0.5]}, {[1 -2 0.5], 1, 0};
  'sequential', {'Summation', 'sequential'}, {[], 1, 1};
  'no closure check', {'checkclosure', false}, {[], 0, 0};
  };
for k = 1:size(calls, 1)
  [h1, c1] = solidpropsHessian(V, F, W, calls{k, 2}{:});
  [h2, c2, ~] = solidpropsHessianMex(V, F, W, calls{k, 3}{:});
  r = expect_true(r, same_bits_all({h1, c1}, {h2, c2}), ...
                  ['the bits of solidpropsHessianMex: ' calls{k, 1}]);
end
r = expect_true(r, same_bits_all({solidpropsHessian(single(V), int32(F), W)}, ...
                                 {solidpropsHessian(double(single(V)), F, W)}), ...
                'V and F of other numeric classes');
% The mesh forms of solidpropsMesh, with W and dense with an option: the
% bits of their V and F.
forms = {
  'struct vertices/faces', struct('vertices', V, 'faces', F), V;
  'struct Vertices/Faces, single and int32', ...
      struct('Vertices', single(V), 'Faces', int32(F)), double(single(V));
  'triangulation', triangulation(F, V), V;
  };
for k = 1:size(forms, 1)
  [mesh, Vk] = forms{k, 2:3};
  r = expect_true(r, same_bits_all( ...
      {solidpropsHessian(mesh, W), solidpropsHessian(mesh, 'Summation', 'sequential')}, ...
      {solidpropsHessian(Vk, F, W), solidpropsHessian(Vk, F, 'Summation', 'sequential')}), ...
      ['solidpropsHessian(MESH, ...): ' forms{k, 1}]);
end

H = solidpropsHessian(V, F);
r = expect_true(r, isequal(size(H), [3 * nv, 3 * nv, 10]) && ...
                same_bits_all({H(:)}, {solidpropsHessianMex(V, F, [], [])(:)}), ...
                'dense: 3V x 3V x 10, the bits of the MEX');
r = expect_close(r, 'curv is hvp w', curv, hvp * w, 1e-13, max(abs(curv)));

folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() confirm_recursive_rmdir(false, 'local') + rmdir(folder, 's'));
file = fullfile(folder, 'torus.off');
fid = fopen(file, 'w');
fprintf(fid, 'OFF\n%d %d 0\n', nv, size(F, 1));
fprintf(fid, '%.17g %.17g %.17g\n', V');
fprintf(fid, '3 %d %d %d\n', F' - 1);
fclose(fid);
r = expect_true(r, same_bits_all({solidpropsHessian(file, W, 'Origin', [0 0 0])}, ...
                                 {solidpropsHessian(V, F, W, 'Origin', [0 0 0])}), ...
                'solidpropsHessian(file, W, options)');

r = exact_checks(r, V, F, W, hvp, H);

[Vc, Fc] = toolbox_test_mesh('cube');
warning('error', 'solidprops:openSurface');
restore = onCleanup(@() warning('on', 'solidprops:openSurface'));
r = expect_error(r, 'an open surface warns', @() solidpropsHessian(Vc, Fc(2:end, :), Vc), ...
                 1, 'solidprops:openSurface', 'the first boundary edge is 1 -> 4 in face 1');
% The words of solidpropsMesh, the hint on unmerged vertices included.
soupV = Vc(reshape(Fc', [], 1), :);
soupF = reshape(1:numel(Fc), 3, [])';
r = expect_error(r, 'a triangle soup is named as such', ...
                 @() solidpropsHessian(soupV, soupF, soupV), 1, 'solidprops:openSurface', ...
                 'The vertices look unmerged (36 of the 36 edges');
clear restore;
r = expect_true(r, isequal(size(solidpropsHessian(Vc, Fc(2:end, :), Vc, ...
                                                  'CheckClosure', false)), [10 24]), ...
                'CheckClosure false: no check');
cases = {
  'no arguments', @() solidpropsHessian(), 1, 'solidprops:meshInput', 'solidpropsHessian(V, F)';
  'V alone', @() solidpropsHessian(Vc), 1, 'solidprops:meshInput', 'face list F after the vertex list V: solidpropsHessian(V, F)';
  'struct without faces', @() solidpropsHessian(struct('vertices', Vc), Vc), 1, 'solidprops:meshInput', 'vertices and faces';
  'struct array', @() solidpropsHessian(repmat(struct('vertices', Vc, 'faces', Fc), 1, 2)), 1, 'solidprops:meshInput', 'triangulation or a struct';
  'struct, W one row short', @() solidpropsHessian(struct('faces', Fc, 'vertices', Vc), Vc(2:end, :)), 1, 'solidprops:meshDirections', 'W must be a real numeric 8 x 3';
  'triangulation, bad option', @() solidpropsHessian(triangulation(Fc, Vc), Vc, 'Orign', [0 0 0]), 1, 'solidprops:meshOption', 'Unknown option';
  'three outputs', @() solidpropsHessian(Vc, Fc, Vc), 3, 'solidprops:outputCount', 'hvp and curv';
  'dense, two outputs', @() solidpropsHessian(Vc, Fc), 2, 'solidprops:outputCount', 'H alone';
  'W one row short', @() solidpropsHessian(Vc, Fc, Vc(2:end, :)), 1, 'solidprops:meshDirections', 'W must be a real numeric 8 x 3';
  'W logical', @() solidpropsHessian(Vc, Fc, Vc > 0), 1, 'solidprops:inputType', 'W must be';
  'dense, 2001 vertices', @() solidpropsHessian([Vc; zeros(1993, 3)], Fc), 1, 'solidprops:denseHessianSize', 'at most 2000 vertices';
  'face index', @() solidpropsHessian(Vc, [Fc; 1 2 9], Vc), 1, 'solidprops:faceIndex', 'Face 13, corner 3';
  'bad origin', @() solidpropsHessian(Vc, Fc, Vc, 'Origin', [0 NaN 0]), 1, 'solidprops:meshOrigin', 'finite real point';
  'unknown option', @() solidpropsHessian(Vc, Fc, Vc, 'Frame', 1), 1, 'solidprops:meshOption', 'Unknown option';
  'unpaired option', @() solidpropsHessian(Vc, Fc, 'Origin'), 1, 'solidprops:meshOption', 'pairs';
  'CheckClosure 2', @() solidpropsHessian(Vc, Fc, 'CheckClosure', 2), 1, 'solidprops:meshOption', 'true or false';
  'summation', @() solidpropsHessian(Vc, Fc, Vc, 'Summation', 'pairwise'), 1, 'solidprops:summation', 'accurate';
  };
for k = 1:size(cases, 1)
  r = expect_error(r, ['solidpropsHessian: ' cases{k, 1}], cases{k, 2}, cases{k, 3}, ...
                   cases{k, 4}, cases{k, 5});
end
end

% The checks that hold in exact arithmetic, to a tolerance that a rounded
% exact result meets with a margin (measured: 1e-15 and below, 2e-11 for the
% extrapolated differences) and second derivatives by central differences of
% grads do not.
function r = exact_checks(r, V, F, W, hvp, H)
nv = size(V, 1);
r = expect_close(r, 'dense: H_q w is row q of hvp', ...
                 reshape(sum(H .* reshape(W', 1, []), 2), 3 * nv, 10)', hvp, ...
                 1e-13, max(abs(hvp(:))));
for q = 1:10
  Hq = H(:, :, q);
  r = expect_close(r, sprintf('H_%d symmetric', q), Hq, Hq', 1e-13, max(abs(Hq(:))));
end
[~, grads] = solidpropsMesh(V, F, 'Origin', [0 0 0]);
euler = solidpropsHessian(V, F, V, 'Origin', [0 0 0]);
r = expect_close(r, 'W = V: Euler''s identity', euler, ...
                 [2 0 0 0 4 4 4 4 4 4]' .* grads, 1e-13, max(abs(grads(:))));
shift = solidpropsHessian(V, F, ones(nv, 1) * [0.5 -1 2]);
r = expect_close(r, 'a translation: hvp = 0', shift, zeros(10, 3 * nv), 1e-13, ...
                 max(abs(hvp(:))));
% Richardson's extrapolation of two central differences cancels the h^2
% term of either; h and 2h are powers of two, so V +- h W is what it says.
g = @(t) gradsAt(V + t * W, F);
d = @(h) (g(h) - g(-h)) / (2 * h);
h = 2^-9;
extrapolated = (4 * d(h) - d(2 * h)) / 3;
r = expect_close(r, 'central differences of grads along W', hvp, extrapolated, ...
                 1e-9, max(abs(hvp(:))));
end

function grads = gradsAt(V, F)
[~, grads] = solidpropsMesh(V, F, 'Origin', [0 0 0]);
end
