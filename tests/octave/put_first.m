function put_first(folder, ext)
% PUT_FIRST  Puts a build's folder first on the path, and makes sure of it.
%   PUT_FIRST(FOLDER, EXT) adds FOLDER at the front of the path and raises
%   an error unless solidprops and solidpropsMeshMex now resolve to files
%   ending in EXT ('.oct' or '.mex'): a test of one build must never run
%   another build's file unseen.
addpath(folder);
for name = {'solidprops', 'solidpropsMeshMex'}
  [~, ~, found] = fileparts(which(name{1}));
  if ~strcmp(found, ext)
    error('put_first:resolution', '%s resolves to "%s", not to %s in %s.', ...
          name{1}, which(name{1}), ext, folder);
  end
end
end
