// Calls of solidpropsMeshMex as data, and what an accepted one must give:
// the mesh form [props, grads, dirDerivs] = solidpropsMeshMex(V, F, D, O)
// is, bit for bit, solidprops on the corners of V - O (T = F), with O added
// back to the centroid, and no shift at all where O is (0, 0, 0), except
// that the sums over the triangles are added accurately; with summation 1
// (sequential) it is solidprops exactly. O = [] is the centre of the
// bounding box of the vertices that F uses. The model here reads the
// corners itself and runs the straightforward evaluation of the corner form,
// or for the accurate sums the corner form's per-triangle operations with
// its own two-sum, so it shares no code with the mesh operations it checks.
#ifndef SOLIDPROPS_TESTS_SUPPORT_MESH_CALLS_H
#define SOLIDPROPS_TESTS_SUPPORT_MESH_CALLS_H

#include "tests/support/evaluations.h"
#include "tests/support/host_calls.h"
#include "tests/support/meshes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::support {

/// The four arguments of the mesh form, column-major.
struct MeshInputs {
  std::string name;
  int nv = 0, N = 0;
  std::vector<double> V, F;  ///< nv x 3 and N x 3
  std::vector<double> D;     ///< nv x 3; empty for D = []
  std::vector<double> O;     ///< three values; empty for O = []
  bool originColumn = false; ///< O given as 3 x 1 rather than 1 x 3
};

/// m's vertices and faces with D (empty: D = []) and O (empty: O = []).
MeshInputs meshInputs(const Mesh &m, const std::vector<Vec3> &D,
                      std::vector<double> O, std::string name);
/// V, F, D, O as the host hands them over.
std::vector<ArgSpec> meshArgs(const MeshInputs &in);

/// The reference point the call uses: O, or for O = [] the centre
/// (lo + hi) / 2 of the box of the used vertices ((0, 0, 0) without faces).
std::array<double, 3> referencePoint(const MeshInputs &in);

/// The three results of an accepted mesh call, from the corner form.
Results expectedMeshResults(const MeshInputs &in, bool sequential = false);

/// The accepted cases of the mesh form, with their arguments and the result
/// counts 0 to 3: generated meshes with unused vertices, O = [], given and
/// zero, D = [], N = 0 and nv = 0.
std::vector<MeshInputs> acceptedMeshInputs();

/// What the core's Hessian operation (core/hessian_operation.h) gives for
/// the arguments of solidpropsHessianMex(V, F, W, O, 0, summation), asked
/// directly with the same arrays: hvp and curv for W = D given; for D = []
/// the dense Hessians, 3nv x 30nv, and no curv.
struct HessianResults {
  std::vector<double> first, curvatures;
};
HessianResults expectedHessianResults(const MeshInputs &in, bool sequential);

/// report = solidpropsMeshMex(F, nv) or solidpropsMeshMex(F, nv, quick).
struct ClosureInputs {
  std::string name;
  int N = 0;
  std::int32_t nv = 0;
  std::vector<double> F; ///< N x 3
  int quick = -1;        ///< 0 or 1; -1 for the two-argument form
};
std::vector<ArgSpec> closureArgs(const ClosureInputs &in);

/// Closed, open, reversed and degenerate face lists, N = 0, each in both
/// forms and with quick = 0 and 1.
std::vector<ClosureInputs> acceptedClosureInputs();

/// Whether the directed edges of F (N x 3, column-major) sorted equal their
/// reverses sorted: every edge used as often one way as the other, counted
/// exactly and without the core's quick test.
bool isBalancedExactly(const std::vector<double> &F, int N);

/// report = solidpropsMeshMex(F, nv[, quick]) from the core's closure check:
/// 1 x 14, or with quick = 1 on balanced edges (isBalancedExactly) 0 x 0 (an
/// empty vector).
std::vector<double> expectedClosureReport(const std::vector<double> &F, int N,
                                          std::int32_t nv, bool quick);

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_MESH_CALLS_H
