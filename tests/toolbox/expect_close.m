function r = expect_close(r, name, got, want, tol, scale)
% EXPECT_CLOSE  Checks |got - want| <= tol * max(scale, |got|, |want|).
%   R = EXPECT_CLOSE(R, NAME, GOT, WANT, TOL) compares elementwise, with
%   SCALE = 1; R = EXPECT_CLOSE(..., SCALE) sets the floor of the scale (for
%   quantities whose natural size is far from 1). Sizes must agree. A
%   failure reports the worst element and its relative difference.
if nargin < 6
  scale = 1;
end
ok = isequal(size(got), size(want));
detail = sprintf('size %s, expected %s', mat2str(size(got)), mat2str(size(want)));
if ok
  bound = tol * max(scale, max(abs(got), abs(want)));
  excess = abs(got - want) ./ bound;
  excess(isnan(got) | isnan(want)) = Inf;
  [worst, k] = max([excess(:); 0]);
  ok = worst <= 1;
  if ~ok
    detail = sprintf('element %d: got %.17g, expected %.17g (relative difference %.3g, tier %g)', ...
                     k, got(k), want(k), abs(got(k) - want(k)) / (bound(k) / tol), tol);
  end
end
r = expect_true(r, ok, name, detail);
end
