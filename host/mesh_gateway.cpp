// The gateway of solidpropsMeshMex, the compiled half of solidpropsMesh:
// fetch, test, create, call the core, return, as the gateway of solidprops
// does. solidpropsMesh parses its argument forms and options and calls it
// once:
//   [props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O)
// with D = [] for no directions (zeros where dirDerivs is asked for) and
// O = [] for the default reference point. Every error is raised here,
// before any result exists.
#include "core/mass_properties.h"
#include "host/gateway_checks.h"
#include "host/mex_api.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace solidprops;

namespace {

void require(bool ok, const char *id, const char *message) {
  if (!ok)
    mexErrMsgIdAndTxt(id, message);
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  require(nrhs == host::kMeshArgumentCount, "solidprops:inputCount",
          "Expected four inputs: solidpropsMeshMex(V, F, D, O).");
  require(host::acceptsResultCount(nlhs), "solidprops:outputCount",
          "Expected at most three outputs: "
          "[props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O).");
  for (int k = 0; k < host::kMeshArgumentCount; ++k)
    require(host::isRealFullDouble(prhs[k]), "solidprops:inputType",
            host::meshInputTypeMessage(k));

  const double *input[host::kMeshArgumentCount];
  host::MeshSizes sizes;
  for (int k = 0; k < host::kMeshArgumentCount; ++k) {
    input[k] = mxGetPr(prhs[k]);
    sizes.rows[k] = mxGetM(prhs[k]);
    sizes.cols[k] = mxGetN(prhs[k]);
  }
  char message[host::kMessageSize];
  const host::MeshShapeError shape = host::findMeshShapeError(sizes);
  if (shape != host::MeshShapeError::none) {
    host::formatMeshShapeMessage(shape, sizes, message, sizeof message);
    mexErrMsgIdAndTxt(host::meshShapeErrorId(shape), message);
  }
  if (!host::fitsTriangleCount(sizes.rows[1])) {
    host::formatFaceCountMessage(sizes.rows[1], message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:tooManyTriangles", message);
  }
  if (!host::fitsVertexCount(sizes.rows[0])) {
    host::formatMeshVertexCountMessage(sizes.rows[0], message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:tooManyVertices", message);
  }
  const std::int32_t nv = host::lowCount(sizes.rows[0]);
  const std::int32_t N = host::lowCount(sizes.rows[1]);
  const ConstColumnMatrix X{nv, 3, input[0]};
  const ConstColumnMatrix F{N, 3, input[1]};

  // Every row of V, used or not, must be finite: a NaN in an unused row is
  // as much a broken mesh as one in a used row.
  const NonFiniteVertices nonFinite = findNonFiniteVertices(X);
  if (nonFinite.count != 0) {
    host::formatNonFiniteVertexMessage(nonFinite, message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:nonFiniteVertex", message);
  }
  const InvalidVertexNumber badFace = findInvalidVertexNumber(F, nv);
  if (badFace.found) {
    host::formatFaceIndexMessage(badFace, nv, message, sizeof message);
    mexErrMsgIdAndTxt("solidprops:faceIndex", message);
  }
  double O[3];
  if (sizes.rows[3] * sizes.cols[3] == 3) {
    for (int c = 0; c < 3; ++c)
      O[c] = input[3][c];
    require(std::isfinite(O[0]) && std::isfinite(O[1]) && std::isfinite(O[2]),
            "solidprops:meshOrigin",
            "The origin must be a finite real point [x y z].");
  } else {
    unsigned char *used = static_cast<unsigned char *>(
        std::malloc(nv > 0 ? static_cast<std::size_t>(nv) : 1));
    require(used != nullptr, "solidprops:outOfMemory",
            "Out of memory for the reference point of the mesh.");
    findMeshReferencePoint(X, F, O, used);
    std::free(used);
  }

  const int stored = host::storedResultCount(nlhs);
  const std::int32_t resultCols[host::kResultCount] = {1, 3 * nv, nv};
  double *output[host::kResultCount] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < stored; ++k) {
    plhs[k] = mxCreateDoubleMatrix_700(kQuantityCount, resultCols[k], 0);
    output[k] = mxGetPr(plhs[k]);
  }

  // Without directions dirDerivs is the derivative along zero vectors, as
  // if D were zeros(size(V, 1), 3); only then is anything allocated here,
  // after the results, so that the host's own failure to create one cannot
  // leave this buffer behind.
  const bool noDirections = sizes.rows[2] == 0;
  double *zeros = nullptr;
  if (stored == 3 && noDirections && nv > 0) {
    zeros = static_cast<double *>(
        std::calloc(3 * static_cast<std::size_t>(nv), sizeof(double)));
    require(zeros != nullptr, "solidprops:outOfMemory",
            "Out of memory for the zero directions of dirDerivs.");
  }
  const ConstColumnMatrix D{nv, 3, noDirections ? zeros : input[2]};
  const ColumnMatrix props{kQuantityCount, 1, output[0]};
  const ColumnMatrix grads{kQuantityCount, 3 * nv, output[1]};
  const ColumnMatrix dirDerivs{kQuantityCount, nv, output[2]};

  if (stored == 1)
    computeMeshMassPropertiesOnly(X, F, O, props);
  else if (stored == 2)
    computeMeshMassPropertiesAndGradients(X, F, O, props, grads);
  else
    computeMeshMassProperties(X, F, D, O, props, grads, dirDerivs);
  std::free(zeros);
}
