// What the fuzz targets of solidpropsMeshMex and solidpropsHessianMex share:
// a call of the mesh form (V, F, D, O[, checkClosure[, summation]]) or the
// closure check (F, nv[, quick]) decoded from the bytes, and the model of the
// tests that both gateways make of the mesh form (readMeshRequest and the
// mesh's plan), in their order, in each gateway's words.
#ifndef SOLIDPROPS_TESTS_FUZZ_MESH_FORM_MODEL_H
#define SOLIDPROPS_TESTS_FUZZ_MESH_FORM_MODEL_H

#include "core/mass_properties.h"
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/gateway_args.h"
#include "tests/support/refused_calls.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::fuzz {

struct Call {
  int nrhs = 0, nlhs = 0;
  bool closure = false;
  int flags = 0;
  mwSize nv = 0, N = 0;
  std::vector<Arg> args;
};

inline Call decode(ByteReader &in) {
  Call c;
  const int counts = in.byte();
  c.nrhs = kMeshArgumentCounts[counts & 15];
  c.closure = c.nrhs == 2 || c.nrhs == 3;
  c.nlhs = c.closure ? kClosureResultCounts[(counts >> 4) & 7]
                     : kResultCounts[(counts >> 4) & 7];
  c.flags = in.byte();
  c.nv = countFromTag(in.byte());
  c.N = countFromTag(in.byte());

  // The expected shapes: V nv x 3, F N x 3, D nv x 3 or [], O 1 x 3, 3 x 1
  // or []; F N x 3, nv and quick 1 x 1.
  const int origin = (c.flags >> kMeshOriginShift) & 3;
  const mwSize oRows = origin == 1 ? 1 : origin == 2 ? 3 : 0;
  const mwSize oCols = origin == 1 ? 3 : origin == 2 ? 1 : 0;
  const bool noD = (c.flags & kMeshNoDirections) != 0;
  const mwSize shapes[2][5][2] = {
      {{c.nv, 3},
       {c.N, 3},
       {noD ? 0 : c.nv, noD ? mwSize{0} : mwSize{3}},
       {oRows, oCols},
       {1, 1}},
      {{c.N, 3}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}};
  for (int k = 0; k < c.nrhs; ++k) {
    const mwSize *shape = shapes[c.closure ? 1 : 0][k < 5 ? k : 4];
    c.args.push_back(decodeArg(in, shape[0], shape[1]));
  }

  // Values. Face numbers are for the vertex count they are checked against:
  // V's rows, or the closure check's nv tag.
  std::int32_t nv = 0;
  const mwSize countRows = c.closure        ? c.nv
                           : c.args.empty() ? 0
                                            : c.args[0].rows;
  if (countRows <= static_cast<mwSize>(kMaxVertexCount))
    nv = static_cast<std::int32_t>(countRows);
  const bool invalid = (c.flags & kMeshInvalidFaces) != 0;
  const int faces = c.closure ? 0 : 1;
  for (int k = 0; k < c.nrhs; ++k) {
    std::vector<double> &values = c.args[static_cast<std::size_t>(k)].values;
    for (double &v : values) {
      if (k == faces)
        v = in.vertexNumber(nv, invalid);
      else if (c.closure && k == 1 && (c.flags & kMeshRawCount) == 0)
        v = static_cast<double>(c.nv);
      else if ((c.closure ? k == 2 : k == 4 || k == 5) &&
               (c.flags & kMeshRawQuick) == 0)
        v = in.byte() & 1;
      else
        v = in.coordinate();
    }
  }
  return c;
}

inline Expected skip() {
  Expected e;
  e.skip = true;
  return e;
}

inline bool isEmpty(const Arg &a) { return a.rows == 0 && a.cols == 0; }

// Three elements, counted without wrapping.
inline bool holdsThree(const Arg &a) {
  return (a.rows == 1 && a.cols == 3) || (a.rows == 3 && a.cols == 1);
}

inline Expected findBadFace(const Arg &F, std::int32_t nv) {
  return findInvalidNumber(F, nv, "solidprops:faceIndex");
}

// The results a mesh call asks for: with checkClosure the last of two
// outputs or more is the report.
inline int meshResultCount(const Call &c) {
  return c.nrhs >= 5 && c.nlhs >= 2 ? c.nlhs - 1 : c.nlhs;
}

/// How a gateway words the mesh form: the name of D, its result limit and
/// its output-count messages.
struct MeshWords {
  const char *directions;
  int maxResults;
  std::string outputCount, checkedOutputCount;
};

/// The tests of the arguments' counts, classes and shapes of a mesh-form
/// call (its argument count already accepted): accepted, or refused.
inline Expected predictMeshShapes(const Call &c, const MeshWords &words) {
  const char *const names[6] = {
      "V", "F", words.directions, "O", "checkClosure", "summation"};
  const bool checked = c.nrhs >= 5;
  if (meshResultCount(c) > words.maxResults)
    return refuse("solidprops:outputCount",
                  checked ? words.checkedOutputCount : words.outputCount);
  for (int k = 0; k < c.nrhs; ++k)
    if (!c.args[static_cast<std::size_t>(k)].realFullDouble())
      return refuse("solidprops:inputType",
                    support::inputTypeMessage(names[k]));
  const Arg &V = c.args[0], &F = c.args[1], &D = c.args[2], &O = c.args[3];
  if (V.cols != 3)
    return refuse("solidprops:meshVertices",
                  support::meshVerticesMessage(V.rows, V.cols));
  if (F.cols != 3)
    return refuse("solidprops:meshFaces",
                  support::meshFacesMessage(F.rows, F.cols));
  if (!isEmpty(D) && (D.rows != V.rows || D.cols != 3)) {
    std::string message =
        support::meshDirectionsMessage(V.rows, D.rows, D.cols);
    message.replace(0, 1, words.directions);
    return refuse("solidprops:meshDirections", message);
  }
  if (!isEmpty(O) && !holdsThree(O))
    return refuse("solidprops:meshOrigin", support::meshOriginMessage());
  if (F.rows > static_cast<mwSize>(kMaxTriangleCount))
    return refuse("solidprops:tooManyTriangles",
                  support::faceCountMessage(F.rows));
  if (V.rows > static_cast<mwSize>(kMaxVertexCount))
    return refuse("solidprops:tooManyVertices",
                  support::meshVertexCountMessage(V.rows));
  if (checked) {
    const Arg &flag = c.args[4];
    if (flag.rows != 1 || flag.cols != 1 ||
        !(flag.values[0] == 0.0 || flag.values[0] == 1.0))
      return refuse("solidprops:closureFlag",
                    support::checkClosureFlagMessage());
  }
  if (c.nrhs == 6) {
    const Arg &summation = c.args[5];
    if (summation.rows != 1 || summation.cols != 1 ||
        !(summation.values[0] == 0.0 || summation.values[0] == 1.0))
      return refuse("solidprops:summation", support::summationMessage());
  }
  return {};
}

/// The tests of the values of a mesh-form call whose shapes are accepted:
/// finite vertices, face numbers, a finite origin; skipped when the stand-in
/// cannot hold V or F.
inline Expected predictMeshValues(const Call &c) {
  const Arg &V = c.args[0], &F = c.args[1], &O = c.args[3];
  if (!V.backed || !F.backed)
    return skip();
  const std::size_t nv = static_cast<std::size_t>(V.rows);
  std::vector<int> rows;
  int count = 0;
  for (std::size_t v = 0; v < nv; ++v)
    if (!std::isfinite(V.values[v]) || !std::isfinite(V.values[v + nv]) ||
        !std::isfinite(V.values[v + 2 * nv])) {
      if (++count <= 5)
        rows.push_back(static_cast<int>(v) + 1);
    }
  if (count > 0)
    return refuse("solidprops:nonFiniteVertex",
                  support::nonFiniteVertexMessage(rows, count));
  const Expected e = findBadFace(F, static_cast<std::int32_t>(nv));
  if (e.refused)
    return e;
  if (!isEmpty(O))
    for (double x : O.values)
      if (!std::isfinite(x))
        return refuse("solidprops:meshOrigin", support::meshOriginMessage());
  return e;
}

/// A refused call: the error predicted, every invariant of refusalFaults.
inline void checkRefused(const Expected &e,
                         const standin::GatewayOutcome &outcome,
                         const GatewayCall &call) {
  require(outcome.failed, "accepted a call that must be refused with",
          e.id.c_str());
  call.checkRefused(e, outcome,
                    support::faceIndexMessage(e.bad.row + 1, e.bad.corner + 1,
                                              "", e.vertices),
                    "refers to vertex ");
}

} // namespace solidprops::fuzz

#endif // SOLIDPROPS_TESTS_FUZZ_MESH_FORM_MODEL_H
