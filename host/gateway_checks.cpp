#include "host/gateway_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace solidprops::host {

bool acceptsArgumentCount(int nrhs) { return nrhs == kArgumentCount; }

bool acceptsResultCount(int nlhs) { return nlhs <= kResultCount; }

int storedResultCount(int nlhs) { return nlhs < 1 ? 1 : nlhs; }

bool isRealFullDouble(const mxArray *array) {
  return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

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

bool fitsTriangleCount(mwSize rows) {
  return rows <= static_cast<mwSize>(kMaxTriangleCount);
}

bool fitsVertexCount(mwSize rows) {
  return rows <= static_cast<mwSize>(kMaxVertexCount);
}

std::int32_t lowCount(mwSize count) {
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

void formatTriangleCountMessage(mwSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "P1, P2, P3 and T have %llu rows; at most %lld triangles are "
                "supported.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxTriangleCount));
}

void formatVertexCountMessage(mwSize rows, char *text, std::size_t size) {
  std::snprintf(text, size,
                "D has %llu rows; at most %lld vertices are supported, so that "
                "grads (10 x 3V) has fewer than 2^31 elements.",
                static_cast<unsigned long long>(rows),
                static_cast<long long>(kMaxVertexCount));
}

} // namespace solidprops::host
