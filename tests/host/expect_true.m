function r = expect_true(r, ok, name, detail)
% EXPECT_TRUE  Counts one check in r: passed when OK is true.
%   R = EXPECT_TRUE(R, OK, NAME, DETAIL) adds one to r.passed or r.failed
%   and prints 'FAIL NAME: DETAIL' for a failure (DETAIL defaults to
%   'failed'). The counts are those of RUN_HOST_TESTS.
if ok
  r.passed = r.passed + 1;
else
  r.failed = r.failed + 1;
  if nargin < 4
    detail = 'failed';
  end
  fprintf('FAIL %s: %s\n', name, detail);
end
end
