function export_host_cases(file)
% EXPORT_HOST_CASES  Writes the host test cases for the C++ test hosts.
%   EXPORT_HOST_CASES(FILE) writes to FILE the calls that solidprops must
%   accept (the meshes of HOST_TEST_MESH, as the Octave tests call them) and
%   every row of SOLIDPROPS_REFUSED_CASES, so that the stand-in host on
%   Linux and on Windows runs the cases the Octave tests run. Needs the
%   folder of those two functions (tests/host) on the path.
%
%   Format, one keyword per line, every number as the 16 hex digits of its
%   bits:
%     case NAME
%     nout N
%     arg CLASS ROWS COLS COMPLEX SPARSE values HEX...  (real, full double)
%     arg CLASS ROWS COLS COMPLEX SPARSE -              (any other array)
%     error ID          (refused calls only)
%     message MESSAGE   (the end of the message)
%     props HEX x 10    (fixtures: props to the rounding tier)
%     end
%   The first accepted case is the good call run after every refused one.
cube = host_test_mesh('cube');
tetra = host_test_mesh('tetra');
cubeProps = [1; 0.5; 0.5; 0.5; 1/6; 1/6; 1/6; 0; 0; 0];
tetraProps = [1/6; 1/4; 1/4; 1/4; 1/80; 1/80; 1/80; 1/480; 1/480; 1/480];
empty = zeros(0, 3);
moreRows = cube;
moreRows{5} = ones(10, 3);
accepted = {
  'cube', 3, cube, cubeProps;
  'tetra', 3, tetra, tetraProps;
  'cube, one result', 1, cube, cubeProps;
  'cube, two results', 2, cube, cubeProps;
  'cube, no result asked for', 0, cube, cubeProps;
  'D with more rows than vertices in T', 3, moreRows, cubeProps;
  'no triangles, no vertices', 3, {empty, empty, empty, empty, empty}, [];
  'no triangles, two vertices', 3, {empty, empty, empty, empty, ones(2, 3)}, [];
};

fid = fopen(file, 'w');
if fid < 0
  error('export_host_cases:open', 'cannot write %s', file);
end
cleanup = onCleanup(@() fclose(fid));
for c = 1:size(accepted, 1)
  [name, nout, args, props] = accepted{c, :};
  write_case(fid, name, nout, args);
  if ~isempty(props)
    fprintf(fid, 'props%s\n', hex_list(props));
  end
  fprintf(fid, 'end\n');
end
refused = solidprops_refused_cases();
for c = 1:size(refused, 1)
  [name, nout, args, id, message] = refused{c, :};
  write_case(fid, name, nout, args);
  fprintf(fid, 'error %s\nmessage %s\nend\n', id, message);
end
end

function write_case(fid, name, nout, args)
fprintf(fid, 'case %s\nnout %d\n', name, nout);
for k = 1:numel(args)
  x = args{k};
  sz = size(x);
  fprintf(fid, 'arg %s %d %d %d %d', class(x), sz(1), prod(sz(2:end)), ...
          iscomplex(x), issparse(x));
  if isa(x, 'double') && isreal(x) && ~issparse(x)
    fprintf(fid, ' values%s\n', hex_list(x));
  else
    fprintf(fid, ' -\n');
  end
end
end

% The bits of each element, column-major, each after a space.
function text = hex_list(x)
text = '';
if ~isempty(x)
  h = cellstr(num2hex(x(:)));
  text = sprintf(' %s', h{:});
end
end
