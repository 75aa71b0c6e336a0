#include "tests/support/refused_calls.h"

#include "tests/support/bits.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace solidprops::support {

namespace {

// In argument order: addClassCases() uses one index k both for the name here and for the entry of
// args it breaks.
const char *const kArgumentNames[5] = {"P1", "P2", "P3", "T", "D"};

// The cube's arguments with argument k replaced.
HostCase cubeCase(std::string name, std::string id, std::string message) {
  // Leaves nout and maxResults at their defaults; a case about result counts sets nout itself
  // afterwards.
  HostCase c;
  c.name = std::move(name);
  c.args = callArgs(hostCube());
  c.refused = true;
  c.id = std::move(id);
  c.message = std::move(message);
  return c;
}

// A double matrix of the given shape holding the cube argument's first
// values, repeated.
ArgSpec reshapedArg(const ArgSpec &from, mwSize rows, mwSize cols) {
  // Wraps around in storage order. A 12 x 3 argument has 36 values, so a 12 x 4 one needs 48 and
  // its fourth column repeats the first. The values stay those of the cube, so the shape is what
  // is wrong. `from` must hold at least one value unless the new shape is empty, since the index
  // is taken modulo its size. The result is a fresh double matrix: a different class has to be set
  // after reshaping, not before.
  std::vector<double> values(rows * cols);
  for (std::size_t j = 0; j < values.size(); ++j)
    values[j] = from.values[j % from.values.size()];
  return doubleArg(rows, cols, std::move(values));
}

// The type fields that addKindCases() copies onto an argument; the shape and the values stay as
// they were.
struct Kind {
  const char *name;
  const char *arrayClass;
  bool complex;
  // Separate from `complex`, so that an array flagged complex whose imaginary part is zero is a
  // kind of its own: the flag must cause the refusal, not the values.
  double imaginary;
  bool sparse;
};

// Every kind of argument the gateways refuse.
const Kind kRefusedKinds[] = {
    {"single", "single", false, 0, false},
    {"int32", "int32", false, 0, false},
    {"uint8", "uint8", false, 0, false},
    {"logical", "logical", false, 0, false},
    {"char", "char", false, 0, false},
    {"cell", "cell", false, 0, false},
    {"struct", "struct", false, 0, false},
    {"function handle", "function_handle", false, 0, false},
    {"complex", "double", true, 1, false},
    {"complex zero imaginary", "double", true, 0, false},
    {"sparse", "double", false, 0, true},
};

// The case with argument k of every refused kind in turn.
void addKindCases(std::vector<HostCase> &cases, const HostCase &base,
                  std::size_t k, const char *argument) {
  // The base needs no identifier or message, as both are filled in here.
  for (const Kind &kind : kRefusedKinds) {
    HostCase c = base;
    // The base's name acts as a prefix: an empty one gives "P1 single", while the closure form's
    // base gives "closure F single".
    c.name = base.name + argument + " " + kind.name;
    c.id = "solidprops:inputType";
    c.message = inputTypeMessage(argument);
    ArgSpec &a = c.args[k];
    a.arrayClass = kind.arrayClass;
    a.complex = kind.complex;
    a.imaginary = kind.imaginary;
    a.sparse = kind.sparse;
    cases.push_back(std::move(c));
  }
}

void addClassCases(std::vector<HostCase> &cases) {
  // A call with nothing broken yet; its empty name, identifier and message are replaced in the
  // copies.
  const HostCase base = cubeCase("", "", "");
  for (std::size_t k = 0; k < 5; ++k)
    addKindCases(cases, base, k, kArgumentNames[k]);
  // A refused class is reported before a shape error of an earlier argument.
  HostCase c = cubeCase("class before shape", "solidprops:inputType",
                        inputTypeMessage("T"));
  // P1 alone would give the column message, so an inputType error naming T shows that the classes
  // of all arguments are tested before any shape.
  c.args[0] = reshapedArg(c.args[0], 12, 4);
  c.args[3].arrayClass = "int32";
  cases.push_back(std::move(c));
}

// The shape errors and the count limits of the five-matrix form. D has its own row count, the
// number of vertices, so no case here expects D's 8 rows to match the 12 of the others.
void addShapeCases(std::vector<HostCase> &cases) {
  // Column test first, then size test, comparing the full 64-bit counts.
  const struct {
    const char *name;
    int k;
    mwSize rows, cols;
    // Selects the expected text. Both texts share the identifier MATLAB:matchdims, so the message
    // is what tells which test fired; the 13 x 4 P2 fails both tests and must give the column
    // message.
    bool columns;
  } shapes[] = {
      {"P1 with 4 columns", 0, 12, 4, true},
      {"P2 with 2 columns", 1, 12, 2, true},
      {"P3 with 4 columns", 2, 12, 4, true},
      {"T with 4 columns", 3, 12, 4, true},
      {"D with 2 columns", 4, 8, 2, true},
      {"P2 with 4 columns and 13 rows", 1, 13, 4, true},
      {"empty P1", 0, 0, 0, true},
      {"P2 with 13 rows", 1, 13, 3, false},
      {"P3 with 13 rows", 2, 13, 3, false},
      {"T with 13 rows", 3, 13, 3, false},
      {"P2 with 11 rows", 1, 11, 3, false},
  };
  for (const auto &s : shapes) {
    HostCase c = cubeCase(s.name, "MATLAB:matchdims",
                          s.columns ? columnsMessage() : dimensionsMessage());
    ArgSpec &a = c.args[static_cast<std::size_t>(s.k)];
    // reshapedArg() returns a new matrix before the assignment replaces `a`, so reading from and
    // writing to the same argument is fine.
    a = reshapedArg(a, s.rows, s.cols);
    cases.push_back(std::move(c));
  }
  HostCase all =
      cubeCase("all five with 4 columns", "MATLAB:matchdims", columnsMessage());
  // The row counts are kept, 12 for P1 to T and 8 for D, so the column count is the one thing
  // wrong.
  for (ArgSpec &a : all.args)
    a = reshapedArg(a, a.rows, 4);
  cases.push_back(std::move(all));

  // Counts that no host can hold the data of.
  const mwSize two31 = mwSize{1} << 31, two32 = mwSize{1} << 32;
  // Cut to 32 bits, 2^32 + 3 becomes 3, a valid column count; the case is refused correctly only
  // if the full count is compared.
  HostCase wide = cubeCase("P2 with 2^32 + 3 columns", "MATLAB:matchdims",
                           columnsMessage());
  wide.args[1] = unbackedArg(12, two32 + 3);
  cases.push_back(std::move(wide));
  // Likewise 2^32 + 12 becomes 12, the row count of the other matrices.
  HostCase tall = cubeCase("T with 2^32 + 12 rows", "MATLAB:matchdims",
                           dimensionsMessage());
  tall.args[3] = unbackedArg(two32 + 12, 3);
  cases.push_back(std::move(tall));
  // 2^31 is one more than the largest supported count, and 2^32 + 12 would pass as 12 if narrowed.
  for (mwSize rows : {two31, two32 + 12}) {
    HostCase c =
        cubeCase(std::to_string(rows) + " triangles",
                 "solidprops:tooManyTriangles", tooManyTrianglesMessage(rows));
    // P1, P2, P3 and T get the same row count, so the size comparison passes and the triangle
    // limit is what refuses the call.
    for (std::size_t k = 0; k < 4; ++k)
      c.args[k] = unbackedArg(rows, 3);
    cases.push_back(std::move(c));
  }
  // 71582789 is the first count above the vertex limit; 2^32 + 8 would look like the cube's 8
  // vertices after narrowing.
  for (mwSize rows : {mwSize{71582789}, two32 + 8}) {
    HostCase c =
        cubeCase(std::to_string(rows) + " vertices",
                 "solidprops:tooManyVertices", tooManyVerticesMessage(rows));
    c.args[4] = unbackedArg(rows, 3);
    cases.push_back(std::move(c));
  }
}

// Invalid entries of T, one per case, except the last case, which has two to fix the order of
// reporting.
void addVertexNumberCases(std::vector<HostCase> &cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char *name;
    int row, corner; // 0-based
    double t;
    // The number as the message must print it, written out by hand so that the formatting is
    // tested too: "0.1" without trailing digits, "-0" with its sign, 2^32 + 1 in full.
    const char *shown;
  } bad[] = {
      {"zero", 0, 0, 0.0, "0"},
      {"above V", 11, 2, 9.0, "9"},
      {"fraction", 4, 1, 2.5, "2.5"},
      {"NaN", 6, 0, std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"Inf", 2, 2, inf, "Inf"},
      {"-Inf", 3, 1, -inf, "-Inf"},
      {"minus zero", 9, 0, -0.0, "-0"},
      {"huge", 1, 1, 1e300, "1e+300"},
      {"2^32 + 1", 7, 2, 4294967297.0, "4294967297"},
      {"tenth", 8, 1, 0.1, "0.1"},
  };
  for (const auto &b : bad) {
    // The table counts from 0 and the message from 1, so row 11, corner 2 is reported as T(12,3).
    // The 8 is the cube's vertex count.
    HostCase c =
        cubeCase(std::string("T ") + b.name, "solidprops:vertexNumber",
                 vertexNumberMessage(b.row + 1, b.corner + 1, b.shown, 8));
    // Column-major index into the 12 x 3 matrix: row 11, corner 2 is 11 + 12 * 2 = 35, the last
    // element.
    c.args[3].values[static_cast<std::size_t>(b.row + 12 * b.corner)] = b.t;
    cases.push_back(std::move(c));
  }
  HostCase none = cubeCase("T with no vertices", "solidprops:vertexNumber",
                           noVertexMessage(1, 1, "1"));
  // 0 x 3 keeps the three columns, so the call passes the column test and fails at the first
  // vertex number, which the expected message takes to be 1.
  none.args[4] = doubleArg(0, 3, {});
  cases.push_back(std::move(none));
  // The first invalid number in row order, then corner order, is reported.
  HostCase first =
      cubeCase("T first invalid in row order", "solidprops:vertexNumber",
               vertexNumberMessage(5, 3, "30", 8));
  // In storage order T(6,1) at index 5 comes before T(5,3) at index 28, so a scan down the columns
  // would report 20 instead of 30.
  first.args[3].values[5] = 20;          // T(6,1)
  first.args[3].values[4 + 2 * 12] = 30; // T(5,3)
  cases.push_back(std::move(first));
}

// ---------------------------------------------------------------------------
// solidpropsMeshMex.

const char *const kMeshArgumentNames[6] = {
    "V", "F", "D", "O", "checkClosure", "summation"};
// The closure form has its own argument order: F comes first here but second in the mesh form.
const char *const kClosureArgumentNames[3] = {"F", "nv", "quick"};

// The cube's faces or vertices as a column-major n x 3 array, n being 12 or 8. Entry (i, a) lies
// at i + a n, so the y of the second vertex is at 1 + 8 = 9. Vertex numbers become doubles, the
// class the gateway requires.
std::vector<double> cubeColumns(bool faces) {
  const Mesh m = makeCube();
  std::vector<double> out;
  const std::size_t n = faces ? m.faces.size() : m.verts.size();
  out.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < 3; ++a)
      out[i + a * n] = faces ? m.faces[i][a] : m.verts[i][a];
  return out;
}

// The cube as V, F, D (patternDirections) and O = [], with argument k
// replaced by the caller.
HostCase meshCase(std::string name, std::string id, std::string message) {
  // The argument positions are relied on by the callers: 0 is V, 1 is F, 2 is D and 3 is O. D is
  // the fifth argument of the five-matrix cube call, hence index 4.
  HostCase c;
  c.name = std::move(name);
  c.args = {doubleArg(8, 3, cubeColumns(false)),
            doubleArg(12, 3, cubeColumns(true)), callArgs(hostCube())[4],
            doubleArg(0, 0, {})};
  c.refused = true;
  c.id = std::move(id);
  c.message = std::move(message);
  return c;
}

// The same with checkClosure = 1, the form solidpropsMesh calls.
HostCase checkedMeshCase(std::string name, std::string id,
                         std::string message) {
  // Goes through meshCase(), so positions 0 to 3 are unchanged and checkClosure is at index 4.
  HostCase c = meshCase("checked " + name, std::move(id), std::move(message));
  c.args.push_back(doubleArg(1, 1, {1.0}));
  return c;
}

// The same with summation = 1 (sequential) too.
HostCase summedMeshCase(std::string name, std::string id, std::string message) {
  // The prefixes nest: a case named "x" ends up as "checked summed x". The flag for summation is
  // at index 5.
  HostCase c =
      checkedMeshCase("summed " + name, std::move(id), std::move(message));
  c.args.push_back(doubleArg(1, 1, {1.0}));
  return c;
}

// report = solidpropsMeshMex(F, nv) on the cube's faces, or with quick.
HostCase closureCase(std::string name, std::string id, std::string message,
                     bool quick = false) {
  // The mesh case supplies F, and its other arguments are dropped. The new list is built in full
  // before it is assigned, so c.args[1] is still F when it is read.
  HostCase c = meshCase("closure " + name, std::move(id), std::move(message));
  c.args = {c.args[1], doubleArg(1, 1, {8.0})};
  if (quick)
    c.args.push_back(doubleArg(1, 1, {1.0}));
  // One result, the report. hessianRefusedCases() also uses this value to leave the closure form
  // out.
  c.maxResults = 1;
  return c;
}

// Wrong numbers of inputs and outputs, then wrong classes, for the three ways of calling the mesh
// gateway.
void addMeshCountAndClassCases(std::vector<HostCase> &cases) {
  // Two or three inputs select the closure form and four to six the mesh form, so 0, 1 and 7 are
  // just outside those ranges. resize() cuts the list for 0 and 1 and appends three scalars for 7.
  for (std::size_t count : {0, 1, 7}) {
    HostCase c =
        meshCase(std::to_string(count) + (count == 1 ? " input" : " inputs"),
                 "solidprops:inputCount", meshInputCountMessage());
    c.args.resize(count, doubleArg(1, 1, {1.0}));
    cases.push_back(std::move(c));
  }
  HostCase outputs = meshCase("four outputs", "solidprops:outputCount",
                              meshOutputCountMessage());
  outputs.nout = 4;
  cases.push_back(std::move(outputs));
  // checkClosure adds the report as a fourth result, so five is the first count refused here,
  // against four without it.
  HostCase checkedOutputs =
      checkedMeshCase("five outputs", "solidprops:outputCount",
                      checkedMeshOutputCountMessage());
  checkedOutputs.nout = 5;
  cases.push_back(std::move(checkedOutputs));
  for (bool quick : {false, true}) {
    HostCase two = closureCase(quick ? "two outputs, quick" : "two outputs",
                               "solidprops:outputCount",
                               closureOutputCountMessage(), quick);
    two.nout = 2;
    cases.push_back(std::move(two));
  }

  // O gets three elements, so its kind cases test a well-shaped origin of the wrong class and not
  // an empty matrix.
  HostCase base = meshCase("", "", "");
  base.args[3] = doubleArg(1, 3, {0.5, 0.5, 0.5});
  for (std::size_t k = 0; k < 4; ++k)
    addKindCases(cases, base, k, kMeshArgumentNames[k]);
  // V, F, D and O are already covered by the shorter form, so the longer forms add kind cases just
  // for their extra flag.
  HostCase checkedBase = checkedMeshCase("", "", "");
  checkedBase.args[3] = base.args[3];
  addKindCases(cases, checkedBase, 4, kMeshArgumentNames[4]);
  HostCase summedBase = summedMeshCase("", "", "");
  summedBase.args[3] = base.args[3];
  addKindCases(cases, summedBase, 5, kMeshArgumentNames[5]);
  // Built with quick, so that all three arguments exist for the loop to break.
  const HostCase closure = closureCase("", "", "", true);
  for (std::size_t k = 0; k < 3; ++k)
    addKindCases(cases, closure, k, kClosureArgumentNames[k]);
  // The class of O is tested before the shape of V.
  HostCase c = meshCase("class before shape", "solidprops:inputType",
                        inputTypeMessage("O"));
  // A V with 4 columns would give the meshVertices error if shapes were tested first; the expected
  // error names O, the last of the four arguments.
  c.args[0] = reshapedArg(c.args[0], 8, 4);
  c.args[3] = doubleArg(1, 3, {1, 2, 3});
  c.args[3].arrayClass = "int32";
  cases.push_back(std::move(c));
}

// Shape errors of V, F, D and O, the order in which they are reported, and the count limits of the
// mesh form.
void addMeshShapeCases(std::vector<HostCase> &cases) {
  const mwSize two31 = mwSize{1} << 31, two32 = mwSize{1} << 32;
  const struct {
    const char *name;
    std::size_t k;
    mwSize rows, cols;
    const char *id;
    // These messages quote the shape received, so each row carries its own text. For D the first
    // number is the row count required, 8, and the other two are the shape given.
    std::string message;
  } shapes[] = {
      {"V with 2 columns", 0, 8, 2, "solidprops:meshVertices",
       meshVerticesMessage(8, 2)},
      {"V with 4 columns", 0, 8, 4, "solidprops:meshVertices",
       meshVerticesMessage(8, 4)},
      {"V empty", 0, 0, 0, "solidprops:meshVertices",
       meshVerticesMessage(0, 0)},
      {"F with 4 columns", 1, 12, 4, "solidprops:meshFaces",
       meshFacesMessage(12, 4)},
      {"F with 2 columns", 1, 12, 2, "solidprops:meshFaces",
       meshFacesMessage(12, 2)},
      {"F empty", 1, 0, 0, "solidprops:meshFaces", meshFacesMessage(0, 0)},
      {"D with 7 rows", 2, 7, 3, "solidprops:meshDirections",
       meshDirectionsMessage(8, 7, 3)},
      {"D with 9 rows", 2, 9, 3, "solidprops:meshDirections",
       meshDirectionsMessage(8, 9, 3)},
      {"D with 2 columns", 2, 8, 2, "solidprops:meshDirections",
       meshDirectionsMessage(8, 8, 2)},
      {"D with no rows", 2, 0, 3, "solidprops:meshDirections",
       meshDirectionsMessage(8, 0, 3)},
      {"O of 2 elements", 3, 1, 2, "solidprops:meshOrigin",
       meshOriginMessage()},
      {"O of 4 elements", 3, 1, 4, "solidprops:meshOrigin",
       meshOriginMessage()},
      {"O 2 x 2", 3, 2, 2, "solidprops:meshOrigin", meshOriginMessage()},
      {"O 0 x 3", 3, 0, 3, "solidprops:meshOrigin", meshOriginMessage()},
  };
  // meshCase() leaves O empty, which reshapedArg() can't repeat values from. These three stand in
  // for it, so the 1 x 4 and 2 x 2 origins hold 1, 2, 3, 1: finite values in a wrong shape.
  const ArgSpec origin = doubleArg(1, 3, {1, 2, 3});
  for (const auto &s : shapes) {
    HostCase c = meshCase(s.name, s.id, s.message);
    ArgSpec &a = c.args[s.k];
    a = reshapedArg(a.values.empty() ? origin : a, s.rows, s.cols);
    cases.push_back(std::move(c));
  }
  // The first wrong shape in the order V, F, D, O is reported.
  HostCase order = meshCase("F and O wrong", "solidprops:meshFaces",
                            meshFacesMessage(12, 4));
  // Both F and O have a wrong shape, and F's error must win.
  order.args[1] = reshapedArg(order.args[1], 12, 4);
  order.args[3] = doubleArg(1, 2, {1, 2});
  cases.push_back(std::move(order));

  // Counts that no host can hold the data of; D = [], so V alone decides.
  HostCase wide = meshCase("F with 2^32 + 3 columns", "solidprops:meshFaces",
                           meshFacesMessage(12, two32 + 3));
  // Narrowed to 32 bits the column count would be 3 and the call would be accepted.
  wide.args[1] = unbackedArg(12, two32 + 3);
  cases.push_back(std::move(wide));
  // The same two counts as for the triangles of the five-matrix form, but the message speaks of F
  // alone.
  for (mwSize rows : {two31, two32 + 12}) {
    HostCase c =
        meshCase(std::to_string(rows) + " faces", "solidprops:tooManyTriangles",
                 faceCountMessage(rows));
    c.args[1] = unbackedArg(rows, 3);
    cases.push_back(std::move(c));
  }
  for (mwSize rows : {mwSize{71582789}, two32 + 8}) {
    HostCase c =
        meshCase(std::to_string(rows) + " vertices",
                 "solidprops:tooManyVertices", meshVertexCountMessage(rows));
    // With the 8-row D left in place the call would also have a directions error, hence the empty
    // D.
    c.args[0] = unbackedArg(rows, 3);
    c.args[2] = doubleArg(0, 0, {});
    cases.push_back(std::move(c));
  }
  // The face count is tested before the vertex count.
  HostCase both =
      meshCase("too many faces and vertices", "solidprops:tooManyTriangles",
               faceCountMessage(two31));
  // Both counts are over their limits. 2^32 vertices would narrow to 0, and 2^31 faces is the
  // first count refused.
  both.args[0] = unbackedArg(two32, 3);
  both.args[1] = unbackedArg(two31, 3);
  both.args[2] = doubleArg(0, 0, {});
  cases.push_back(std::move(both));
}

// Vertices with NaN or Inf: how the message lists them, and that they are reported before bad face
// numbers.
void addNonFiniteVertexCases(std::vector<HostCase> &cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *name;
    std::vector<int> rows; // 1-based, each given a non-finite coordinate
    // Has to equal the size of rows, since it is the total the message states.
    int count;
  } bad[] = {
      {"one", {3}, 1},
      {"three", {2, 5, 7}, 3},
      {"five", {1, 2, 4, 6, 8}, 5},
      {"seven", {1, 2, 3, 4, 5, 6, 7}, 7},
      {"all eight", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
  };
  const double values[3] = {nan, inf, -inf};
  for (const auto &b : bad) {
    // The message lists at most the first five rows. Five bad rows are listed in full, while seven
    // are listed as 1 to 5 followed by the total.
    const std::vector<int> shown(b.rows.begin(),
                                 b.rows.begin() + (b.count < 5 ? b.count : 5));
    HostCase c = meshCase(std::string(b.name) + " non-finite vertex",
                          "solidprops:nonFiniteVertex",
                          nonFiniteVertexMessage(shown, b.count));
    // Spreads the values over the columns: the case "three" puts NaN in x of row 2 (index 1), Inf
    // in y of row 5 (index 12) and -Inf in z of row 7 (index 22), so all three values and all
    // three columns are tested.
    for (std::size_t j = 0; j < b.rows.size(); ++j)
      c.args[0].values[static_cast<std::size_t>(b.rows[j] - 1) + 8 * (j % 3)] =
          values[j % 3];
    cases.push_back(std::move(c));
  }
  // A row that no face uses is refused too, and before any bad face number.
  HostCase unused =
      meshCase("unused non-finite vertex", "solidprops:nonFiniteVertex",
               nonFiniteVertexMessage({9}, 1));
  // The ninth row is one no face names, as the cube's faces use 1 to 8. Index 8 + 9 * 2 = 26 is
  // its z, the last element.
  unused.args[0] = reshapedArg(unused.args[0], 9, 3);
  unused.args[0].values[8 + 9 * 2] = nan;
  // A face index of 0 would be an error by itself, so the expected message shows that V's values
  // are tested first. D is emptied below because 8 directions would not fit 9 vertices.
  unused.args[1].values[0] = 0.0;
  unused.args[2] = doubleArg(0, 0, {});
  cases.push_back(std::move(unused));
}

// Invalid entries of F in the mesh, checked and closure forms, then the place of the origin's
// value test after them.
void addFaceIndexCases(std::vector<HostCase> &cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char *name;
    int face, corner; // 0-based
    double t;
    // The expected print of the value. 2^53 must appear with all its digits, and 2^32 + 1 would
    // become the valid number 1 if it were cut to 32 bits.
    const char *shown;
  } bad[] = {
      {"zero", 0, 0, 0.0, "0"},
      {"minus zero", 9, 0, -0.0, "-0"},
      {"fraction", 4, 1, 2.5, "2.5"},
      {"half above a whole number", 2, 2, 123456.5, "123456.5"},
      {"NaN", 6, 0, std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"Inf", 2, 2, inf, "Inf"},
      {"-Inf", 3, 1, -inf, "-Inf"},
      {"above nv", 11, 2, 9.0, "9"},
      {"negative", 1, 1, -1.0, "-1"},
      {"2^53", 7, 2, 9007199254740992.0, "9007199254740992"},
      {"2^32 + 1", 8, 1, 4294967297.0, "4294967297"},
  };
  // The same bad entry goes through three forms, which must give the same message. F is argument 1
  // in the mesh forms and argument 0 in the closure form.
  for (const auto &b : bad) {
    const std::size_t at = static_cast<std::size_t>(b.face + 12 * b.corner);
    HostCase c =
        meshCase(std::string("F ") + b.name, "solidprops:faceIndex",
                 faceIndexMessage(b.face + 1, b.corner + 1, b.shown, 8));
    c.args[1].values[at] = b.t;
    // Copied, not moved, because c.message is still read for the two cases that follow.
    cases.push_back(c);
    HostCase checked = checkedMeshCase(std::string("F ") + b.name,
                                       "solidprops:faceIndex", c.message);
    checked.args[1].values[at] = b.t;
    cases.push_back(std::move(checked));
    HostCase closure = closureCase(std::string("F ") + b.name,
                                   "solidprops:faceIndex", c.message);
    closure.args[0].values[at] = b.t;
    cases.push_back(std::move(closure));
  }
  HostCase first =
      meshCase("F first invalid in row order", "solidprops:faceIndex",
               faceIndexMessage(5, 3, "30", 8));
  // As for T, storage order would find 20 first; row order must report the 30 in face 5.
  first.args[1].values[5] = 20;          // F(6,1)
  first.args[1].values[4 + 2 * 12] = 30; // F(5,3)
  cases.push_back(std::move(first));

  HostCase none = meshCase("faces with no vertices", "solidprops:faceIndex",
                           faceIndexMessage(1, 1, "1", 0));
  // 0 x 3 has the right column count and passes the shape test, unlike the 0 x 0 V refused as
  // meshVertices. F(1,1) is set to 1 so that the number in the message is known.
  none.args[0] = doubleArg(0, 3, {});
  none.args[2] = doubleArg(0, 0, {});
  none.args[1].values[0] = 1.0;
  // Built before `none` is moved into the list, because it takes its message from there.
  HostCase noneClosure = closureCase("faces with no vertices",
                                     "solidprops:faceIndex", none.message);
  cases.push_back(std::move(none));
  noneClosure.args[0].values[0] = 1.0;
  // nv = 0 plays the part of the empty V, and the text is the same although this form has no V.
  noneClosure.args[1] = doubleArg(1, 1, {0.0});
  cases.push_back(std::move(noneClosure));

  // O is tested for finite values after the faces.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> origins[] = {
      {nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
  // Bound by reference: the address of o gives its position in the array, which numbers the names
  // from 1, as in "O not finite at 2".
  for (const std::vector<double> &o : origins) {
    HostCase c =
        meshCase("O not finite", "solidprops:meshOrigin", meshOriginMessage());
    c.name += " at " + std::to_string(&o - origins + 1);
    c.args[3] = doubleArg(1, 3, o);
    cases.push_back(std::move(c));
  }
  // Both F and O are invalid and F must be reported. The origin is a 3 x 1 column here, so the
  // case also fails if that shape is refused, as shapes are tested before values.
  HostCase later = meshCase("O not finite, F invalid", "solidprops:faceIndex",
                            faceIndexMessage(1, 1, "0", 8));
  later.args[1].values[0] = 0.0;
  later.args[3] = doubleArg(3, 1, {nan, 0, 0});
  cases.push_back(std::move(later));
}

// Errors of the closure form's own arguments, nv and quick, with the same flag values tried as
// checkClosure and summation in the mesh form.
void addClosureCases(std::vector<HostCase> &cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  HostCase faces = closureCase("F with 4 columns", "solidprops:meshFaces",
                               meshFacesMessage(12, 4));
  faces.args[0] = reshapedArg(faces.args[0], 12, 4);
  // Pushed as a copy, because the same case is then given a second error and pushed again with the
  // expected message unchanged.
  cases.push_back(faces);
  // F's shape is tested before nv.
  faces.name += ", nv not whole";
  faces.args[1].values[0] = 2.5;
  cases.push_back(std::move(faces));

  // nv must be a single whole number within the vertex limit. The two-element case holds two valid
  // counts, so its shape alone is wrong; 71582789 is one above the limit.
  const struct {
    const char *name;
    ArgSpec nv;
  } counts[] = {
      {"nv fraction", doubleArg(1, 1, {7.5})},
      {"nv negative", doubleArg(1, 1, {-1})},
      {"nv NaN", doubleArg(1, 1, {nan})},
      {"nv Inf", doubleArg(1, 1, {std::numeric_limits<double>::infinity()})},
      {"nv above the vertex limit", doubleArg(1, 1, {71582789})},
      {"nv of two elements", doubleArg(1, 2, {8, 8})},
      {"nv empty", doubleArg(0, 0, {})},
  };
  for (const auto &n : counts) {
    HostCase c = closureCase(n.name, "solidprops:vertexCount",
                             vertexCountMessage(), true);
    c.args[1] = n.nv;
    cases.push_back(std::move(c));
  }
  // -0 is a count, 0: the faces then name no vertex.
  HostCase minusZero = closureCase("nv minus zero", "solidprops:faceIndex",
                                   faceIndexMessage(1, 1, "1", 0), true);
  // A zero of either sign must be accepted as a count. The call then fails at F(1,1), set to 1
  // here, just as it does with nv = 0.
  minusZero.args[0].values[0] = 1.0;
  minusZero.args[1] = doubleArg(1, 1, {-0.0});
  cases.push_back(std::move(minusZero));

  // Shared by three flags: quick at index 2 of the closure form, checkClosure at index 4 and
  // summation at index 5 of the mesh form.
  const struct {
    const char *name;
    ArgSpec quick;
  } flags[] = {
      {"quick 2", doubleArg(1, 1, {2})},
      {"quick 0.5", doubleArg(1, 1, {0.5})},
      {"quick NaN", doubleArg(1, 1, {nan})},
      {"quick of two elements", doubleArg(1, 2, {1, 1})},
      {"quick empty", doubleArg(0, 0, {})},
  };
  for (const auto &f : flags) {
    HostCase c = closureCase(f.name, "solidprops:closureFlag",
                             closureFlagMessage(), true);
    c.args[2] = f.quick;
    cases.push_back(std::move(c));
    // The same values as checkClosure, after every shape test.
    HostCase checked = checkedMeshCase(f.name, "solidprops:closureFlag",
                                       checkClosureFlagMessage());
    checked.args[4] = f.quick;
    cases.push_back(checked);
    checked.name += ", V not finite";
    // A NaN in V would give a nonFiniteVertex error; the flag's error is still expected, so flags
    // are tested before values.
    checked.args[0].values[0] = nan;
    cases.push_back(std::move(checked));
    // And as summation, after checkClosure.
    HostCase summed =
        summedMeshCase(f.name, "solidprops:summation", summationMessage());
    summed.args[5] = f.quick;
    cases.push_back(summed);
    summed.name += ", checkClosure 2";
    // With both flags wrong the expected error changes to that of checkClosure, which is tested
    // first.
    summed.args[4] = doubleArg(1, 1, {2});
    summed.id = "solidprops:closureFlag";
    summed.message = checkClosureFlagMessage();
    cases.push_back(std::move(summed));
  }
  const mwSize two31 = mwSize{1} << 31;
  HostCase tall =
      closureCase(std::to_string(two31) + " faces",
                  "solidprops:tooManyTriangles", faceCountMessage(two31), true);
  // nv and quick stay valid, so the face count alone is over its limit.
  tall.args[0] = unbackedArg(two31, 3);
  cases.push_back(std::move(tall));
}

// The number of logged host calls of one sort; refusalFaults() uses it to see whether data was
// fetched.
int countOf(const std::vector<standin::CallRecord> &log, standin::HostCall c) {
  int n = 0;
  for (const standin::CallRecord &r : log)
    n += r.call == c;
  return n;
}

} // namespace

// This text and those below are compared character by character in refusalFaults(), so a change to
// a gateway's wording has to be made here as well.
std::string inputCountMessage() {
  return "Expected five inputs: solidprops(P1, P2, P3, T, D).";
}

std::string outputCountMessage() {
  return "Expected at most three outputs: "
         "[props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).";
}

std::string inputTypeMessage(const char *argument) {
  return std::string(argument) + " must be a real, full double matrix.";
}

std::string columnsMessage() { return "All matrices must have 3 columns."; }

std::string dimensionsMessage() {
  return "Dimensions of matices do not match.";
}

// Takes 64 bits so that a count such as 2^32 + 12 is printed as 4294967308 and not as 12.
std::string tooManyTrianglesMessage(std::uint64_t rows) {
  return "P1, P2, P3 and T have " + std::to_string(rows) +
         " rows; at most 2147483647 triangles are supported.";
}

// The limit comes from grads: 10 * 3 * 71582788 = 2147483640 is below 2^31 = 2147483648, and one
// more vertex gives 2147483670.
std::string tooManyVerticesMessage(std::uint64_t rows) {
  return "D has " + std::to_string(rows) +
         " rows; at most 71582788 vertices are supported, so that grads "
         "(10 x 3V) has fewer than 2^31 elements.";
}

// row and corner count from 1. The value comes as text because its formatting is part of what is
// tested.
std::string vertexNumberMessage(int row, int corner, const std::string &shown,
                                std::int64_t V) {
  return "T(" + std::to_string(row) + "," + std::to_string(corner) + ") is " +
         shown + "; vertex numbers must be whole numbers from 1 to " +
         std::to_string(V) + ", the row count of D.";
}

// Used in place of vertexNumberMessage() when D has no rows, where a range from 1 to 0 would make
// no sense.
std::string noVertexMessage(int row, int corner, const std::string &shown) {
  return "T(" + std::to_string(row) + "," + std::to_string(corner) + ") is " +
         shown + ", but D has no rows, so there is no vertex for T to name.";
}

std::vector<HostCase> refusedCases() {
  std::vector<HostCase> cases;
  const std::vector<ArgSpec> cube = callArgs(hostCube());
  const struct {
    const char *name;
    std::size_t count;
  } inputCounts[] = {{"no inputs", 0}, {"four inputs", 4}, {"six inputs", 6}};
  // resize() keeps the first arguments or pads the end: four inputs lose D, and six gain a scalar.
  for (const auto &n : inputCounts) {
    HostCase c = cubeCase(n.name, "solidprops:inputCount", inputCountMessage());
    c.args.resize(n.count, doubleArg(1, 1, {1.0}));
    cases.push_back(std::move(c));
  }
  HostCase outputs =
      cubeCase("four outputs", "solidprops:outputCount", outputCountMessage());
  outputs.nout = 4;
  cases.push_back(std::move(outputs));
  addClassCases(cases);
  addShapeCases(cases);
  addVertexNumberCases(cases);
  return cases;
}

std::string meshInputCountMessage() {
  return "Expected solidpropsMeshMex(V, F, D, O), solidpropsMeshMex(V, F, D, "
         "O, checkClosure), solidpropsMeshMex(V, F, D, O, checkClosure, "
         "summation) or solidpropsMeshMex(F, nv, quick).";
}

std::string meshOutputCountMessage() {
  return "Expected at most three outputs: "
         "[props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O).";
}

std::string checkedMeshOutputCountMessage() {
  return "Expected at most four outputs: [props, grads, dirDerivs, report] = "
         "solidpropsMeshMex(V, F, D, O, checkClosure).";
}

std::string closureOutputCountMessage() {
  return "Expected one output: report = solidpropsMeshMex(F, nv).";
}

namespace {
// Rows and columns as the messages quote them, such as "8 x 2".
std::string shape(std::uint64_t rows, std::uint64_t cols) {
  return std::to_string(rows) + " x " + std::to_string(cols);
}
} // namespace

std::string meshVerticesMessage(std::uint64_t rows, std::uint64_t cols) {
  return "V must be a real numeric matrix with 3 columns (x, y, z of each "
         "vertex); it is " +
         shape(rows, cols) + ".";
}

std::string meshFacesMessage(std::uint64_t rows, std::uint64_t cols) {
  return "F must be a real numeric matrix with 3 columns (vertex numbers of "
         "each triangle); it is " +
         shape(rows, cols) + ".";
}

// nv is the row count required; rows and cols are what was given. (8, 7, 3) asks for 8 x 3 and
// reports 7 x 3.
std::string meshDirectionsMessage(std::uint64_t nv, std::uint64_t rows,
                                  std::uint64_t cols) {
  return "D must be a real numeric " + std::to_string(nv) +
         " x 3 matrix (one direction per vertex); it is " + shape(rows, cols) +
         ".";
}

// One text serves both a wrong shape and a value that is not finite, so it quotes neither.
std::string meshOriginMessage() {
  return "The origin must be a finite real point [x y z].";
}

std::string faceCountMessage(std::uint64_t rows) {
  return "F has " + std::to_string(rows) +
         " rows; at most 2147483647 triangles are supported.";
}

std::string meshVertexCountMessage(std::uint64_t rows) {
  return "V has " + std::to_string(rows) +
         " rows; at most 71582788 vertices are supported, so that grads "
         "(10 x 3V) has fewer than 2^31 elements.";
}

// `rows` holds the rows to list and count the number of bad rows, which may be larger: rows 1 to 5
// with count 7 give "1, 2, 3, 4, 5, ... (7 in all)". `rows` must not be empty when count is 1.
std::string nonFiniteVertexMessage(const std::vector<int> &rows, int count) {
  if (count == 1)
    return "Vertex " + std::to_string(rows[0]) + " is not finite: row " +
           std::to_string(rows[0]) + " of V holds Inf or NaN.";
  std::string list;
  for (int row : rows)
    list += (list.empty() ? "" : ", ") + std::to_string(row);
  if (count > static_cast<int>(rows.size()))
    list += ", ... (" + std::to_string(count) + " in all)";
  return "Vertices " + list +
         " are not finite: their rows of V hold Inf or NaN.";
}

// face and corner count from 1. With no vertices the message drops the range, which would
// otherwise run from 1 to 0.
std::string faceIndexMessage(int face, int corner, const std::string &shown,
                             std::int64_t nv) {
  const std::string head = "Face " + std::to_string(face) + ", corner " +
                           std::to_string(corner) + ", refers to vertex " +
                           shown;
  if (nv == 0)
    return head + ", but V has no rows, so there is no vertex for F to name.";
  return head + "; vertex numbers run from 1 to " + std::to_string(nv) +
         " (the rows of V).";
}

std::string vertexCountMessage() {
  return "nv must be one whole number from 0 to 71582788, the vertex count.";
}

std::string closureFlagMessage() { return "quick must be 0 or 1."; }

std::string checkClosureFlagMessage() { return "checkClosure must be 0 or 1."; }

std::string summationMessage() {
  return "summation must be 0 (accurate) or 1 (sequential).";
}

std::vector<HostCase> meshRefusedCases() {
  std::vector<HostCase> cases;
  addMeshCountAndClassCases(cases);
  addMeshShapeCases(cases);
  addNonFiniteVertexCases(cases);
  addFaceIndexCases(cases);
  addClosureCases(cases);
  return cases;
}

std::string hessianInputCountMessage() {
  return "Expected solidpropsHessianMex(V, F, W, O), solidpropsHessianMex(V, "
         "F, W, O, checkClosure) or solidpropsHessianMex(V, F, W, O, "
         "checkClosure, summation).";
}

std::string hessianOutputCountMessage() {
  return "Expected at most two outputs: "
         "[hvp, curv] = solidpropsHessianMex(V, F, W, O).";
}

std::string checkedHessianOutputCountMessage() {
  return "Expected at most three outputs: [hvp, curv, report] = "
         "solidpropsHessianMex(V, F, W, O, checkClosure).";
}

std::string denseOutputCountMessage() {
  return "With W = [] there is one output: H = solidpropsHessianMex(V, F, [], "
         "O).";
}

// nv is expected to be above 2000, and the message compares the memory needed at the limit with
// that needed at nv.
std::string denseHessianSizeMessage(int nv) {
  // 10 (3 nv)^2 doubles of 8 bytes, in GiB to two decimals.
  const auto gib = [](double n) {
    char text[16];
    // 10 * 9 * 8 = 720 bytes times n squared: 2000 vertices give 2.68 GiB and 2500 give 4.19. The
    // arithmetic is in double because 720 * 2000 * 2000 is already above the range of a 32-bit
    // int.
    std::snprintf(text, sizeof text, "%.2f", 720.0 * n * n / 1073741824.0);
    return std::string(text);
  };
  return "V has " + std::to_string(nv) +
         " rows; the dense Hessians (W = []) are given for at most 2000 "
         "vertices: they take 10 (3 nv)^2 doubles, " +
         gib(2000) + " GiB at 2000 and " + gib(nv) +
         " GiB here. Give directions W for Hessian-vector products.";
}

namespace {

// compare() stops at the end of a shorter text, which then simply counts as different.
bool startsWith(const std::string &text, const std::string &head) {
  return text.compare(0, head.size(), head) == 0;
}

// A refused call of the mesh form as solidpropsHessianMex words it: its own
// counts, and W where the mesh form says D.
HostCase asHessianCase(HostCase c) {
  // Works on its own copy, so the mesh list is left as it was. Errors not named below keep their
  // identifier and message, as the two gateways share them.
  c.name = "hessian " + c.name;
  if (c.id == "solidprops:inputCount") {
    c.message = hessianInputCountMessage();
  } else if (c.id == "solidprops:outputCount") {
    // Five or more arguments mean checkClosure was given and the report is one more result.
    const bool checked = c.args.size() >= 5;
    c.message = checked ? checkedHessianOutputCountMessage()
                        : hessianOutputCountMessage();
    // There is one matrix result fewer than in the mesh form, so the first refused count drops
    // from 4 to 3, or from 5 to 4 with the report.
    c.nout -= 1;
  } else if (startsWith(c.message, "D must")) {
    // Matches both the class message and the shape message of D, and replaces just their first
    // letter.
    c.message.replace(0, 1, "W");
  }
  // W = [] asks for the dense form: one result.
  const bool dense = c.args.size() > 2 && c.args[2].rows == 0 &&
                     c.args[2].cols == 0 && !c.args[2].unbacked;
  // Decides which result counts are run later. The size test above comes first because the cases
  // with 0 and 1 inputs have no third argument.
  c.maxResults = dense ? 1 : 2;
  return c;
}

} // namespace

std::vector<HostCase> hessianRefusedCases() {
  std::vector<HostCase> cases;
  // The filter on three results drops the closure form, which the Hessian gateway doesn't offer.
  for (const HostCase &c : meshRefusedCases())
    if (c.maxResults == 3)
      cases.push_back(asHessianCase(c));
  // A call with nothing broken, W being the cube's directions, from which the cases below start.
  const HostCase base = asHessianCase(meshCase("", "", ""));
  HostCase dense = base;
  dense.args[2] = doubleArg(0, 0, {});
  dense.maxResults = 1;
  // Asks for 2 results without checkClosure and for 3 with it; both are too many for the dense
  // form.
  for (int withReport : {0, 1}) {
    HostCase c = dense;
    c.name = withReport ? "hessian checked dense, two results"
                        : "hessian dense, two results";
    c.id = "solidprops:denseOutputCount";
    c.message = denseOutputCountMessage();
    c.nout = 2 + withReport;
    if (withReport)
      c.args.push_back(doubleArg(1, 1, {1.0}));
    cases.push_back(std::move(c));
  }
  // The size is checked before the values: the extra vertices are finite,
  // but F names none of them, and a NaN row would not be reached.
  for (int nv : {2001, 2500}) {
    // 2001 is the first count above the limit of 2000.
    HostCase c = dense;
    c.name = "hessian dense, " + std::to_string(nv) + " vertices";
    c.id = "solidprops:denseHessianSize";
    c.message = denseHessianSizeMessage(nv);
    std::vector<double> V(3 * static_cast<std::size_t>(nv), 0.5);
    // Index nv - 1 is the x of the last row. If values were tested first, this would give a
    // nonFiniteVertex error instead of the size error.
    V[static_cast<std::size_t>(nv) - 1] = std::nan("");
    c.args[0] = doubleArg(static_cast<mwSize>(nv), 3, std::move(V));
    cases.push_back(std::move(c));
  }
  // W of no rows for vertices is not W = [].
  HostCase noRows = base;
  // Starts from `base`, not `dense`, so maxResults stays 2. Just 0 x 0 asks for the dense form; 0
  // x 3 is a W with 8 rows too few.
  noRows.name = "hessian W 0 x 3";
  noRows.args[2] = doubleArg(0, 3, {});
  noRows.id = "solidprops:meshDirections";
  noRows.message =
      "W must be a real numeric 8 x 3 matrix (one direction per vertex); it "
      "is 0 x 3.";
  cases.push_back(std::move(noRows));
  // The dense form runs the mesh checks after its own.
  HostCase face = dense;
  face.name = "hessian dense, face index 9";
  // Index 5 is row 6 of the first column. The cube's 8 vertices are within the dense limit, so the
  // call gets as far as the face test.
  face.args[1].values[5] = 9.0;
  face.id = "solidprops:faceIndex";
  face.message = faceIndexMessage(6, 1, "9", 8);
  cases.push_back(std::move(face));
  return cases;
}

std::vector<int> resultCountsToRun(const HostCase &c) {
  // A case about the number of results is wrong just for its own count; with another nout it might
  // be a valid call.
  if (c.id == "solidprops:outputCount" || c.id == "solidprops:denseOutputCount")
    return {c.nout};
  if (c.maxResults == 1)
    return {0, 1};
  if (c.maxResults == 2)
    return {0, 1, 2};
  // The forms with three results are run with none, one and all of them; a count of 0 is a call
  // whose results are not assigned.
  return {0, 1, 3};
}

HostCase withResultCount(HostCase c, int nout) {
  // The count goes into the name too, so that runs of one case can be told apart: "P2 with 13
  // rows, 1 output".
  c.nout = nout;
  c.name += ", " + std::to_string(nout) + (nout == 1 ? " output" : " outputs");
  return c;
}

std::vector<std::string>
refusalFaults(const HostCase &c, const standin::GatewayOutcome &outcome,
              mxArray *const *slots, std::size_t slotCount,
              const mxArray *unwritten,
              const std::vector<const mxArray *> &inputs) {
  using standin::HostCall;
  // An empty list means the call was refused as expected. Faults are collected instead of stopping
  // at the first, so one run shows all that went wrong.
  std::vector<std::string> faults;
  if (!outcome.failed) {
    // Without an error there is nothing to compare, so the remaining tests are skipped.
    faults.push_back("was accepted");
    return faults;
  }
  if (outcome.error.id != c.id)
    faults.push_back("identifier " + outcome.error.id + ", expected " + c.id);
  if (outcome.error.message != c.message)
    faults.push_back("message \"" + outcome.error.message + "\", expected \"" +
                     c.message + "\"");
  // The host's error call must be the last thing logged: a failure raised another way, or a host
  // call made after it, is a fault.
  const std::vector<standin::CallRecord> &log = standin::callLog();
  if (log.empty() || log.back().call != HostCall::ErrMsgIdAndTxt)
    faults.push_back("the error did not come from the host's error call");
  if (!standin::createdArrays().empty())
    faults.push_back("a result was created before the error");
  // The caller fills the slots with the marker `unwritten` before the call; a slot holding any
  // other pointer was written to.
  for (std::size_t s = 0; s < slotCount; ++s)
    if (slots[s] != unwritten)
      faults.push_back("result slot " + std::to_string(s) +
                       " was written before the error");
  // Bounded by both lists, as the inputs passed and the arguments of the case are held separately.
  for (std::size_t k = 0; k < inputs.size() && k < c.args.size(); ++k) {
    const ArgSpec &a = c.args[k];
    // Other classes, complex and sparse arrays are left out of the comparison, and unbacked
    // arguments have no data to compare. Bits are compared because several cases hold NaN, which
    // never equals itself, or -0, which equals 0.
    const bool realDouble = a.arrayClass == "double" && !a.complex && !a.sparse;
    if (realDouble && !a.unbacked && !sameBits(inputs[k]->real, a.values))
      faults.push_back("input " + std::to_string(k + 1) + " was changed");
  }
  // A log of one entry is the error call alone. The dense count error is not included, since W has
  // to be looked at before that form is known.
  if ((c.id == "solidprops:inputCount" || c.id == "solidprops:outputCount") &&
      log.size() != 1)
    faults.push_back("the counts were not tested before any other host call");
  // Fetching the data pointer of an argument before its class is known is a fault even if the
  // right error follows.
  if (c.id == "solidprops:inputType" && countOf(log, HostCall::GetPr) != 0)
    faults.push_back("data was fetched before the class test passed");
  for (const std::string &fault : standin::hostFaults())
    faults.push_back("host fault: " + fault);
  return faults;
}

} // namespace solidprops::support
