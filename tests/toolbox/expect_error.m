function r = expect_error(r, name, fcn, nout, id, fragment)
% EXPECT_ERROR  Checks that FCN() raises the error ID.
%   R = EXPECT_ERROR(R, NAME, FCN, NOUT, ID, FRAGMENT) calls FCN with NOUT
%   outputs and checks the identifier exactly and that the message contains
%   FRAGMENT ('' for any message).
try
  if nout == 0
    fcn();
  else
    out = cell(1, nout);
    [out{:}] = fcn(); %#ok<NASGU>
  end
  r = expect_true(r, false, name, 'was accepted');
catch err
  ok = strcmp(err.identifier, id) && ~isempty(strfind(err.message, fragment));
  r = expect_true(r, ok, name, sprintf('got %s "%s", expected %s with "%s"', ...
                                       err.identifier, err.message, id, fragment));
end
end
