#include "core/pipeline.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace solidprops {
namespace detail {

bool processorHasAvx2() {
#if SOLIDPROPS_HAVE_AVX2_PATH
  // The runtime's answers include the operating system's support for the
  // 256-bit register state. Initialising is cheap once done, and needed
  // when a constructor of a host's library calls in first.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

const PathPasses &dispatchedPasses() {
#if SOLIDPROPS_HAVE_AVX2_PATH
  if (processorHasAvx2())
    return kAvx2Passes;
#endif
  return kPortablePasses;
}

void clearMatrix(const ColumnMatrix &m) {
  const std::size_t count =
      static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
  // All bits zero is +0.0.
  if (count != 0)
    std::memset(m.data, 0, count * sizeof(double));
}

namespace {

constexpr RawMoments kNoMoments = {0.0, 0.0, 0.0, 0.0, 0.0,
                                   0.0, 0.0, 0.0, 0.0, 0.0};

// The pass of each kind of corner source, and what follows the props.
void sumAll(const PathPasses &path, const CornerMatrices &P, RawMoments &raw) {
  path.sumTriangles(P, raw);
}
void sumAll(const PathPasses &path, const IndexedCorners &S, RawMoments &raw) {
  path.sumMeshTriangles(S, raw);
}
void sumAll(const PathPasses &path, const ScreenedCorners &S, RawMoments &raw) {
  path.sumScreenedMeshTriangles(S, raw);
}
void accumulateAll(const PathPasses &path, const CornerMatrices &P,
                   const ConstColumnMatrix &T, RawMoments &raw,
                   const ColumnMatrix &grads) {
  path.accumulateTriangles(P, T, raw, grads);
}
void accumulateAll(const PathPasses &path, const IndexedCorners &S,
                   const ConstColumnMatrix &T, RawMoments &raw,
                   const ColumnMatrix &grads) {
  path.accumulateMeshTriangles(S, T, raw, grads);
}
void finishProps(const CornerMatrices &, const ColumnMatrix &) {}
void finishProps(const IndexedCorners &S, const ColumnMatrix &props) {
  if (S.shift)
    for (int c = 0; c < 3; ++c)
      props.data[1 + c] = props.data[1 + c] + S.O[c];
}
void finishProps(const ScreenedCorners &S, const ColumnMatrix &props) {
  finishProps(S.corners, props);
}

template <class Source>
void runAll(const PathPasses &path, const Source &S, const ConstColumnMatrix &T,
            const ConstColumnMatrix &D, const ColumnMatrix &props,
            const ColumnMatrix &grads, const ColumnMatrix &dirDerivs) {
  clearMatrix(grads);
  RawMoments raw = kNoMoments;
  accumulateAll(path, S, T, raw, grads);
  // The vertex passes read the raw sums as the triangle pass left them.
  path.convertAndProjectGradients(raw, grads, D, dirDerivs);
  massPropertiesFromRaw(raw, props);
  finishProps(S, props);
}

template <class Source>
void runProps(const PathPasses &path, const Source &S,
              const ColumnMatrix &props) {
  RawMoments raw = kNoMoments;
  sumAll(path, S, raw);
  massPropertiesFromRaw(raw, props);
  finishProps(S, props);
}

template <class Source>
void runPropsAndGradients(const PathPasses &path, const Source &S,
                          const ConstColumnMatrix &T, const ColumnMatrix &props,
                          const ColumnMatrix &grads) {
  clearMatrix(grads);
  RawMoments raw = kNoMoments;
  accumulateAll(path, S, T, raw, grads);
  path.convertGradients(raw, grads);
  massPropertiesFromRaw(raw, props);
  finishProps(S, props);
}

} // namespace

void runPipeline(const PathPasses &path, const CornerMatrices &P,
                 const ConstColumnMatrix &T, const ConstColumnMatrix &D,
                 const ColumnMatrix &props, const ColumnMatrix &grads,
                 const ColumnMatrix &dirDerivs) {
  runAll(path, P, T, D, props, grads, dirDerivs);
}

void runPropsPipeline(const PathPasses &path, const CornerMatrices &P,
                      const ColumnMatrix &props) {
  runProps(path, P, props);
}

void runPropsAndGradientsPipeline(const PathPasses &path,
                                  const CornerMatrices &P,
                                  const ConstColumnMatrix &T,
                                  const ColumnMatrix &props,
                                  const ColumnMatrix &grads) {
  runPropsAndGradients(path, P, T, props, grads);
}

void runMeshPipeline(const PathPasses &path, const IndexedCorners &S,
                     const ConstColumnMatrix &D, const ColumnMatrix &props,
                     const ColumnMatrix &grads, const ColumnMatrix &dirDerivs) {
  runAll(path, S, S.F, D, props, grads, dirDerivs);
}

void runMeshPropsPipeline(const PathPasses &path, const IndexedCorners &S,
                          const ColumnMatrix &props) {
  runProps(path, S, props);
}

FaceListScreen
runScreenedMeshPropsPipeline(const PathPasses &path, const ConstVertexList &X,
                             const ConstColumnMatrix &F, const double O[3],
                             const ColumnMatrix &props, bool testEdges) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The point is drawn only when the products are wanted: a draw is a call
  // into the system.
  FaceScreen screen = {testEdges,
                       testEdges ? EdgeBalance::atRandomPoint() : EdgeBalance{},
                       false,
                       {inf, inf, inf},
                       {-inf, -inf, -inf}};
  if (X.rows == 0) {
    // Without a row to read, a face can only name a row that is not there;
    // no faces give the props of nothing.
    screen.invalid = F.rows != 0;
    if (!screen.invalid)
      runProps(path, meshCornersOf(X, F, O), props);
  } else {
    runProps(path, ScreenedCorners{meshCornersOf(X, F, O), &screen}, props);
  }
  FaceListScreen found = {!screen.invalid,
                          screen.edges.isBalanced(),
                          {screen.lo[0], screen.lo[1], screen.lo[2]},
                          {screen.hi[0], screen.hi[1], screen.hi[2]}};
  return found;
}

void runMeshPropsAndGradientsPipeline(const PathPasses &path,
                                      const IndexedCorners &S,
                                      const ColumnMatrix &props,
                                      const ColumnMatrix &grads) {
  runPropsAndGradients(path, S, S.F, props, grads);
}

} // namespace detail
} // namespace solidprops
