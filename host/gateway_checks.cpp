#include "host/gateway_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace solidprops::host {

bool acceptsArgumentCount(int nrhs) { return nrhs == kArgumentCount; }

bool acceptsResultCount(int nlhs) { return nlhs <= kResultCount; }

int storedResultCount(int nlhs) { return nlhs < 1 ? 1 : nlhs; }

const char *inputTypeMessage(int position) {
  static const char *const messages[kArgumentCount] = {
      "P1 must be a real, full double matrix.",
      "P2 must be a real, full double matrix.",
      "P3 must be a real, full double matrix.",
      "T must be a real, full double matrix.",
      "D must be a real, full double matrix."};
  return messages[position];
}

bool haveThreeColumns(const InputSizes &sizes) {
  if (sizes.cols[0] != 3)
    return false;
  for (int k = 1; k < kArgumentCount; ++k)
    if (sizes.cols[k] != sizes.cols[0])
      return false;
  return true;
}

bool haveMatchingSizes(const InputSizes &sizes) {
  // P2, P3 and T only: the rows of D are V and compared with nothing.
  for (int k = 1; k <= 3; ++k) {
    if (sizes.rows[k] != sizes.rows[0])
      return false;
    if (sizes.cols[k] != sizes.cols[0])
      return false;
  }
  return true;
}

bool fitsTriangleCount(HostSize rows) {
  return rows <= static_cast<HostSize>(kMaxTriangleCount);
}

bool fitsVertexCount(HostSize rows) {
  return rows <= static_cast<HostSize>(kMaxVertexCount);
}

std::int32_t lowCount(HostSize count) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count));
}

void formatVertexNumber(double value, char *text, std::size_t size) {
  if (std::isnan(value)) {
    std::snprintf(text, size, "NaN");
    return;
  }
  if (std::isinf(value)) {
    std::snprintf(text, size, value < 0 ? "-Inf" : "Inf");
    return;
  }
  // 17 significant digits always read back to the same double; fewer are
  // tried first so that 0.1 is not shown as 0.10000000000000001.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, size, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value)
      return;
  }
}

void formatVertexNumberMessage(const InvalidVertexNumber &bad, std::int32_t V,
                               char *text, std::size_t size) {
  char value[32];
  formatVertexNumber(bad.value, value, sizeof value);
  const long long row = static_cast<long long>(bad.row) + 1;
  const int column = bad.corner + 1;
  if (V == 0)
    std::snprintf(text, size,
                  "T(%lld,%d) is %s, but D has no rows, so there is no vertex "
                  "for T to name.",
                  row, column, value);
  else
    std::snprintf(text, size,
                  "T(%lld,%d) is %s; vertex numbers must be whole numbers "
                  "from 1 to %d, the row count of D.",
                  row, column, value, static_cast<int>(V));
}

void formatTriangleCountMessage(HostSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "P1, P2, P3 and T have %llu rows; at most %lld triangles are "
                "supported.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxTriangleCount));
}

void formatVertexCountMessage(HostSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "D has %llu rows; at most %lld vertices are supported, so that "
                "grads (10 x 3V) has fewer than 2^31 elements.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxVertexCount));
}

const char *const *meshInputTypeMessages() {
  static const char *const messages[kSummedMeshArgumentCount] = {
      "V must be a real, full double matrix.",
      "F must be a real, full double matrix.",
      "D must be a real, full double matrix.",
      "O must be a real, full double matrix.",
      "checkClosure must be a real, full double matrix.",
      "summation must be a real, full double matrix."};
  return messages;
}

MeshShapeError findMeshShapeError(const MeshSizes &s) {
  if (s.cols[0] != 3)
    return MeshShapeError::vertices;
  if (s.cols[1] != 3)
    return MeshShapeError::faces;
  const bool noDirections = s.rows[2] == 0 && s.cols[2] == 0;
  if (!noDirections && (s.rows[2] != s.rows[0] || s.cols[2] != 3))
    return MeshShapeError::directions;
  const bool defaultOrigin = s.rows[3] == 0 && s.cols[3] == 0;
  if (!defaultOrigin && !isPoint(s.rows[3], s.cols[3]))
    return MeshShapeError::origin;
  return MeshShapeError::none;
}

bool isPoint(HostSize rows, HostSize cols) {
  return (rows == 1 && cols == 3) || (rows == 3 && cols == 1);
}

const char *meshShapeErrorId(MeshShapeError error) {
  switch (error) {
  case MeshShapeError::vertices:
    return "solidprops:meshVertices";
  case MeshShapeError::faces:
    return "solidprops:meshFaces";
  case MeshShapeError::directions:
    return "solidprops:meshDirections";
  case MeshShapeError::origin:
    return "solidprops:meshOrigin";
  case MeshShapeError::none:
    break;
  }
  return "";
}

void formatMeshShapeMessage(MeshShapeError error, const MeshSizes &s,
                            char *text, std::size_t size,
                            const char *directions) {
  const auto rows = [&](int k) {
    return static_cast<unsigned long long>(s.rows[k]);
  };
  const auto cols = [&](int k) {
    return static_cast<unsigned long long>(s.cols[k]);
  };
  switch (error) {
  case MeshShapeError::vertices:
    std::snprintf(text, size,
                  "V must be a real numeric matrix with 3 columns (x, y, z of "
                  "each vertex); it is %llu x %llu.",
                  rows(0), cols(0));
    return;
  case MeshShapeError::faces:
    std::snprintf(text, size,
                  "F must be a real numeric matrix with 3 columns (vertex "
                  "numbers of each triangle); it is %llu x %llu.",
                  rows(1), cols(1));
    return;
  case MeshShapeError::directions:
    std::snprintf(text, size,
                  "%s must be a real numeric %llu x 3 matrix (one direction "
                  "per vertex); it is %llu x %llu.",
                  directions, rows(0), rows(2), cols(2));
    return;
  case MeshShapeError::origin:
    std::snprintf(text, size,
                  "The origin must be a finite real point [x y z].");
    return;
  case MeshShapeError::none:
    break;
  }
  std::snprintf(text, size, "%s", "");
}

void formatFaceCountMessage(HostSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "F has %llu rows; at most %lld triangles are supported.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxTriangleCount));
}

void formatMeshVertexCountMessage(HostSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "V has %llu rows; at most %lld vertices are supported, so that "
                "grads (10 x 3V) has fewer than 2^31 elements.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxVertexCount));
}

void formatNonFiniteVertexMessage(const NonFiniteVertices &bad, char *text,
                                  std::size_t size) {
  if (bad.count == 1) {
    std::snprintf(text, size,
                  "Vertex %d is not finite: row %d of V holds Inf or NaN.",
                  bad.rows[0] + 1, bad.rows[0] + 1);
    return;
  }
  // At most five rows are listed; a long list says how many there are.
  char list[96] = "";
  const int shown = bad.count < 5 ? bad.count : 5;
  std::size_t used = 0;
  for (int j = 0; j < shown; ++j)
    used += static_cast<std::size_t>(
        std::snprintf(list + used, sizeof list - used, j == 0 ? "%d" : ", %d",
                      bad.rows[j] + 1));
  if (bad.count > shown)
    std::snprintf(list + used, sizeof list - used, ", ... (%d in all)",
                  bad.count);
  std::snprintf(text, size,
                "Vertices %s are not finite: their rows of V hold Inf or NaN.",
                list);
}

void formatFaceIndexMessage(const InvalidVertexNumber &bad, std::int32_t nv,
                            char *text, std::size_t size) {
  char value[32];
  formatVertexNumber(bad.value, value, sizeof value);
  const long long face = static_cast<long long>(bad.row) + 1;
  const int corner = bad.corner + 1;
  if (nv == 0)
    std::snprintf(text, size,
                  "Face %lld, corner %d, refers to vertex %s, but V has no "
                  "rows, so there is no vertex for F to name.",
                  face, corner, value);
  else
    std::snprintf(text, size,
                  "Face %lld, corner %d, refers to vertex %s; vertex numbers "
                  "run from 1 to %d (the rows of V).",
                  face, corner, value, static_cast<int>(nv));
}

const char *closureInputTypeMessage(int position) {
  static const char *const messages[kQuickClosureArgumentCount] = {
      "F must be a real, full double matrix.",
      "nv must be a real, full double matrix.",
      "quick must be a real, full double matrix."};
  return messages[position];
}

bool isVertexCount(double nv) {
  return nv >= 0.0 && nv <= static_cast<double>(kMaxVertexCount) &&
         std::trunc(nv) == nv;
}

void closureReport(const SurfaceClosure &c,
                   double report[kClosureReportLength]) {
  const auto edge = [](const FaceEdge &e, double *out) {
    out[0] = e.face + 1.0;
    out[1] = e.face < 0 ? 0.0 : e.from;
    out[2] = e.face < 0 ? 0.0 : e.to;
  };
  report[0] = static_cast<double>(c.boundaryEdges);
  report[1] = static_cast<double>(c.overSharedEdges);
  report[2] = static_cast<double>(c.sameWoundPairs);
  report[3] = static_cast<double>(c.degenerateFaces);
  edge(c.firstBoundaryEdge, report + 4);
  edge(c.firstOverSharedEdge, report + 7);
  edge(c.firstSameWoundPair, report + 10);
  report[13] = c.firstDegenerateFace + 1.0;
}

} // namespace solidprops::host
