// solidprops._core: the core's vertex-and-face and corner operations, and
// the second derivatives of the vertex-and-face form, for NumPy arrays. Every
// argument's count, dtype and shape is tested here, in the order the gateways
// test theirs; the mesh form then hands its request to the core's checked mesh
// operation, which tests the values, and words its outcome. The core runs
// without the GIL.
//
// Layouts. The vertex list is read in place when it is an aligned float64
// array in C or Fortran order, the faces when they are an aligned int32 or
// int64 array of any strides; other integer faces are converted once to
// int64. The corner form's arguments, and directions, are column-major
// N x 3 doubles: a Fortran-ordered float64 (N, 3) array is exactly that and
// is read in place; any other layout or dtype is copied once into a
// Fortran-ordered float64 array. The core writes grads as a column-major
// 10 x 3V matrix, which is the C-ordered array (V, 3, 10); it is returned,
// without a copy, as its transposed view (10, V, 3), so that grads[q] has
// the shape of the vertex list. dirDerivs, column-major 10 x V, is the
// Fortran-ordered (10, V) array. hvp, 10 x 3V as grads, is returned as
// grads is; the dense Hessians, 3V x 30V column-major, are the
// Fortran-ordered (3V, 3V, 10) array, returned as its (10, 3V, 3V) view.
#include "core/hessian_operation.h"
#include "core/mass_properties.h"
#include "core/mesh_operation.h"
#include "core/surface_closure.h"
#include "host/gateway_checks.h"
#include "mesh_files/read_mesh.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace solidprops;

namespace {

// ---------------------------------------------------------------------------
// Which results to return.

struct Request {
  std::vector<int> order; // 0 props, 1 grads, 2 dirDerivs, as asked
  bool single = false;    // results was one name: return that array alone
  int depth = 0;          // the core operation needed: 1, 2 or 3 results
};

const char *const kResultNames[host::kResultCount] = {"props", "grads",
                                                      "dirDerivs"};

/// repr(value), cut short: a message need not quote a long name in full.
std::string shortRepr(const py::handle &value) {
  std::string text = py::repr(value).cast<std::string>();
  constexpr std::size_t kShown = 60;
  if (text.size() <= kShown + 3)
    return text;
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end; // not inside a UTF-8 sequence
  return text.substr(0, end) + "...";
}

int resultIndex(const py::handle &name) {
  if (py::isinstance<py::str>(name))
    for (int k = 0; k < host::kResultCount; ++k)
      if (name.equal(py::str(kResultNames[k])))
        return k;
  throw py::value_error(
      "results names the results to return, from 'props', 'grads' and "
      "'dirDerivs'; " +
      shortRepr(name) + " is none of them.");
}

/// Bytes are a sequence of small integers, not a name: b'props' would
/// otherwise be read as the names 112, 114, ...
void refuseBytesResults(const py::object &results) {
  if (py::isinstance<py::bytes>(results) ||
      py::isinstance(results,
                     py::module_::import("builtins").attr("bytearray")))
    throw py::type_error("results must be a name (a str) or a sequence of "
                         "names ('props', 'grads', 'dirDerivs'); it is " +
                         shortRepr(results) + ", bytes, not a str.");
}

Request parseRequest(const py::object &results) {
  Request request;
  refuseBytesResults(results);
  if (py::isinstance<py::str>(results)) {
    request.order.push_back(resultIndex(results));
    request.single = true;
  } else {
    if (!py::isinstance<py::sequence>(results))
      throw py::type_error("results must be a name or a sequence of names "
                           "('props', 'grads', 'dirDerivs'); it is " +
                           shortRepr(results) + ".");
    // Each item is held while it is read: a sequence may make its items as
    // they are asked for (a NumPy array of names does), and a borrowed
    // handle to such an item would point to freed memory.
    const auto names = py::reinterpret_borrow<py::sequence>(results);
    for (std::size_t k = 0, n = py::len(names); k < n; ++k) {
      const py::object name = names[k];
      request.order.push_back(resultIndex(name));
    }
    if (request.order.empty())
      throw py::value_error("results asks for no result; name at least one "
                            "of 'props', 'grads' and 'dirDerivs'.");
  }
  for (const int k : request.order)
    request.depth = k + 1 > request.depth ? k + 1 : request.depth;
  return request;
}

// ---------------------------------------------------------------------------
// Arguments as arrays.

std::string shapeText(const py::array &a) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    text += std::to_string(a.shape(d));
    text += a.ndim() == 1 ? "," : d + 1 < a.ndim() ? ", " : "";
  }
  return text + ")";
}

/// "a" or "an", as the word after it is said: an int64, an object, a
/// uint8 (you-int).
std::string withArticle(const std::string &word) {
  const bool vowel = !word.empty() &&
                     std::string("aeioAEIO").find(word[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + word;
}

std::string describe(const py::array &a) {
  return withArticle(py::str(a.dtype()).cast<std::string>()) +
         " array of shape " + shapeText(a);
}

py::array asArray(const py::object &value, const char *name,
                  const char *wanted) {
  try {
    return py::module_::import("numpy").attr("asarray")(value);
  } catch (py::error_already_set &) {
    // A ragged nesting of lists, for one: no array to describe.
    throw py::type_error(
        std::string(name) + " must be " + wanted + "; it is " +
        withArticle(py::str(py::type::handle_of(value).attr("__name__"))
                        .cast<std::string>()) +
        " that NumPy cannot make an array of.");
  }
}

char kindOf(const py::array &a) { return a.dtype().kind(); }

/// Coordinates and directions: float64 as it is, float16, float32 and
/// integers converted (exactly, for integers below 2^53 in magnitude).
bool isRealKind(const py::array &a) {
  const char kind = kindOf(a);
  return (kind == 'f' && a.itemsize() <= 8) || kind == 'i' || kind == 'u';
}

bool isIntegerKind(const py::array &a) {
  return kindOf(a) == 'i' || kindOf(a) == 'u';
}

const char *const kRealWanted =
    "a real array (float64; float32 and integers are converted)";

py::array realArgument(const py::object &value, const char *name) {
  py::array a = asArray(value, name, kRealWanted);
  if (!isRealKind(a))
    throw py::type_error(std::string(name) + " must be " + kRealWanted +
                         "; it is " + describe(a) + ".");
  return a;
}

void requireRows3(const py::array &a, const char *name, const char *meaning) {
  if (a.ndim() != 2 || a.shape(1) != 3)
    throw py::value_error(std::string(name) + " must have shape (n, 3) (" +
                          meaning + "); it is " + describe(a) + ".");
}

/// Column-major doubles the core can read: the array itself when it is an
/// aligned, Fortran-ordered, native float64 array, else a new one.
py::array columnMajorDoubles(const py::array &a) {
  const bool readable =
      py::isinstance<py::array_t<double, py::array::f_style>>(a) &&
      (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
  if (readable)
    return a;
  return py::module_::import("numpy").attr("array")(
      a, py::arg("dtype") = "float64", py::arg("order") = "F",
      py::arg("copy") = true);
}

/// The vertex list as the core reads it: a Fortran- or C-ordered aligned
/// float64 (V, 3) array in place, anything else as a Fortran-ordered copy,
/// which `kept` holds.
ConstVertexList vertexListOf(const py::array &vertices, py::array &kept) {
  const bool aligned =
      (vertices.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
  const auto rows = static_cast<std::int32_t>(vertices.shape(0));
  kept = vertices;
  if (aligned &&
      py::isinstance<py::array_t<double, py::array::c_style>>(vertices) &&
      !py::isinstance<py::array_t<double, py::array::f_style>>(vertices))
    return rowMajorVertices(rows, static_cast<const double *>(kept.data()));
  kept = columnMajorDoubles(vertices);
  return ConstVertexList(rows, static_cast<const double *>(kept.data()), 1,
                         rows);
}

ConstColumnMatrix viewOf(const py::array &columnMajor) {
  return {static_cast<std::int32_t>(columnMajor.shape(0)),
          static_cast<std::int32_t>(columnMajor.shape(1)),
          static_cast<const double *>(columnMajor.data())};
}

/// A point as Octave takes one: (3,), a row (1, 3) or a column (3, 1).
bool isPointShape(const py::array &a) {
  return (a.ndim() == 1 && a.shape(0) == 3) ||
         (a.ndim() == 2 &&
          host::isPoint(static_cast<host::HostSize>(a.shape(0)),
                        static_cast<host::HostSize>(a.shape(1))));
}

std::uint64_t rowCount(const py::array &a) {
  return static_cast<std::uint64_t>(a.shape(0));
}

// ---------------------------------------------------------------------------
// Results.

struct Results {
  py::array_t<double> props;
  py::array_t<double> gradsBuffer; // C-ordered (V, 3, 10)
  py::array_t<double, py::array::f_style> dirDerivs;

  Results(const Request &request, std::int32_t V)
      : props(kQuantityCount),
        gradsBuffer(request.depth >= 2
                        ? std::vector<py::ssize_t>{V, 3, kQuantityCount}
                        : std::vector<py::ssize_t>{0, 3, kQuantityCount}),
        dirDerivs(request.depth >= 3
                      ? std::vector<py::ssize_t>{kQuantityCount, V}
                      : std::vector<py::ssize_t>{kQuantityCount, 0}) {}

  ColumnMatrix propsView() { return {kQuantityCount, 1, props.mutable_data()}; }
  ColumnMatrix gradsView() {
    return {kQuantityCount, static_cast<std::int32_t>(3 * gradsBuffer.shape(0)),
            gradsBuffer.mutable_data()};
  }
  ColumnMatrix dirDerivsView() {
    return {kQuantityCount, static_cast<std::int32_t>(dirDerivs.shape(1)),
            dirDerivs.mutable_data()};
  }

  py::object collect(const Request &request) const {
    const py::object all[host::kResultCount] = {
        props, gradsBuffer.attr("transpose")(2, 0, 1), dirDerivs};
    if (request.single)
      return all[request.order[0]];
    py::tuple out(request.order.size());
    for (std::size_t j = 0; j < request.order.size(); ++j)
      out[j] = all[request.order[j]];
    return std::move(out);
  }
};
/// Creates the results, runs compute(depth, props, grads, dirDerivs) without
/// the GIL and returns what was asked for.
template <typename Compute>
py::object computeResults(const Request &request, std::int32_t V,
                          Compute compute) {
  Results out(request, V);
  const ColumnMatrix props = out.propsView();
  const ColumnMatrix grads = out.gradsView();
  const ColumnMatrix dirDerivs = out.dirDerivsView();
  {
    py::gil_scoped_release unlocked;
    compute(request.depth, props, grads, dirDerivs);
  }
  return out.collect(request);
}

// ---------------------------------------------------------------------------
// The vertex-and-face form.

std::string formatRowList(const NonFiniteVertices &bad) {
  std::string list;
  const int shown = bad.count < 5 ? bad.count : 5;
  for (int j = 0; j < shown; ++j)
    list += (j == 0 ? "" : ", ") + std::to_string(bad.rows[j]);
  if (bad.count > shown)
    list += ", ... (" + std::to_string(bad.count) + " in all)";
  return list;
}

std::string countMessage(const char *name, std::uint64_t rows,
                         std::int64_t limit, const char *what) {
  return std::string(name) + " has " + std::to_string(rows) +
         " rows; at most " + std::to_string(limit) + " " + what;
}

/// The face list as the core reads it: an aligned, native int32 or int64
/// (N, 3) array in place, at its own strides; any other integer array
/// converted once to a C-ordered int64 one, which `kept` holds. uint64
/// entries beyond int64 wrap round to negative ones, which name no vertex
/// as the entries they stand for name none.
ConstFaceList faceListOf(const py::array &faces, py::array &kept) {
  const auto rows = static_cast<std::int32_t>(faces.shape(0));
  const bool aligned =
      (faces.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
  const auto stepsFit = [](const py::array &a) {
    return a.strides(0) % a.itemsize() == 0 && a.strides(1) % a.itemsize() == 0;
  };
  FaceNumbering numbering = FaceNumbering::zeroBasedInt64;
  kept = faces;
  if (aligned && stepsFit(faces) &&
      py::isinstance<py::array_t<std::int32_t>>(faces))
    numbering = FaceNumbering::zeroBasedInt32;
  else if (!(aligned && stepsFit(faces) &&
             py::isinstance<py::array_t<std::int64_t>>(faces)))
    kept = py::array_t<std::int64_t, py::array::c_style |
                                         py::array::forcecast>::ensure(faces);
  const auto step = [&](int d) { return kept.strides(d) / kept.itemsize(); };
  return {rows, numbering, kept.data(), step(0), step(1)};
}

/// The error for faces[bad.row, bad.corner] of F, which names no vertex of
/// nv; nv is the row count of vertices, or vertex_count where countGiven.
[[noreturn]] void failOnFace(const py::array &F, const InvalidVertexNumber &bad,
                             std::int32_t nv, bool countGiven = false) {
  const std::string where =
      "faces[" + std::to_string(bad.row) + ", " + std::to_string(bad.corner) +
      "] is " +
      py::str(F[py::make_tuple(bad.row, bad.corner)]).cast<std::string>();
  if (nv == 0)
    throw py::value_error(where +
                          (countGiven ? ", but vertex_count is 0"
                                      : ", but vertices has no rows") +
                          ", so there is no vertex for faces to name.");
  throw py::value_error(
      where + "; vertex indices run from 0 to " + std::to_string(nv - 1) +
      (countGiven ? " (vertex_count - 1)." : " (the rows of vertices)."));
}

/// An empty list or tuple has no dtype, and NumPy makes it a float64 array
/// of shape (0,): as a vertex or face list it is no rows, of the dtype the
/// list needs (an explicit empty float64 array keeps its dtype).
py::array noRowsIfEmptySequence(const py::object &value, py::array a,
                                const char *dtype) {
  if (py::isinstance<py::array>(value) || a.size() != 0 || kindOf(a) != 'f' ||
      !(py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)))
    return a;
  const py::object shape =
      a.ndim() == 1 ? py::make_tuple(0, 3) : py::object(a.attr("shape"));
  return py::module_::import("numpy").attr("zeros")(shape,
                                                    py::arg("dtype") = dtype);
}

py::array faceArgument(const py::object &faces) {
  py::array F = noRowsIfEmptySequence(
      faces, asArray(faces, "faces", "an integer array"), "int64");
  if (!isIntegerKind(F))
    throw py::type_error("faces must be an integer array (0-based vertex "
                         "indices); it is " +
                         describe(F) + ".");
  return F;
}

/// checkSurfaceClosure's counts with 0-based faces and vertices: the four
/// counts, then face, from and to of the first boundary edge, over-shared
/// edge and same-wound pair (-1, -1, -1 where there is none), then the
/// first degenerate face (-1 where none). An empty tuple when the scratch
/// memory cannot be had.
py::tuple closureCounts(const ConstFaceList &F, std::int32_t nv) {
  void *scratch = std::malloc(surfaceClosureScratchSize(F.rows, nv));
  if (scratch == nullptr)
    return py::tuple();
  SurfaceClosure c;
  {
    py::gil_scoped_release unlocked;
    c = checkSurfaceClosure(F, nv, scratch);
  }
  std::free(scratch);
  std::int64_t counts[14] = {c.boundaryEdges, c.overSharedEdges,
                             c.sameWoundPairs, c.degenerateFaces};
  const FaceEdge *const first[3] = {
      &c.firstBoundaryEdge, &c.firstOverSharedEdge, &c.firstSameWoundPair};
  for (int k = 0; k < 3; ++k) {
    const bool none = first[k]->face < 0;
    counts[4 + 3 * k] = first[k]->face;
    counts[5 + 3 * k] = none ? -1 : first[k]->from - 1;
    counts[6 + 3 * k] = none ? -1 : first[k]->to - 1;
  }
  counts[13] = c.firstDegenerateFace;
  py::tuple out(14);
  for (std::size_t k = 0; k < 14; ++k)
    out[k] = counts[k];
  return out;
}

/// The error for a plan that refuses the mesh, worded for NumPy: 0-based
/// rows and faces as indexed.
[[noreturn]] void failOnMesh(const MeshPlan &plan, const py::array &F,
                             const py::array &O, std::int32_t nv) {
  const NonFiniteVertices &nonFinite = plan.nonFinite;
  switch (plan.fault) {
  case MeshFault::nonFiniteVertices:
    if (nonFinite.count == 1)
      throw py::value_error("Vertex " + std::to_string(nonFinite.rows[0]) +
                            " is not finite: vertices[" +
                            std::to_string(nonFinite.rows[0]) +
                            "] holds Inf or NaN.");
    throw py::value_error("Vertices " + formatRowList(nonFinite) +
                          " are not finite: their rows of vertices hold Inf "
                          "or NaN.");
  case MeshFault::invalidFace:
    failOnFace(F, plan.invalidFace, nv);
  default:
    throw py::value_error("origin must be a finite real point (x, y, z); "
                          "it is " +
                          py::repr(O).cast<std::string>() + ".");
  }
}

constexpr WantedResults kWanted[host::kResultCount] = {
    WantedResults::props, WantedResults::propsAndGradients, WantedResults::all};

Summation summationOf(const std::string &name) {
  if (name != "accurate" && name != "sequential")
    throw py::value_error("summation must be \"accurate\" or \"sequential\"; "
                          "it is \"" +
                          name + "\".");
  return name == "accurate" ? Summation::accurate : Summation::sequential;
}

/// A mesh request from Python's arguments, with the arrays its views read
/// (copies made for the core, and the given arrays that messages quote).
struct MeshArguments {
  py::array F, O, Xc, Fc, Dc, Oc;
  MeshRequest request;
  std::int32_t nv;
};

/// What a mesh form does with its directions.
enum class DirectionUse { unread, readIfGiven, required };

/// Every dtype, shape and count check of the mesh form, in the gateways'
/// order, and the request; the directions are named `directionsName` in
/// messages.
MeshArguments meshArguments(const py::object &vertices, const py::object &faces,
                            const py::object &directions,
                            const char *directionsName, DirectionUse use,
                            const py::object &origin, bool checkClosure,
                            WantedResults wanted, Summation summation) {
  const py::array X = noRowsIfEmptySequence(
      vertices, realArgument(vertices, "vertices"), "float64");
  const py::array F = faceArgument(faces);
  // A default-constructed py::array is an empty array, not a missing one.
  const bool hasD = !directions.is_none(), hasO = !origin.is_none();
  // Without w the core would take zero vectors, and every result be zero.
  if (!hasD && use == DirectionUse::required)
    throw py::type_error(std::string(directionsName) + " must be " +
                         kRealWanted +
                         " of shape (V, 3), one direction per vertex; it is "
                         "None.");
  const py::array D = hasD ? realArgument(directions, directionsName) : X;
  const py::array O = hasO ? realArgument(origin, "origin") : X;

  requireRows3(X, "vertices", "x, y, z of each vertex");
  requireRows3(F, "faces", "the vertex indices of each triangle's corners");
  if (hasD && (D.ndim() != 2 || D.shape(0) != X.shape(0) || D.shape(1) != 3))
    throw py::value_error(std::string(directionsName) + " must have shape (" +
                          std::to_string(X.shape(0)) +
                          ", 3) (one direction per vertex); it is " +
                          describe(D) + ".");
  if (hasO && !isPointShape(O))
    throw py::value_error(
        "origin must be a finite real point (x, y, z); it is " + describe(O) +
        ".");

  if (!host::fitsTriangleCount(rowCount(F)))
    throw py::value_error(countMessage("faces", rowCount(F), kMaxTriangleCount,
                                       "triangles are supported."));
  if (!host::fitsVertexCount(rowCount(X)))
    throw py::value_error(countMessage(
        "vertices", rowCount(X), kMaxVertexCount,
        "vertices are supported, so that grads (10 x 3V) has fewer than 2^31 "
        "elements."));
  const std::int32_t nv = static_cast<std::int32_t>(X.shape(0));

  py::array Xc, Fc, Dc, Oc;
  // Without directions the core takes zero vectors.
  const bool readD = use != DirectionUse::unread && hasD;
  if (readD)
    Dc = columnMajorDoubles(D);
  MeshRequest request = {
      vertexListOf(X, Xc),
      faceListOf(F, Fc),
      {readD ? nv : 0, 3,
       readD ? static_cast<const double *>(Dc.data()) : nullptr},
      hasO,
      {0.0, 0.0, 0.0},
      checkClosure,
      wanted,
      summation};
  if (hasO) {
    Oc = columnMajorDoubles(py::array(O.attr("reshape")(3)));
    for (int c = 0; c < 3; ++c)
      request.origin[c] = static_cast<const double *>(Oc.data())[c];
  }
  return {F, O, Xc, Fc, Dc, Oc, request, nv};
}

/// Scratch of at least `bytes`, aligned to 8 bytes.
std::vector<std::uint64_t> scratchOf(std::size_t bytes) {
  return std::vector<std::uint64_t>((bytes + sizeof(std::uint64_t) - 1) /
                                    sizeof(std::uint64_t));
}

/// The core's plan of the request, in the scratch; raises its fault, if
/// any. `closure` is then None or, when the quick test fails, the exact
/// counts, formed before the results take their memory, as in the mesh
/// gateway.
MeshPlan planMesh(const MeshArguments &a, void *scratch, py::object &closure) {
  const MeshPlan plan = [&] {
    py::gil_scoped_release unlocked;
    return planMeshMassProperties(a.request, scratch);
  }();
  if (plan.fault != MeshFault::none)
    failOnMesh(plan, a.F, a.O, a.nv);
  closure = !a.request.checkClosure || plan.balancedEdges
                ? py::object(py::none())
                : py::object(closureCounts(a.request.faces, a.nv));
  return plan;
}

py::object meshMassProperties(const py::object &vertices,
                              const py::object &faces,
                              const py::object &directions,
                              const py::object &origin,
                              const py::object &results, bool checkClosure,
                              const std::string &summationName) {
  const Request request = parseRequest(results);
  const Summation summation = summationOf(summationName);
  const MeshArguments a = meshArguments(
      vertices, faces, directions, "directions",
      request.depth == 3 ? DirectionUse::readIfGiven : DirectionUse::unread,
      origin, checkClosure, kWanted[request.depth - 1], summation);
  std::vector<std::uint64_t> scratch = scratchOf(meshScratchSize(a.request));
  py::object closure;
  const MeshPlan plan = planMesh(a, scratch.data(), closure);
  const py::object out = computeResults(
      request, a.nv,
      [&](int, const ColumnMatrix &props, const ColumnMatrix &grads,
          const ColumnMatrix &dirDerivs) {
        computeMeshMassProperties(plan, {props, grads, dirDerivs},
                                  scratch.data());
      });
  return py::make_tuple(out, closure);
}

/// (hvp, curvatures, closure): hvp the core's 10 x 3V matrix, written as
/// grads is (the C-ordered (V, 3, 10) buffer) and returned as the same
/// (10, V, 3) view; curvatures (10,).
py::tuple meshHessianVectorProducts(const py::object &vertices,
                                    const py::object &faces,
                                    const py::object &w,
                                    const py::object &origin, bool checkClosure,
                                    const std::string &summationName) {
  const Summation summation = summationOf(summationName);
  const MeshArguments a =
      meshArguments(vertices, faces, w, "w", DirectionUse::required, origin,
                    checkClosure, WantedResults::all, summation);
  std::vector<std::uint64_t> scratch =
      scratchOf(meshHessianScratchSize(a.request));
  py::object closure;
  const MeshPlan plan = planMesh(a, scratch.data(), closure);
  py::array_t<double> hvp({static_cast<py::ssize_t>(a.nv), py::ssize_t{3},
                           py::ssize_t{kQuantityCount}});
  py::array_t<double> curvatures(kQuantityCount);
  const MeshHessianResults out = {
      {kQuantityCount, 3 * a.nv, hvp.mutable_data()},
      {kQuantityCount, 1, curvatures.mutable_data()}};
  {
    py::gil_scoped_release unlocked;
    computeMeshHessianVectorProducts(plan, out, scratch.data());
  }
  return py::make_tuple(hvp.attr("transpose")(2, 0, 1), curvatures, closure);
}

/// (hessians, closure): the core's 3V x 30V column-major matrix is the
/// Fortran-ordered (3V, 3V, 10) array, returned as its (10, 3V, 3V) view,
/// so that hessians[q][j, k] is entry (j, k) of Hessian q.
py::tuple meshDenseHessians(const py::object &vertices, const py::object &faces,
                            const py::object &origin, bool checkClosure,
                            const std::string &summationName) {
  const Summation summation = summationOf(summationName);
  const MeshArguments a = meshArguments(
      vertices, faces, py::none(), "directions", DirectionUse::unread, origin,
      checkClosure, WantedResults::all, summation);
  if (a.nv > kMaxDenseHessianVertices)
    throw py::value_error(countMessage(
        "vertices", static_cast<std::uint64_t>(a.nv), kMaxDenseHessianVertices,
        "vertices are supported by hessians "
        "(MAX_DENSE_HESSIAN_VERTICES), whose 10 dense (3V, 3V) "
        "Hessians take 720 V^2 bytes; hessian_vector_product "
        "takes a mesh of any size."));
  std::vector<std::uint64_t> scratch =
      scratchOf(meshDenseHessianScratchSize(a.request));
  py::object closure;
  const MeshPlan plan = planMesh(a, scratch.data(), closure);
  const auto n = static_cast<py::ssize_t>(3 * a.nv);
  py::array_t<double, py::array::f_style> dense(
      {n, n, py::ssize_t{kQuantityCount}});
  const ColumnMatrix out = {3 * a.nv, 30 * a.nv, dense.mutable_data()};
  {
    py::gil_scoped_release unlocked;
    computeMeshDenseHessians(plan, out, scratch.data());
  }
  return py::make_tuple(dense.attr("transpose")(2, 0, 1), closure);
}

/// The closure counts of faces on vertexCount vertices (closureCounts),
/// with the checks of the mesh form; MemoryError without the scratch.
py::tuple surfaceClosure(const py::object &faces,
                         const py::object &vertexCount) {
  const py::array F = faceArgument(faces);
  const py::object count =
      py::module_::import("operator").attr("index")(vertexCount);
  if (count < py::int_(0) || count > py::int_(kMaxVertexCount))
    throw py::value_error("vertex_count must be a whole number from 0 to " +
                          std::to_string(kMaxVertexCount) +
                          ", the vertex count; it is " +
                          py::repr(count).cast<std::string>() + ".");
  requireRows3(F, "faces", "the vertex indices of each triangle's corners");
  if (!host::fitsTriangleCount(rowCount(F)))
    throw py::value_error(countMessage("faces", rowCount(F), kMaxTriangleCount,
                                       "triangles are supported."));
  const auto nv = count.cast<std::int32_t>();
  py::array Fc;
  const ConstFaceList list = faceListOf(F, Fc);
  InvalidVertexNumber bad;
  {
    py::gil_scoped_release unlocked;
    bad = findInvalidFace(list, nv);
  }
  if (bad.found)
    failOnFace(F, bad, nv, true);
  py::tuple closure = closureCounts(list, nv);
  if (closure.empty()) {
    PyErr_NoMemory();
    throw py::error_already_set();
  }
  return closure;
}

// ---------------------------------------------------------------------------
// The corner form, solidprops(P1, P2, P3, T, D).

py::object cornerMassProperties(const py::object &P1, const py::object &P2,
                                const py::object &P3, const py::object &T,
                                const py::object &D,
                                const py::object &results) {
  const Request request = parseRequest(results);
  const char *const names[host::kArgumentCount] = {"P1", "P2", "P3", "T", "D"};
  const py::object values[host::kArgumentCount] = {P1, P2, P3, T, D};
  py::array in[host::kArgumentCount];
  for (int k = 0; k < host::kArgumentCount; ++k)
    in[k] = realArgument(values[k], names[k]);

  // As the gateway: three columns everywhere, then the rows of P2, P3 and T
  // against P1; the rows of D are free.
  for (int k = 0; k < host::kArgumentCount; ++k)
    if (in[k].ndim() != 2 || in[k].shape(1) != 3)
      throw py::value_error(std::string(host::kColumnCountMessage) + " " +
                            names[k] + " is " + describe(in[k]) + ".");
  for (int k = 1; k <= 3; ++k)
    if (in[k].shape(0) != in[0].shape(0))
      throw py::value_error(
          std::string("P1, P2, P3 and T must have as many rows: P1 is ") +
          describe(in[0]) + ", " + names[k] + " " + describe(in[k]) + ".");

  char message[host::kMessageSize];
  if (!host::fitsTriangleCount(rowCount(in[0]))) {
    host::formatTriangleCountMessage(rowCount(in[0]), message, sizeof message);
    throw py::value_error(message);
  }
  if (!host::fitsVertexCount(rowCount(in[4]))) {
    host::formatVertexCountMessage(rowCount(in[4]), message, sizeof message);
    throw py::value_error(message);
  }
  py::array cols[host::kArgumentCount];
  ConstColumnMatrix view[host::kArgumentCount];
  for (int k = 0; k < host::kArgumentCount; ++k) {
    cols[k] = columnMajorDoubles(in[k]);
    view[k] = viewOf(cols[k]);
  }
  const std::int32_t V = view[4].rows;

  // T as the 1-based face list it is to the core's face check.
  InvalidVertexNumber bad;
  {
    py::gil_scoped_release unlocked;
    bad = findInvalidFace(columnMajorFaces(view[3]), V);
  }
  if (bad.found) {
    host::formatVertexNumberMessage(bad, V, message, sizeof message);
    throw py::value_error(message);
  }

  const ConstColumnMatrix &P1v = view[0], &P2v = view[1], &P3v = view[2];
  return computeResults(
      request, V,
      [&](int depth, const ColumnMatrix &props, const ColumnMatrix &grads,
          const ColumnMatrix &dirDerivs) {
        if (depth == 1)
          computeMassPropertiesOnly(P1v, P2v, P3v, props);
        else if (depth == 2)
          computeMassPropertiesAndGradients(P1v, P2v, P3v, view[3], props,
                                            grads);
        else
          computeMassProperties(P1v, P2v, P3v, view[3], view[4], props, grads,
                                dirDerivs);
      });
}

/// The address of the doubles the core reads for an (n, 3) coordinate
/// argument of the corner form, or for the vertex list: the argument's own
/// data exactly when no copy is made.
std::uintptr_t coreInputAddress(const py::object &value, bool vertices) {
  const py::array a = realArgument(value, "array");
  requireRows3(a, "array", "x, y, z of each row");
  if (!vertices)
    return reinterpret_cast<std::uintptr_t>(columnMajorDoubles(a).data());
  py::array kept;
  return reinterpret_cast<std::uintptr_t>(vertexListOf(a, kept).data);
}

/// The (rows, 3) array of a reader's list: the vector itself, moved into
/// the array's base and freed with it, when it holds little unused room (a
/// welded STL's vertices are reserved for a closed surface's count), else a
/// copy of its values.
template <typename T>
py::array_t<T> listArray(std::vector<T> &values, py::ssize_t rows) {
  const std::vector<py::ssize_t> shape = {rows, 3};
  if (values.capacity() - values.size() > values.size() / 4 || rows == 0) {
    py::array_t<T> copy(shape);
    std::copy(values.begin(), values.end(), copy.mutable_data());
    return copy;
  }
  auto *owned = new std::vector<T>(std::move(values));
  const py::capsule base(
      owned, [](void *p) { delete static_cast<std::vector<T> *>(p); });
  return py::array_t<T>(shape, owned->data(), base);
}

/// (vertices, faces, message) of the file at path: float64 (V, 3) and int32
/// (N, 3) arrays, with an empty message; the message is bytes, as the path
/// in it may not be UTF-8; or (None, None, message) when the
/// reader stopped, which the package raises as MeshFileError.
py::tuple readMesh(const py::bytes &path, double scale) {
  mesh_files::ReadOptions options;
  options.scale = scale;
  mesh_files::MeshFile mesh;
  {
    const std::string name = path;
    py::gil_scoped_release release;
    mesh = mesh_files::readMeshFile(name, options);
  }
  if (!mesh.ok())
    return py::make_tuple(py::none(), py::none(), py::bytes(mesh.message));
  const auto nv = static_cast<py::ssize_t>(mesh.vertexCount());
  const auto N = static_cast<py::ssize_t>(mesh.faceCount());
  return py::make_tuple(listArray(mesh.vertices, nv), listArray(mesh.faces, N),
                        py::bytes());
}

} // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled operations of solidprops; use the solidprops "
            "package, which documents them.";
  const py::tuple all = py::make_tuple("props", "grads", "dirDerivs");
  m.def("mass_properties", &meshMassProperties, py::arg("vertices"),
        py::arg("faces"), py::arg("directions") = py::none(),
        py::arg("origin") = py::none(), py::arg("results") = all,
        py::arg("check_closure") = true, py::arg("summation") = "accurate");
  m.def("hessian_vector_product", &meshHessianVectorProducts,
        py::arg("vertices"), py::arg("faces"), py::arg("w"),
        py::arg("origin") = py::none(), py::arg("check_closure") = true,
        py::arg("summation") = "accurate");
  m.def("hessians", &meshDenseHessians, py::arg("vertices"), py::arg("faces"),
        py::arg("origin") = py::none(), py::arg("check_closure") = true,
        py::arg("summation") = "accurate");
  m.def("surface_closure", &surfaceClosure, py::arg("faces"),
        py::arg("vertex_count"));
  m.def("corner_mass_properties", &cornerMassProperties, py::arg("P1"),
        py::arg("P2"), py::arg("P3"), py::arg("T"), py::arg("D"),
        py::arg("results") = all);
  m.def("read_mesh", &readMesh, py::arg("path"), py::arg("scale"));
  m.def("core_input_address", &coreInputAddress, py::arg("array"),
        py::arg("vertices") = false);
  m.attr("MAX_VERTEX_COUNT") = kMaxVertexCount;
  m.attr("MAX_TRIANGLE_COUNT") = kMaxTriangleCount;
  m.attr("MAX_DENSE_HESSIAN_VERTICES") = kMaxDenseHessianVertices;
}
