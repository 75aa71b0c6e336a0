// The two gateways, solidprops and solidpropsMeshMex, written once over a
// host: the MEX interface (MATLAB, Octave's MEX interface, the stand-in host
// of the tests) or Octave's native interface. Each runs fetch, test, create,
// call the core, return; every error is raised through the host before any
// result exists, so that each error path is visible in one place.
//
// A Host provides, for argument k and result k:
//   int argumentCount() const; int resultCount() const;  // nrhs, nlhs
//   bool isRealFullDouble(int k) const;   // asks about the class only
//   const double *data(int k) const;      // the argument's doubles
//   mwSize rows(int k) const; mwSize cols(int k) const;
//   void createResult(int k, std::int32_t rows, std::int32_t cols);
//   double *resultData(int k);            // contents unspecified
//   [[noreturn]] void fail(const char *id, const char *message);
//   void *allocateScratch(std::size_t bytes);  // null when there is none;
//                                              // the host frees it
//                                              // after the call
// The calls come in the same order for every host: the class tests, the
// data pointers, the sizes, then the results' creation and their pointers.
#ifndef SOLIDPROPS_HOST_GATEWAYS_H
#define SOLIDPROPS_HOST_GATEWAYS_H

#include "core/mass_properties.h"
#include "core/mesh_operation.h"
#include "host/gateway_checks.h"
#include "host/mex_api.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace solidprops::host {

template <class Host>
void require(Host &host, bool ok, const char *id, const char *message) {
  if (!ok)
    host.fail(id, message);
}

/// Creates the first `stored` results, then fetches their data, so that a
/// host's failure to create one leaves no pointer fetched.
template <class Host>
void createResults(Host &host, int stored, std::int32_t V,
                   double *output[kResultCount]) {
  const std::int32_t resultCols[kResultCount] = {1, 3 * V, V};
  for (int k = 0; k < stored; ++k)
    host.createResult(k, kQuantityCount, resultCols[k]);
  for (int k = 0; k < stored; ++k)
    output[k] = host.resultData(k);
}

/// [props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).
template <class Host> void runSolidprops(Host &host) {
  // The counts first: the host has only as many arguments and result slots
  // as they say.
  require(host, acceptsArgumentCount(host.argumentCount()),
          "solidprops:inputCount",
          "Expected five inputs: solidprops(P1, P2, P3, T, D).");
  require(host, acceptsResultCount(host.resultCount()),
          "solidprops:outputCount",
          "Expected at most three outputs: "
          "[props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).");

  // The class of an input decides what its data pointer points to, so it is
  // tested before the first data pointer is fetched. The shape tests keep
  // their place after the fetches: for double inputs they raise exactly the
  // errors they would without this test.
  for (int k = 0; k < kArgumentCount; ++k)
    require(host, host.isRealFullDouble(k), "solidprops:inputType",
            inputTypeMessage(k));

  const double *input[kArgumentCount];
  for (int k = 0; k < kArgumentCount; ++k)
    input[k] = host.data(k);
  InputSizes sizes;
  for (int k = 0; k < kArgumentCount; ++k) {
    sizes.rows[k] = host.rows(k);
    sizes.cols[k] = host.cols(k);
  }

  require(host, haveThreeColumns(sizes), kShapeErrorId, kColumnCountMessage);
  require(host, haveMatchingSizes(sizes), kShapeErrorId, kSizeMismatchMessage);

  // Only counts that fit 32 bits may be cut to their low 32 bits: 2^32 + 12
  // rows would otherwise pass as 12.
  char message[kMessageSize];
  if (!fitsTriangleCount(sizes.rows[0])) {
    formatTriangleCountMessage(sizes.rows[0], message, sizeof message);
    host.fail("solidprops:tooManyTriangles", message);
  }
  if (!fitsVertexCount(sizes.rows[4])) {
    formatVertexCountMessage(sizes.rows[4], message, sizeof message);
    host.fail("solidprops:tooManyVertices", message);
  }
  const std::int32_t N = lowCount(sizes.rows[0]);
  const std::int32_t V = lowCount(sizes.rows[4]);

  const ConstColumnMatrix P1{N, 3, input[0]};
  const ConstColumnMatrix P2{N, 3, input[1]};
  const ConstColumnMatrix P3{N, 3, input[2]};
  const ConstColumnMatrix T{N, 3, input[3]};
  const ConstColumnMatrix D{V, 3, input[4]};

  // The core places gradient terms by these numbers unchecked. They are
  // checked whatever the result count, so an error never depends on it.
  const InvalidVertexNumber bad = findInvalidVertexNumber(T, V);
  if (bad.found) {
    formatVertexNumberMessage(bad, V, message, sizeof message);
    host.fail("solidprops:vertexNumber", message);
  }

  // Only the results asked for are created (always the first: a call with no
  // output still returns ans), and the core skips the work whose results are
  // not returned; the props depend on the raw sums alone.
  const int stored = storedResultCount(host.resultCount());
  double *output[kResultCount] = {nullptr, nullptr, nullptr};
  createResults(host, stored, V, output);
  const ColumnMatrix props{kQuantityCount, 1, output[0]};
  const ColumnMatrix grads{kQuantityCount, 3 * V, output[1]};
  const ColumnMatrix dirDerivs{kQuantityCount, V, output[2]};

  if (stored == 1)
    computeMassPropertiesOnly(P1, P2, P3, props);
  else if (stored == 2)
    computeMassPropertiesAndGradients(P1, P2, P3, T, props, grads);
  else
    computeMassProperties(P1, P2, P3, T, D, props, grads, dirDerivs);
}

/// host.allocateScratch(bytes), or the host's error when it gives none.
template <class Host>
void *scratchOf(Host &host, std::size_t bytes, const char *message) {
  void *scratch = host.allocateScratch(bytes);
  require(host, scratch != nullptr, "solidprops:outOfMemory", message);
  return scratch;
}

/// The closure report of F on nv vertices: empty (0 x 0) where the edges
/// are known to be balanced, otherwise checkSurfaceClosure's counts. Written
/// into report, whose length it returns.
/// With optional, a report whose memory cannot be had is all NaN instead of
/// an error: the mesh form's results do not need it.
template <class Host>
int findClosureReport(Host &host, const ConstFaceList &F, std::int32_t nv,
                      bool balanced, double report[kClosureReportLength],
                      bool optional = false) {
  if (balanced)
    return 0;
  const std::size_t bytes = surfaceClosureScratchSize(F.rows, nv);
  void *scratch = optional ? host.tryAllocateScratch(bytes)
                           : scratchOf(host, bytes,
                                       "Out of memory for the closure check "
                                       "of the faces.");
  if (scratch == nullptr) {
    for (int k = 0; k < kClosureReportLength; ++k)
      report[k] = std::numeric_limits<double>::quiet_NaN();
    return kClosureReportLength;
  }
  closureReport(checkSurfaceClosure(F, nv, scratch), report);
  if (optional)
    host.releaseScratch(scratch);
  return kClosureReportLength;
}

/// Result k: the report of findClosureReport, 1 x length, or 0 x 0.
template <class Host>
void createReport(Host &host, int k, const double *report, int length) {
  host.createResult(k, length == 0 ? 0 : 1, length);
  if (length != 0)
    std::memcpy(host.resultData(k), report,
                static_cast<std::size_t>(length) * sizeof(double));
}

/// A flag argument: one element, 0 or 1, read only once the shape says it
/// is there.
inline bool isZeroOrOne(mwSize rows, mwSize cols, const double *data) {
  return rows == 1 && cols == 1 && (data[0] == 0.0 || data[0] == 1.0);
}

/// The message of a refused mesh: the check that failed, worded.
template <class Host>
[[noreturn]] void failOnMesh(Host &host, const MeshPlan &plan,
                             std::int32_t nv) {
  char message[kMessageSize];
  switch (plan.fault) {
  case MeshFault::nonFiniteVertices:
    formatNonFiniteVertexMessage(plan.nonFinite, message, sizeof message);
    host.fail("solidprops:nonFiniteVertex", message);
  case MeshFault::invalidFace:
    formatFaceIndexMessage(plan.invalidFace, nv, message, sizeof message);
    host.fail("solidprops:faceIndex", message);
  default:
    host.fail("solidprops:meshOrigin",
              "The origin must be a finite real point [x y z].");
  }
}

/// report = solidpropsMeshMex(F, nv) and report = solidpropsMeshMex(F, nv,
/// quick): the closure check of a face list on nv vertices, as one row of
/// kClosureReportLength doubles (closureReport). With quick nonzero, report
/// is empty (0 x 0) when every edge is used as often one way as the other
/// (hasBalancedEdges), which is most of the time and takes one pass.
template <class Host> void runSurfaceClosure(Host &host) {
  const int count = host.argumentCount();
  require(host, host.resultCount() <= 1, "solidprops:outputCount",
          "Expected one output: report = solidpropsMeshMex(F, nv).");
  for (int k = 0; k < count; ++k)
    require(host, host.isRealFullDouble(k), "solidprops:inputType",
            closureInputTypeMessage(k));
  const double *input[kQuickClosureArgumentCount];
  for (int k = 0; k < count; ++k)
    input[k] = host.data(k);
  // The sizes as the mesh form would hold them: F second, nv in place of D,
  // the flag in place of O.
  MeshSizes sizes = {};
  for (int k = 0; k < count; ++k) {
    sizes.rows[k + 1] = host.rows(k);
    sizes.cols[k + 1] = host.cols(k);
  }
  char message[kMessageSize];
  if (sizes.cols[1] != 3) {
    formatMeshShapeMessage(MeshShapeError::faces, sizes, message,
                           sizeof message);
    host.fail("solidprops:meshFaces", message);
  }
  const bool scalar = sizes.rows[2] == 1 && sizes.cols[2] == 1;
  require(host, scalar && isVertexCount(input[1][0]), "solidprops:vertexCount",
          kVertexCountMessage);
  if (!fitsTriangleCount(sizes.rows[1])) {
    formatFaceCountMessage(sizes.rows[1], message, sizeof message);
    host.fail("solidprops:tooManyTriangles", message);
  }
  const auto nv = static_cast<std::int32_t>(input[1][0]);
  const ConstColumnMatrix F{lowCount(sizes.rows[1]), 3, input[0]};
  const bool quick = count == kQuickClosureArgumentCount;
  require(host, !quick || isZeroOrOne(sizes.rows[3], sizes.cols[3], input[2]),
          "solidprops:closureFlag", "quick must be 0 or 1.");
  const InvalidVertexNumber badFace = findInvalidVertexNumber(F, nv);
  if (badFace.found) {
    formatFaceIndexMessage(badFace, nv, message, sizeof message);
    host.fail("solidprops:faceIndex", message);
  }
  double report[kClosureReportLength];
  const int length = findClosureReport(
      host, columnMajorFaces(F), nv,
      quick && input[2][0] == 1.0 && hasBalancedEdges(F), report);
  createReport(host, 0, report, length);
}

/// The words an entry point of the mesh form (V, F, D, O[, checkClosure[,
/// summation]]) raises for its counts and classes, and how many results it
/// gives before the report.
struct MeshForm {
  const char *inputCountMessage;
  const char *outputCountMessage;
  const char *checkedOutputCountMessage;
  int maxResults;
  const char *const *inputTypeMessages; ///< V, F, D, O, checkClosure, summation
  const char *directionsName;           ///< what D's shape message calls it
};

/// solidpropsMeshMex's words.
inline const MeshForm &meshMassPropertiesForm() {
  static const MeshForm form = {
      "Expected solidpropsMeshMex(V, F, D, O), solidpropsMeshMex(V, F, D, "
      "O, checkClosure), solidpropsMeshMex(V, F, D, O, checkClosure, "
      "summation) or solidpropsMeshMex(F, nv, quick).",
      "Expected at most three outputs: "
      "[props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O).",
      "Expected at most four outputs: [props, grads, dirDerivs, report] = "
      "solidpropsMeshMex(V, F, D, O, checkClosure).",
      kResultCount,
      meshInputTypeMessages(),
      "D"};
  return form;
}

/// What readMeshRequest reads of a call: the request (its wanted results
/// from the result count), the slot of the report (-1 for none), and
/// whether D was given (not 0 x 0; with V empty, 0 x 3 is given).
struct MeshCall {
  MeshRequest request;
  int reportSlot;
  bool directionsGiven;
};

/// The argument and result counts, classes and shapes of the mesh form:
/// the request they make.
template <class Host>
MeshCall readMeshRequest(Host &host, const MeshForm &form) {
  const int count = host.argumentCount();
  require(host,
          count == kMeshArgumentCount || count == kCheckedMeshArgumentCount ||
              count == kSummedMeshArgumentCount,
          "solidprops:inputCount", form.inputCountMessage);
  // The report takes the slot after the results, when there is one.
  const bool withReport = count >= kCheckedMeshArgumentCount;
  const bool withSummation = count == kSummedMeshArgumentCount;
  const int reportSlot =
      withReport && host.resultCount() >= 2 ? host.resultCount() - 1 : -1;
  const int resultCount = reportSlot >= 0 ? reportSlot : host.resultCount();
  require(host, resultCount <= form.maxResults, "solidprops:outputCount",
          withReport ? form.checkedOutputCountMessage
                     : form.outputCountMessage);
  for (int k = 0; k < count; ++k)
    require(host, host.isRealFullDouble(k), "solidprops:inputType",
            form.inputTypeMessages[k]);

  const double *input[kSummedMeshArgumentCount];
  MeshSizes sizes = {};
  for (int k = 0; k < count; ++k)
    input[k] = host.data(k);
  for (int k = 0; k < count; ++k) {
    sizes.rows[k] = host.rows(k);
    sizes.cols[k] = host.cols(k);
  }
  char message[kMessageSize];
  const MeshShapeError shape = findMeshShapeError(sizes);
  if (shape != MeshShapeError::none) {
    formatMeshShapeMessage(shape, sizes, message, sizeof message,
                           form.directionsName);
    host.fail(meshShapeErrorId(shape), message);
  }
  if (!fitsTriangleCount(sizes.rows[1])) {
    formatFaceCountMessage(sizes.rows[1], message, sizeof message);
    host.fail("solidprops:tooManyTriangles", message);
  }
  if (!fitsVertexCount(sizes.rows[0])) {
    formatMeshVertexCountMessage(sizes.rows[0], message, sizeof message);
    host.fail("solidprops:tooManyVertices", message);
  }
  require(host,
          !withReport || isZeroOrOne(sizes.rows[4], sizes.cols[4], input[4]),
          "solidprops:closureFlag", "checkClosure must be 0 or 1.");
  require(host,
          !withSummation || isZeroOrOne(sizes.rows[5], sizes.cols[5], input[5]),
          "solidprops:summation",
          "summation must be 0 (accurate) or 1 (sequential).");
  const std::int32_t nv = lowCount(sizes.rows[0]);
  const bool hasOrigin = isPoint(sizes.rows[3], sizes.cols[3]);
  const int stored = storedResultCount(resultCount);
  const MeshRequest request = {
      ConstColumnMatrix{nv, 3, input[0]},
      columnMajorFaces({lowCount(sizes.rows[1]), 3, input[1]}),
      {sizes.rows[2] == 0 ? 0 : nv, 3, input[2]},
      hasOrigin,
      {hasOrigin ? input[3][0] : 0.0, hasOrigin ? input[3][1] : 0.0,
       hasOrigin ? input[3][2] : 0.0},
      withReport && input[4][0] == 1.0,
      stored == 1   ? WantedResults::props
      : stored == 2 ? WantedResults::propsAndGradients
                    : WantedResults::all,
      withSummation && input[5][0] == 1.0 ? Summation::sequential
                                          : Summation::accurate};
  return {request, reportSlot, sizes.rows[2] != 0 || sizes.cols[2] != 0};
}

/// The closure report of a planned request that asked for it (empty when
/// it did not, or when the edges are balanced), written into report; its
/// length.
template <class Host>
int findRequestedClosureReport(Host &host, const MeshPlan &plan,
                               double report[kClosureReportLength]) {
  const MeshRequest &request = plan.request;
  return request.checkClosure
             ? findClosureReport(host, request.faces, request.vertices.rows,
                                 plan.balancedEdges, report, true)
             : 0;
}

/// [props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O), the compiled
/// half of solidpropsMesh, which parses the mesh's forms and the options
/// and calls it once. D = [] means no directions (zeros where dirDerivs is
/// asked for), O = [] the default reference point. With a fifth argument,
/// checkClosure (0 or 1), one more output follows the results: the closure
/// report of solidpropsMeshMex(F, nv) when checkClosure is 1 and an edge is
/// not used as often one way as the other, empty otherwise. A sixth
/// argument, summation, chooses how the sums over the triangles are added:
/// 0 accurate (the default), 1 sequential, the bits of solidprops at the
/// origin. With two or
/// three arguments, the closure check alone (runSurfaceClosure).
template <class Host> void runSolidpropsMesh(Host &host) {
  const int count = host.argumentCount();
  if (count == kClosureArgumentCount || count == kQuickClosureArgumentCount)
    return runSurfaceClosure(host);
  const MeshCall call = readMeshRequest(host, meshMassPropertiesForm());
  const MeshRequest &request = call.request;
  const std::int32_t nv = request.vertices.rows;
  const bool zeroDirections =
      request.wanted == WantedResults::all && request.directions.rows == 0;
  void *scratch = scratchOf(
      host, meshScratchSize(request),
      zeroDirections ? "Out of memory for the zero directions of dirDerivs."
                     : "Out of memory for the reference point of the mesh.");
  const MeshPlan plan = planMeshMassProperties(request, scratch);
  if (plan.fault != MeshFault::none)
    failOnMesh(host, plan, nv);
  double report[kClosureReportLength];
  const int reportLength = findRequestedClosureReport(host, plan, report);

  double *output[kResultCount] = {nullptr, nullptr, nullptr};
  createResults(host, wantedResultCount(request.wanted), nv, output);
  computeMeshMassProperties(plan,
                            {{kQuantityCount, 1, output[0]},
                             {kQuantityCount, 3 * nv, output[1]},
                             {kQuantityCount, nv, output[2]}},
                            scratch);
  if (call.reportSlot >= 0)
    createReport(host, call.reportSlot, report, reportLength);
}

} // namespace solidprops::host

#endif // SOLIDPROPS_HOST_GATEWAYS_H
