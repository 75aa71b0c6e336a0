function r = check_balance_example(r, examples, pngFile)
% CHECK_BALANCE_EXAMPLE  Runs examples/balance.m on its small tower and
% checks the result and the picture. EXAMPLES is the folder of the example,
% PNGFILE where its picture goes.
% The example's name hides Octave's own balance while its folder is on the
% path, so the folder is there for this call only.
warning('off', 'Octave:shadowed-function', 'local');
addpath(examples);
restore = onCleanup(@() rmpath(examples));
if exist(pngFile, 'file')
  delete(pngFile);
end
result = balance(pngFile);

before = result.before;
after = result.after;
r = expect_true(r, before(2) > 0.5, 'the tower starts with its centroid beyond the base');
% sqp stops with 101 (first-order conditions met) or 104 (no more
% progress); the constraints and the agreement of the runs are checked
% below either way.
converged = @(info) info == 101 || info == 104;
r = expect_true(r, converged(result.exact.info) && converged(result.fd.info), ...
                sprintf('both runs stop normally (info %d and %d)', result.exact.info, result.fd.info));
r = expect_true(r, all(abs(after(2:3)) <= 1e-10) && abs(after(1) - before(1)) <= 1e-10 * before(1), ...
                sprintf('after: centroid (%.2g, %.2g) over the support, volume kept (%.2g)', ...
                        after(2), after(3), after(1) - before(1)));
base = result.V(:, 3) == 0;
r = expect_true(r, isequal(result.X(base, :), result.V(base, :)) && ...
                ~isequal(result.X(~base, :), result.V(~base, :)), 'only vertices above the base move');
r = expect_true(r, max(abs(result.exact.x - result.fd.x)) <= 1e-5, ...
                'exact gradients and finite differences reach the same shape');
r = expect_true(r, result.fd.evaluations > 10 * result.exact.evaluations, ...
                sprintf('finite differences need many more evaluations (%d against %d)', ...
                        result.fd.evaluations, result.exact.evaluations));
residuals = closureResidual(nthOutput(2, @solidpropsMesh, result.X, result.F));
r = expect_true(r, all(residuals <= 1e-12), 'the balanced tower is still a closed surface');

fid = fopen(pngFile, 'r');
signature = [];
if fid >= 0
  signature = fread(fid, 8, 'uint8=>double')';
  fclose(fid);
end
r = expect_true(r, isequal(signature, [137 80 78 71 13 10 26 10]), ['a PNG picture at ' pngFile]);
end

function out = nthOutput(n, fcn, varargin)
outputs = cell(1, n);
[outputs{:}] = fcn(varargin{:});
out = outputs{n};
end
