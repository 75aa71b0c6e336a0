// solidprops._core: the core's vertex-and-face and corner operations for
// NumPy arrays. Every argument is tested here, in the order the gateways
// test theirs, before any result exists; the core then runs without the GIL.
//
// Layouts. The core reads column-major N x 3 doubles: a Fortran-ordered
// float64 (N, 3) array is exactly that and is read in place; any other
// layout or a float32 or integer array is copied once into a Fortran-ordered
// float64 array. The core writes grads as a column-major 10 x 3V matrix,
// which is the C-ordered array (V, 3, 10); it is returned, without a copy,
// as its transposed view (10, V, 3), so that grads[q] has the shape of the
// vertex list. dirDerivs, column-major 10 x V, is the Fortran-ordered
// (10, V) array.
#include "core/front_end_hooks.h"
#include "core/mass_properties.h"
#include "host/gateway_checks.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

int resultIndex(const py::handle &name) {
  if (py::isinstance<py::str>(name)) {
    const std::string text = name.cast<std::string>();
    for (int k = 0; k < host::kResultCount; ++k)
      if (text == kResultNames[k])
        return k;
  }
  throw py::value_error(
      "results names the results to return, from 'props', 'grads' and "
      "'dirDerivs'; " +
      py::repr(name).cast<std::string>() + " is none of them.");
}

Request parseRequest(const py::object &results) {
  Request request;
  if (py::isinstance<py::str>(results)) {
    request.order.push_back(resultIndex(results));
    request.single = true;
  } else {
    if (!py::isinstance<py::sequence>(results))
      throw py::type_error("results must be a name or a sequence of names "
                           "('props', 'grads', 'dirDerivs'); it is " +
                           py::repr(results).cast<std::string>() + ".");
    for (const py::handle item : py::reinterpret_borrow<py::sequence>(results))
      request.order.push_back(resultIndex(item));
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

std::string describe(const py::array &a) {
  return "a " + py::str(a.dtype()).cast<std::string>() + " array of shape " +
         shapeText(a);
}

py::array asArray(const py::object &value, const char *name,
                  const char *wanted) {
  try {
    return py::module_::import("numpy").attr("asarray")(value);
  } catch (py::error_already_set &) {
    // A ragged nesting of lists, for one: no array to describe.
    throw py::type_error(std::string(name) + " must be " + wanted +
                         "; it is a " +
                         py::str(py::type::handle_of(value).attr("__name__"))
                             .cast<std::string>() +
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

/// The core's 1-based vertex numbers, stored as doubles, of 0-based integer
/// faces (N, 3): one pass from C-ordered int64, the NumPy default. No
/// integer outside 0 to nv - 1 rounds into 1 to nv, nv being below 2^27.
py::array vertexNumbersOf(const py::array &faces) {
  // int64 cannot hold every uint64; those go through NumPy's conversion.
  if (faces.dtype().kind() == 'u' && faces.itemsize() == 8) {
    py::array numbers = columnMajorDoubles(faces);
    double *to = static_cast<double *>(numbers.mutable_data());
    py::gil_scoped_release unlocked;
    for (py::ssize_t k = 0; k < numbers.size(); ++k)
      to[k] += 1.0;
    return numbers;
  }
  using Indices =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
  const Indices indices = Indices::ensure(faces);
  const py::ssize_t N = indices.shape(0);
  py::array_t<double, py::array::f_style> numbers({N, py::ssize_t{3}});
  const std::int64_t *from = indices.data();
  double *to = numbers.mutable_data();
  py::gil_scoped_release unlocked;
  for (py::ssize_t r = 0; r < N; ++r)
    for (py::ssize_t c = 0; c < 3; ++c)
      to[r + c * N] = static_cast<double>(from[3 * r + c]) + 1.0;
  return std::move(numbers);
}

py::object meshMassProperties(const py::object &vertices,
                              const py::object &faces,
                              const py::object &directions,
                              const py::object &origin,
                              const py::object &results,
                              const std::string &summationName) {
  const Request request = parseRequest(results);
  // How the sums over the triangles are added, passed through to the core.
  if (summationName != "accurate" && summationName != "sequential")
    throw py::value_error("summation must be \"accurate\" or \"sequential\"; "
                          "it is \"" +
                          summationName + "\".");
  const Summation summation =
      summationName == "accurate" ? Summation::accurate : Summation::sequential;

  const py::array X = realArgument(vertices, "vertices");
  const py::array F = asArray(faces, "faces", "an integer array");
  if (!isIntegerKind(F))
    throw py::type_error("faces must be an integer array (0-based vertex "
                         "indices); it is " +
                         describe(F) + ".");
  // A default-constructed py::array is an empty array, not a missing one.
  const bool hasD = !directions.is_none(), hasO = !origin.is_none();
  const py::array D = hasD ? realArgument(directions, "directions") : X;
  const py::array O = hasO ? realArgument(origin, "origin") : X;

  requireRows3(X, "vertices", "x, y, z of each vertex");
  requireRows3(F, "faces", "the vertex indices of each triangle's corners");
  if (hasD && (D.ndim() != 2 || D.shape(0) != X.shape(0) || D.shape(1) != 3))
    throw py::value_error(
        "directions must have shape (" + std::to_string(X.shape(0)) +
        ", 3) (one direction per vertex); it is " + describe(D) + ".");
  if (hasO && O.size() != 3)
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

  py::array Xc;
  const ConstVertexList Xv = vertexListOf(X, Xc);
  VertexListScan scan;
  {
    py::gil_scoped_release unlocked;
    scan = scanVertexList(Xv);
  }
  const NonFiniteVertices &nonFinite = scan.nonFinite;
  if (nonFinite.count == 1)
    throw py::value_error("Vertex " + std::to_string(nonFinite.rows[0]) +
                          " is not finite: vertices[" +
                          std::to_string(nonFinite.rows[0]) +
                          "] holds Inf or NaN.");
  if (nonFinite.count > 1)
    throw py::value_error("Vertices " + formatRowList(nonFinite) +
                          " are not finite: their rows of vertices hold Inf "
                          "or NaN.");

  const py::array Fc = vertexNumbersOf(F);
  const ConstColumnMatrix Fv = viewOf(Fc);
  const auto failOnFaces = [&] {
    InvalidVertexNumber bad;
    {
      py::gil_scoped_release unlocked;
      bad = findInvalidVertexNumber(Fv, nv);
    }
    if (!bad.found)
      return;
    const std::string where =
        "faces[" + std::to_string(bad.row) + ", " + std::to_string(bad.corner) +
        "] is " +
        py::str(F[py::make_tuple(bad.row, bad.corner)]).cast<std::string>();
    if (nv == 0)
      throw py::value_error(where + ", but vertices has no rows, so there is "
                                    "no vertex for faces to name.");
    throw py::value_error(where + "; vertex indices run from 0 to " +
                          std::to_string(nv - 1) + " (the rows of vertices).");
  };

  double O3[3] = {scan.centre[0], scan.centre[1], scan.centre[2]};
  if (hasO) {
    const py::array Oc = columnMajorDoubles(py::array(O.attr("reshape")(3)));
    for (int c = 0; c < 3; ++c)
      O3[c] = static_cast<const double *>(Oc.data())[c];
    if (!(std::isfinite(O3[0]) && std::isfinite(O3[1]) &&
          std::isfinite(O3[2]))) {
      failOnFaces();
      throw py::value_error("origin must be a finite real point (x, y, z); "
                            "it is " +
                            py::repr(O).cast<std::string>() + ".");
    }
  }
  // The props alone read F once, checks and box of the used rows included,
  // as the mesh gateway does.
  double onlyProps[kQuantityCount];
  std::vector<std::uint64_t> used(usedRowsWordCount(nv) + 1);
  if (request.depth == 1) {
    FaceListScreen screen;
    {
      py::gil_scoped_release unlocked;
      screen = computeUncheckedMeshMassPropertiesOnly(
          Xv, Fv, hasO, O3, {kQuantityCount, 1, onlyProps}, false, used.data(),
          summation);
    }
    if (!screen.validNumbers)
      failOnFaces();
  } else {
    failOnFaces();
    if (!hasO) {
      py::gil_scoped_release unlocked;
      findMeshReferencePoint(Xv, Fv, O3, used.data());
    }
  }

  // Without directions dirDerivs is the derivative along zero vectors, as
  // in the mesh gateway.
  std::vector<double> zeros;
  if (request.depth == 3 && !hasD)
    zeros.assign(3 * static_cast<std::size_t>(nv), 0.0);
  const py::array Dc = request.depth == 3 && hasD ? columnMajorDoubles(D) : X;
  const ConstColumnMatrix Dv{
      nv, 3, hasD ? static_cast<const double *>(Dc.data()) : zeros.data()};

  return computeResults(
      request, nv,
      [&](int depth, const ColumnMatrix &props, const ColumnMatrix &grads,
          const ColumnMatrix &dirDerivs) {
        if (depth == 1)
          std::memcpy(props.data, onlyProps, sizeof onlyProps);
        else if (depth == 2)
          computeMeshMassPropertiesAndGradients(Xv, Fv, O3, props, grads,
                                                summation);
        else
          computeMeshMassProperties(Xv, Fv, Dv, O3, props, grads, dirDerivs,
                                    summation);
      });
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

  InvalidVertexNumber bad;
  {
    py::gil_scoped_release unlocked;
    bad = findInvalidVertexNumber(view[3], V);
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

} // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled operations of solidprops; use the solidprops "
            "package, which documents them.";
  const py::tuple all = py::make_tuple("props", "grads", "dirDerivs");
  m.def("mass_properties", &meshMassProperties, py::arg("vertices"),
        py::arg("faces"), py::arg("directions") = py::none(),
        py::arg("origin") = py::none(), py::arg("results") = all,
        py::arg("summation") = "accurate");
  m.def("corner_mass_properties", &cornerMassProperties, py::arg("P1"),
        py::arg("P2"), py::arg("P3"), py::arg("T"), py::arg("D"),
        py::arg("results") = all);
  m.def("core_input_address", &coreInputAddress, py::arg("array"),
        py::arg("vertices") = false);
  m.attr("MAX_VERTEX_COUNT") = kMaxVertexCount;
  m.attr("MAX_TRIANGLE_COUNT") = kMaxTriangleCount;
}
