function r = check_toolbox_errors(r)
% CHECK_TOOLBOX_ERRORS  Every refused input of the toolbox: identifier and
% the part of the message that locates the fault.
[V, F] = toolbox_test_mesh('cube');
[props, grads] = solidpropsMesh(V, F);
withNaN = V;
withNaN(3, 2) = NaN;
withInf = V;
withInf([2 5], 1) = Inf;
manyBad = NaN(7, 3);
badFace = @(row, col, value) setElement(F, row, col, value);
nanProps = props;
nanProps(5) = NaN;

% name, function, outputs, identifier, message fragment
cases = {
  'no inputs', @() solidpropsMesh(), 1, 'solidprops:meshInput', 'Expected';
  'V alone', @() solidpropsMesh(V), 1, 'solidprops:meshInput', 'face list F';
  'V and F in a cell', @() solidpropsMesh({V, F}), 1, 'solidprops:meshInput', 'face list F';
  'a function handle', @() solidpropsMesh(@sin), 1, 'solidprops:meshInput', 'face list F';
  'struct without faces', @() solidpropsMesh(struct('vertices', V)), 1, 'solidprops:meshInput', 'vertices and faces';
  'V as a cell', @() solidpropsMesh({V}, F), 1, 'solidprops:meshVertices', 'a cell of size 1 x 1';
  'V with 2 columns', @() solidpropsMesh(V(:, 1:2), F), 1, 'solidprops:meshVertices', 'a double of size 8 x 2';
  'complex V', @() solidpropsMesh(V * 1i, F), 1, 'solidprops:meshVertices', 'a complex double';
  'NaN in one vertex', @() solidpropsMesh(withNaN, F), 1, 'solidprops:nonFiniteVertex', 'Vertex 3 is not finite: row 3';
  'Inf in two vertices', @() solidpropsMesh(withInf, F), 1, 'solidprops:nonFiniteVertex', 'Vertices 2, 5 are not finite';
  'NaN in a vertex no face uses', @() solidpropsMesh([V; 0 NaN 0], F), 1, 'solidprops:nonFiniteVertex', 'Vertex 9 is not finite';
  'seven bad vertices', @() solidpropsMesh([V; manyBad], F), 1, 'solidprops:nonFiniteVertex', '9, 10, 11, 12, 13, ... (7 in all)';
  'F with 4 columns', @() solidpropsMesh(V, [F, F(:, 1)]), 1, 'solidprops:meshFaces', 'a double of size 12 x 4';
  'F as text', @() solidpropsMesh(V, 'abc'), 1, 'solidprops:meshFaces', 'char';
  'vertex number 0', @() solidpropsMesh(V, badFace(2, 3, 0)), 1, 'solidprops:faceIndex', 'Face 2, corner 3, refers to vertex 0;';
  'vertex number 9 of 8', @() solidpropsMesh(V, badFace(12, 1, 9)), 1, 'solidprops:faceIndex', 'Face 12, corner 1, refers to vertex 9; vertex numbers run from 1 to 8';
  'vertex number 2.5', @() solidpropsMesh(V, badFace(5, 2, 2.5)), 1, 'solidprops:faceIndex', 'vertex 2.5;';
  'vertex number NaN', @() solidpropsMesh(V, badFace(7, 1, NaN)), 1, 'solidprops:faceIndex', 'vertex NaN;';
  'vertex number -Inf', @() solidpropsMesh(V, badFace(7, 1, -Inf)), 1, 'solidprops:faceIndex', 'vertex -Inf;';
  'vertex number 123456.5', @() solidpropsMesh(V, badFace(3, 1, 123456.5)), 1, 'solidprops:faceIndex', 'vertex 123456.5;';
  'vertex number 2^53', @() solidpropsMesh(V, badFace(3, 1, 2^53)), 1, 'solidprops:faceIndex', 'vertex 9007199254740992;';
  'vertex number 1/3', @() solidpropsMesh(V, badFace(3, 1, 1/3)), 1, 'solidprops:faceIndex', 'vertex 0.3333333333333333;';
  'no vertices', @() solidpropsMesh(zeros(0, 3), [1 2 3]), 1, 'solidprops:faceIndex', ...
      'Face 1, corner 1, refers to vertex 1, but V has no rows, so there is no vertex for F to name.';
  'D with 7 rows', @() solidpropsMesh(V, F, ones(7, 3)), 1, 'solidprops:meshDirections', '8 x 3 matrix';
  'D as an empty cell', @() solidpropsMesh(V, F, {}), 1, 'solidprops:meshDirections', 'a cell of size 0 x 0';
  'D as an empty struct', @() solidpropsMesh(V, F, struct([])), 1, 'solidprops:meshDirections', 'a struct of size 0 x 0';
  'unknown option', @() solidpropsMesh(V, F, 'Orign', [0 0 0]), 1, 'solidprops:meshOption', 'Unknown option';
  'option without value', @() solidpropsMesh(V, F, 'Origin'), 1, 'solidprops:meshOption', 'pairs';
  'bad summation', @() solidpropsMesh(V, F, 'Summation', 'pairwise'), 1, 'solidprops:summation', 'accurate'' or ''sequential';
  'summation not a name', @() solidpropsMesh(V, F, 'Summation', 1), 1, 'solidprops:summation', 'Summation takes';
  'origin of 2 values', @() solidpropsMesh(V, F, 'Origin', [1 2]), 1, 'solidprops:meshOrigin', 'finite';
  'origin with NaN', @() solidpropsMesh(V, F, 'Origin', [0 NaN 0]), 1, 'solidprops:meshOrigin', 'finite';
  'four outputs', @() solidpropsMesh(V, F), 4, 'solidprops:outputCount', 'at most three';
  'inertiaTensor()', @() inertiaTensor(), 1, 'solidprops:inputCount', 'J = inertiaTensor(props)';
  'props of 9 values', @() inertiaTensor(props(1:9)), 1, 'solidprops:props', '10 mass properties';
  'complex props', @() inertiaTensor(props * 1i), 1, 'solidprops:props', '10 mass properties';
  'grads of 9 rows', @() inertiaTensor(props, grads(1:9, :)), 2, 'solidprops:grads', '10 rows';
  'dJ without grads', @() inertiaTensor(props), 2, 'solidprops:grads', 'need grads';
  'principalInertia()', @() principalInertia(), 1, 'solidprops:inputCount', 'principalInertia(props)';
  'principal: NaN inertia', @() principalInertia(nanProps), 1, 'solidprops:notFinite', 'not finite';
  'principal: negative tolerance', @() principalInertia(props, grads, -1), 1, 'solidprops:tolerance', 'non-negative';
  'principal: text tolerance', @() principalInertia(props, grads, 'a'), 1, 'solidprops:tolerance', 'non-negative';
  'principal: dMoments without grads', @() principalInertia(props), 3, 'solidprops:grads', 'need grads';
  'principal: dMoments with [] for grads', @() principalInertia(props, [], 0.1), 3, 'solidprops:grads', 'need grads';
  'principal: grads of 9 rows', @() principalInertia(props, grads(1:9, :)), 3, 'solidprops:grads', '10 rows';
  'inertiaAboutPoint(props)', @() inertiaAboutPoint(props), 1, 'solidprops:inputCount', 'Jp = inertiaAboutPoint(props, P)';
  'inertiaAboutPoint()', @() inertiaAboutPoint(), 1, 'solidprops:inputCount', 'Jp = inertiaAboutPoint(props, P)';
  'about point: bad props', @() inertiaAboutPoint(props(1:3), [0 0 0]), 1, 'solidprops:props', '10 mass properties';
  'about point: point of 2 values', @() inertiaAboutPoint(props, [0 0]), 1, 'solidprops:point', 'finite point';
  'about point: Inf point', @() inertiaAboutPoint(props, [0 Inf 0]), 1, 'solidprops:point', 'finite point';
  'about point: dJp without grads', @() inertiaAboutPoint(props, [0 0 0]), 2, 'solidprops:grads', 'need grads';
  'closureResidual()', @() closureResidual(), 1, 'solidprops:inputCount', 'closureResidual(grads)';
  'closure: 10 x 4', @() closureResidual(grads(:, 1:4)), 1, 'solidprops:grads', '10 x 3V';
  'closure: 9 rows', @() closureResidual(grads(1:9, :)), 1, 'solidprops:grads', '10 x 3V';
  'closure: complex', @() closureResidual(grads * 1i), 1, 'solidprops:grads', '10 x 3V';
};
for k = 1:size(cases, 1)
  [name, fcn, nout, id, fragment] = cases{k, :};
  r = expect_error(r, name, fcn, nout, id, fragment);
end

% An error names the function the caller called, never its compiled half,
% and speaks only of what the caller gave.
named = {
  'solidpropsMesh', @() solidpropsMesh(V, badFace(2, 3, 0)), 'run from 1 to 8 (the rows of V)';
  'surfaceClosure', @() surfaceClosure(badFace(2, 3, 9), 8), 'run from 1 to 8 (NV)';
  'solidpropsRead', @() solidpropsRead(tempname()), 'No such file';
};
for k = 1:size(named, 1)
  [name, fcn, fragment] = named{k, :};
  try
    fcn();
    text = '';
  catch err
    text = err.message;
  end
  r = expect_true(r, ~isempty(strfind(text, fragment)) && ...
                  isempty(strfind(text, 'Mex')) && ...
                  (strncmp(text, [name ': '], numel(name) + 2) || ...
                   ~exist('OCTAVE_VERSION', 'builtin')), ...
                  [name ' names itself'], text);
end
end

function F = setElement(F, row, col, value)
F(row, col) = value;
end
