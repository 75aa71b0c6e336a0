// The gateway of solidprops(P1, P2, P3, T, D): fetch, test, create, call the
// core, return. Every error is raised here, before any result exists, and
// ends the call inside the host's error call.
#include "core/mass_properties.h"
#include "host/gateway_checks.h"
#include "host/mex_api.h"

#include <cstdint>

using namespace solidprops;

namespace {

void require(bool ok, const char *id, const char *message) {
  if (!ok)
    mexErrMsgIdAndTxt(id, message);
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  // The counts first: prhs and plhs have only as many entries as they say.
  require(host::acceptsArgumentCount(nrhs), "solidprops:inputCount",
          "Expected five inputs: solidprops(P1, P2, P3, T, D).");
  require(host::acceptsResultCount(nlhs), "solidprops:outputCount",
          "Expected at most three outputs: "
          "[props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).");

  // The class of an input decides what its data pointer points to, so it is
  // tested before the first data pointer is fetched. The shape tests keep
  // their place after the fetches: for double inputs they raise exactly the
  // errors they would without this test.
  for (int k = 0; k < host::kArgumentCount; ++k)
    require(host::isRealFullDouble(prhs[k]), "solidprops:inputType",
            host::inputTypeMessage(k));

  const double *input[host::kArgumentCount];
  for (int k = 0; k < host::kArgumentCount; ++k)
    input[k] = mxGetPr(prhs[k]);

  host::InputSizes sizes;
  for (int k = 0; k < host::kArgumentCount; ++k) {
    sizes.rows[k] = mxGetM(prhs[k]);
    sizes.cols[k] = mxGetN(prhs[k]);
  }

  require(host::haveThreeColumns(sizes), host::kShapeErrorId,
          host::kColumnCountMessage);
  require(host::haveMatchingSizes(sizes), host::kShapeErrorId,
          host::kSizeMismatchMessage);

  // Only counts that fit 32 bits may be cut to their low 32 bits: 2^32 + 12
  // rows would otherwise pass as 12.
  char message[host::kMessageSize];
  if (!host::fitsTriangleCount(sizes.rows[0])) {
    host::formatTriangleCountMessage(sizes.rows[0], message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:tooManyTriangles", message);
  }
  if (!host::fitsVertexCount(sizes.rows[4])) {
    host::formatVertexCountMessage(sizes.rows[4], message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:tooManyVertices", message);
  }
  const std::int32_t N = host::lowCount(sizes.rows[0]);
  const std::int32_t V = host::lowCount(sizes.rows[4]);

  const ConstColumnMatrix P1{N, 3, input[0]};
  const ConstColumnMatrix P2{N, 3, input[1]};
  const ConstColumnMatrix P3{N, 3, input[2]};
  const ConstColumnMatrix T{N, 3, input[3]};
  const ConstColumnMatrix D{V, 3, input[4]};

  // The core places gradient terms by these numbers unchecked.
  const InvalidVertexNumber bad = findInvalidVertexNumber(T, V);
  if (bad.found) {
    host::formatVertexNumberMessage(bad, V, message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:vertexNumber", message);
  }

  // Only the results asked for are created (always the first: a call with no
  // output still returns ans), and the core skips the work whose results are
  // not returned; the props depend on the raw sums alone. The vertex numbers
  // are checked whatever the count, so an error never depends on it.
  const int stored = host::storedResultCount(nlhs);
  const std::int32_t resultCols[host::kResultCount] = {1, 3 * V, V};
  for (int k = 0; k < stored; ++k)
    plhs[k] = mxCreateDoubleMatrix_700(kQuantityCount, resultCols[k], 0);

  double *output[host::kResultCount] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < stored; ++k)
    output[k] = mxGetPr(plhs[k]);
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
