function [out, err] = call_solidprops(out, nout, args, fn)
% CALL_SOLIDPROPS  Calls solidprops with NOUT outputs, catching its error.
%   [OUT, ERR] = CALL_SOLIDPROPS(OUT, NOUT, ARGS) runs
%   [OUT{1:NOUT}] = solidprops(ARGS{:}) (solidprops(ARGS{:}) for NOUT = 0)
%   and returns the error in ERR, [] when there is none. OUT comes back as
%   the call left it, so that a refused call can be checked to assign none.
%   CALL_SOLIDPROPS(OUT, NOUT, ARGS, FN) calls the function FN instead, such
%   as @solidpropsMeshMex.
if nargin < 4
  fn = @solidprops;
end
err = [];
try
  if nout == 0
    fn(args{:});
  else
    [out{1:nout}] = fn(args{:});
  end
catch err
end
end
