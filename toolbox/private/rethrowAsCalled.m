function rethrowAsCalled(err, compiledName, calledName)
%RETHROWASCALLED  Raises ERR again under the name of the function called.
%   The compiled half is not what the caller called, but Octave puts its
%   name COMPILEDNAME before the message; CALLEDNAME takes its place.
error(struct('identifier', err.identifier, 'stack', err.stack, ...
             'message', regexprep(err.message, ['^' compiledName ': '], ...
                                  [calledName ': '])));
end
