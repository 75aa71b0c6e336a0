/*
 * Packs meshes and face lists into column-major argument arrays and computes the values the calls
 * on them must return. For the mesh form, a MeshInputs leads to a reference point, then to shifted
 * triangle corners, which go through the straightforward evaluation or the accurately summed one.
 * The Hessian and closure expectations instead ask the core directly, each with a scratch buffer
 * allocated here. Face numbers are 1-based and travel as doubles, so each lookup casts and
 * subtracts one. The case lists draw from one seeded generator, which makes the order of their
 * statements part of the data.
 */
#include "tests/support/mesh_calls.h"

#include "core/hessian_operation.h"
#include "core/mass_properties.h"
#include "tests/support/random.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace solidprops::support {

namespace {

// s + x, and the rounding error of that addition added to e (Knuth).
void addTwoSum(double &s, double &e, double x) {
  // With s = 1 and x = 1e-20, t is 1 and z is 0, so e gains the whole 1e-20 that s cannot hold.
  // The update of s comes last because the error needs the old s. Compiler options that
  // reassociate floating-point sums would cancel the error to zero.
  const double t = s + x;
  const double z = t - s;
  e = e + ((s - (t - z)) + (x - z));
  s = t;
}

// The mesh form's accurate results from the corner form's per-triangle
// operations: each triangle's ten terms (its contributions to zero sums),
// added by two-sum and finished by one addition each; the raw gradients
// added as the corner form adds them, converted with the finished sums.
Results accurateCornerResults(const CornerMatrices &c) {
  const std::size_t N = static_cast<std::size_t>(c.N);
  const std::size_t V = static_cast<std::size_t>(c.V);
  double sum[10] = {}, error[10] = {};
  Results r;
  r.props.assign(10, 0.0);
  r.grads.assign(30 * V, 0.0);
  r.dirDerivs.assign(10 * V, 0.0);
  // A view into r.grads, written by the scatter and the conversion below, so the vector must not
  // be resized from here on.
  const ColumnMatrix grads{10, static_cast<std::int32_t>(3 * V),
                           r.grads.data()};
  for (std::size_t i = 0; i < N; ++i) {
    double p[3][3];
    for (std::size_t a = 0; a < 3; ++a) {
      // Row i of an N x 3 column-major matrix: with N = 5, the z of triangle 2 sits at 2 + 2 * 5 =
      // 12.
      p[0][a] = c.P1[i + a * N];
      p[1][a] = c.P2[i + a * N];
      p[2][a] = c.P3[i + a * N];
    }
    // Starts from zero for each triangle, so that w ends as this triangle's terms alone. Carrying
    // w over would round inside the running sum, where two-sum cannot see the loss.
    RawMoments w = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    addTriangleMoments(p[0], p[1], p[2], w);
    // This order must agree with the members of RawMoments, because raw is later filled from s by
    // position.
    const double terms[10] = {w.Vol, w.Mx,  w.My,  w.Mz,  w.Mxx,
                              w.Myy, w.Mzz, w.Mxy, w.Myz, w.Mxz};
    for (int k = 0; k < 10; ++k)
      addTwoSum(sum[k], error[k], terms[k]);
    scatterTriangleGradients(p[0], p[1], p[2], c.T[i], c.T[i + N],
                             c.T[i + 2 * N], grads);
  }
  double s[10];
  for (int k = 0; k < 10; ++k)
    s[k] = sum[k] + error[k];
  const RawMoments raw = {s[0], s[1], s[2], s[3], s[4],
                          s[5], s[6], s[7], s[8], s[9]};
  // The order matters: the gradients are converted with the finished sums, and the projection onto
  // D then reads the converted values from r.grads.
  massPropertiesFromRaw(raw, {10, 1, r.props.data()});
  convertVertexGradients(raw, grads);
  projectVertexGradients(
      {10, static_cast<std::int32_t>(3 * V), r.grads.data()},
      {static_cast<std::int32_t>(V), 3, c.D.data()},
      {10, static_cast<std::int32_t>(V), r.dirDerivs.data()});
  return r;
}

// Lays rows out as an n x 3 column-major array: {1, 2, 3}, {4, 5, 6} becomes 1, 4, 2, 5, 3, 6. No
// rows give an empty vector.
std::vector<double> columns(const std::vector<Vec3> &rows) {
  const std::size_t n = rows.size();
  std::vector<double> out(3 * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < 3; ++a)
      out[i + a * n] = rows[i][a];
  return out;
}

// Faces on unrelated vertices, numbers drawn from all of them: shared,
// repeated within a face, and some vertices unused.
Mesh soup(int N, int nv, Random &random) {
  // Braced lists are evaluated left to right, so the draws come in x, y, z order and one seed
  // gives one mesh whatever the compiler. With N = 0 only the vertices are drawn.
  Mesh m;
  for (int v = 0; v < nv; ++v)
    m.verts.push_back(
        {random.uniform(-2, 2), random.uniform(-2, 2), random.uniform(-2, 2)});
  for (int i = 0; i < N; ++i)
    m.faces.push_back(
        {random.between(1, nv), random.between(1, nv), random.between(1, nv)});
  return m;
}

} // namespace

// The face numbers pass through Vec3 so that columns can lay them out too; a double holds each int
// exactly. D needs one row per vertex or none, which is not checked here.
MeshInputs meshInputs(const Mesh &m, const std::vector<Vec3> &D,
                      std::vector<double> O, std::string name) {
  MeshInputs in;
  in.name = std::move(name);
  in.nv = m.V();
  in.N = m.N();
  in.V = columns(m.verts);
  std::vector<Vec3> faces;
  for (const Face &f : m.faces)
    faces.push_back({double(f[0]), double(f[1]), double(f[2])});
  in.F = columns(faces);
  in.D = columns(D);
  in.O = std::move(O);
  return in;
}

std::vector<ArgSpec> meshArgs(const MeshInputs &in) {
  const mwSize nv = static_cast<mwSize>(in.nv), N = static_cast<mwSize>(in.N);
  std::vector<ArgSpec> args = {doubleArg(nv, 3, in.V), doubleArg(N, 3, in.F),
                               doubleArg(0, 0, {}), doubleArg(0, 0, {})};
  // Absent inputs stay 0 x 0 placeholders, so the list has four arguments in each case. A D
  // without rows cannot be told from no D, as happens when nv is 0.
  if (!in.D.empty())
    args[2] = doubleArg(nv, 3, in.D);
  if (!in.O.empty())
    args[3] = in.originColumn ? doubleArg(3, 1, in.O) : doubleArg(1, 3, in.O);
  return args;
}

std::array<double, 3> referencePoint(const MeshInputs &in) {
  if (!in.O.empty())
    return {in.O[0], in.O[1], in.O[2]};
  // In row order of V, the lowest row winning a tie (which decides only
  // between -0 and +0).
  std::vector<bool> used(static_cast<std::size_t>(in.nv), false);
  // Each number in F must lie in 1 to nv, since it indexes used directly after the subtraction.
  for (double t : in.F)
    used[static_cast<std::size_t>(t) - 1] = true;
  std::array<double, 3> O = {0.0, 0.0, 0.0};
  const std::size_t nv = static_cast<std::size_t>(in.nv);
  for (std::size_t a = 0; a < 3; ++a) {
    // The flag, rather than a starting value for lo and hi, marks the first used vertex. If no
    // vertex is used, O[a] keeps its 0. A used range of 0 to 1 gives 0.5, however far away the
    // unused vertices lie.
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (std::size_t v = 0; v < nv; ++v)
      if (used[v]) {
        const double x = in.V[v + a * nv];
        if (!any || x < lo)
          lo = x;
        if (!any || x > hi)
          hi = x;
        any = true;
      }
    if (any)
      O[a] = (lo + hi) / 2.0;
  }
  return O;
}

HessianResults expectedHessianResults(const MeshInputs &m, bool sequential) {
  const bool hasOrigin = !m.O.empty();
  // Filled by position, so the order follows the members of MeshRequest. An empty D is passed as a
  // matrix of 0 rows, and the origin values are zeros when hasOrigin is false.
  const MeshRequest request = {
      ConstColumnMatrix{m.nv, 3, m.V.data()},
      columnMajorFaces({m.N, 3, m.F.data()}),
      {m.D.empty() ? 0 : m.nv, 3, m.D.data()},
      hasOrigin,
      {hasOrigin ? m.O[0] : 0.0, hasOrigin ? m.O[1] : 0.0,
       hasOrigin ? m.O[2] : 0.0},
      false,
      WantedResults::all,
      sequential ? Summation::sequential : Summation::accurate};
  const bool dense = m.D.empty();
  // The byte count is turned into 8-byte words, which also aligns the buffer for doubles. Adding
  // one covers the remainder and avoids an empty buffer: 20 bytes give 20 / 8 + 1 = 3 words.
  std::vector<std::uint64_t> scratch((dense
                                          ? meshDenseHessianScratchSize(request)
                                          : meshHessianScratchSize(request)) /
                                         8 +
                                     1);
  // The same scratch goes to the planning and then to the computation, so it must stay alive and
  // untouched between the two.
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  HessianResults out;
  // A rejected request shows as two empty vectors.
  if (plan.fault != MeshFault::none)
    return out;
  const std::size_t n = 3 * static_cast<std::size_t>(m.nv);
  if (dense) {
    // Ten n x n blocks side by side: for 8 vertices n is 24, and the matrix is 24 x 240. The
    // curvatures stay empty in this branch.
    out.first.resize(10 * n * n);
    computeMeshDenseHessians(plan, {3 * m.nv, 30 * m.nv, out.first.data()},
                             scratch.data());
  } else {
    out.first.resize(10 * n);
    out.curvatures.resize(10);
    computeMeshHessianVectorProducts(
        plan,
        {{10, 3 * m.nv, out.first.data()}, {10, 1, out.curvatures.data()}},
        scratch.data());
  }
  return out;
}

Results expectedMeshResults(const MeshInputs &in, bool sequential) {
  const std::array<double, 3> O = referencePoint(in);
  // A zero O skips both the subtraction and the later addition, because adding 0 to a centroid of
  // -0 would turn it into +0 and break a bitwise comparison. An O of -0 also compares equal to
  // zero here.
  const bool shift = O[0] != 0.0 || O[1] != 0.0 || O[2] != 0.0;
  const std::size_t N = static_cast<std::size_t>(in.N);
  const std::size_t nv = static_cast<std::size_t>(in.nv);
  CornerMatrices c;
  c.name = in.name;
  c.N = in.N;
  c.V = in.nv;
  c.T = in.F;
  // The accurate evaluation views c.D as an nv x 3 matrix even when no D was given, so zeros fill
  // it.
  c.D = in.D.empty() ? std::vector<double>(3 * nv, 0.0) : in.D;
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  for (std::size_t k = 0; k < 3; ++k) {
    P[k]->resize(3 * N);
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t v = static_cast<std::size_t>(in.F[i + k * N]) - 1;
      for (std::size_t a = 0; a < 3; ++a) {
        // The subtraction comes before any evaluation: a coordinate of 10001 with O at 10000.5
        // enters as 0.5.
        const double x = in.V[v + a * nv];
        (*P[k])[i + a * N] = shift ? x - O[a] : x;
      }
    }
  }
  Results r =
      sequential ? evaluateStraightforward(c) : accurateCornerResults(c);
  // Entries 1 to 3 are the centroid, moved back to the caller's frame; the other properties and
  // the gradients stay as evaluated.
  if (shift)
    for (std::size_t a = 0; a < 3; ++a)
      r.props[1 + a] = r.props[1 + a] + O[a];
  return r;
}

std::vector<MeshInputs> acceptedMeshInputs() {
  // The seed is fixed and the draws are sequential, so inserting or moving a random case changes
  // the data of those after it.
  Random random = seededRandom(12);
  const Mesh cube = makeCube();
  const std::vector<Vec3> cubeD = patternDirections(8);
  // Far from the origin, where the default point matters.
  const Mesh farCube = shifted(cube, {1e4, -2e4, 3.5e4});
  // Unused vertices, far outside the box of the used ones, numbered before
  // and after them.
  Mesh unused;
  // The extra vertex in front moves the cube's numbers from 1..8 to 2..9, hence the + 1 on each
  // face. The total of 10 is why these cases take patternDirections(10).
  unused.verts.push_back({-1e6, 5e5, 7});
  unused.verts.insert(unused.verts.end(), cube.verts.begin(), cube.verts.end());
  unused.verts.push_back({3e6, -4e6, 1e5});
  for (const Face &f : cube.faces)
    unused.faces.push_back({f[0] + 1, f[1] + 1, f[2] + 1});
  // The cube spans 0 to 3 in unit cells before the shift, so a jitter of at most 0.1 cannot make
  // neighbouring lattice points change places.
  const Mesh box = renumbered(
      jittered(shifted(makeSubdividedCube(3), {1300, -700, 250}), 0.1, random),
      random);
  const std::vector<Vec3> boxD = randomDirections(box.V(), random);
  const Mesh soup37 = soup(37, 13, random);
  const Mesh noFaces = soup(0, 5, random);

  std::vector<MeshInputs> all = {
      meshInputs(cube, cubeD, {}, "cube"),
      meshInputs(cube, cubeD, {0.25, -3, 8}, "cube, O given"),
      meshInputs(cube, cubeD, {0, 0, 0}, "cube, O zero"),
      meshInputs(cube, {}, {}, "cube, D = []"),
      meshInputs(farCube, cubeD, {}, "far cube"),
      meshInputs(farCube, cubeD, {1e4, -2e4, 3.5e4}, "far cube, O given"),
      meshInputs(unused, patternDirections(10), {}, "unused vertices"),
      meshInputs(unused, {}, {}, "unused vertices, D = []"),
      meshInputs(box, boxD, {}, "jittered box"),
      meshInputs(box, boxD, {1300, -700, 250}, "jittered box, O given"),
      meshInputs(soup37, randomDirections(13, random), {}, "soup"),
      meshInputs(noFaces, randomDirections(5, random), {}, "no faces"),
      meshInputs(noFaces, {}, {1, 2, 3}, "no faces, D = [], O given"),
      meshInputs(Mesh{}, {}, {}, "no vertices, no faces"),
      meshInputs(Mesh{}, {}, {4, 5, 6}, "no vertices, no faces, O given"),
  };
  // Picks "cube, O given" by its position, so that case must stay second in the list. Only the
  // shape of O differs in the copy.
  all.push_back(all[1]);
  all.back().originColumn = true;
  all.back().name = "cube, O a column";
  return all;
}

std::vector<ArgSpec> closureArgs(const ClosureInputs &in) {
  std::vector<ArgSpec> args = {doubleArg(static_cast<mwSize>(in.N), 3, in.F),
                               doubleArg(1, 1, {double(in.nv)})};
  // A negative quick leaves the argument out altogether, giving the two-argument form instead of
  // passing a value.
  if (in.quick >= 0)
    args.push_back(doubleArg(1, 1, {double(in.quick)}));
  return args;
}

std::vector<ClosureInputs> acceptedClosureInputs() {
  const Mesh cube = makeCube();
  Mesh open = cube;
  open.faces.pop_back();
  Mesh reversed = cube;
  std::swap(reversed.faces[4][1], reversed.faces[4][2]);
  Mesh degenerate = cube;
  // The inserted face has the edges 2-2, 2-5 and 5-2, which are their own reverses. The list
  // therefore stays balanced for isBalancedExactly although it holds a degenerate face.
  degenerate.faces.insert(degenerate.faces.begin() + 3, Face{2, 2, 5});
  Mesh doubled = merged(cube, cube); // two cubes, 16 vertices
  doubled.faces.push_back(cube.faces[0]);
  // The Mesh{} entries are temporaries bound to the reference member m. Brace initialisation of an
  // aggregate extends their life to that of lists; a constructor taking the mesh would leave the
  // references dangling.
  const struct {
    const char *name;
    const Mesh &m;
    std::int32_t nv;
  } lists[] = {{"closed cube", cube, 8},
               {"cube less a face", open, 8},
               {"cube with a face reversed", reversed, 8},
               {"cube with a degenerate face", degenerate, 8},
               {"two cubes and a repeated face", doubled, 20},
               {"no faces", Mesh{}, 0},
               {"no faces, nv 5", Mesh{}, 5}};
  std::vector<ClosureInputs> all;
  for (const auto &l : lists)
    for (int quick : {-1, 0, 1}) {
      // Only F and N are taken from here. The vertex count comes from the table, which may state
      // more than the mesh has: 20 for the 16 vertices of the two cubes.
      const MeshInputs m = meshInputs(l.m, {}, {}, l.name);
      ClosureInputs c;
      c.name = std::string("closure ") + l.name +
               (quick < 0 ? "" : ", quick " + std::to_string(quick));
      c.N = m.N;
      c.nv = l.nv;
      c.F = m.F;
      c.quick = quick;
      all.push_back(std::move(c));
    }
  return all;
}

bool isBalancedExactly(const std::vector<double> &F, int N) {
  std::vector<std::pair<double, double>> edges, reversed;
  const auto n = static_cast<std::size_t>(N);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      // Edge k runs from corner k to the next, and k = 2 wraps to corner 0.
      const double t = F[i + k * n], u = F[i + (k + 1) % 3 * n];
      edges.push_back({t, u});
      reversed.push_back({u, t});
    }
  // Sorting makes the comparison independent of face order while keeping multiplicity. A lone
  // triangle 1 2 3 has (1,2), (2,3), (3,1) against (1,3), (2,1), (3,2), so it is unbalanced; N = 0
  // compares two empty lists and is balanced.
  std::sort(edges.begin(), edges.end());
  std::sort(reversed.begin(), reversed.end());
  return edges == reversed;
}

std::vector<double> expectedClosureReport(const std::vector<double> &F, int N,
                                          std::int32_t nv, bool quick) {
  const ConstColumnMatrix faces{N, 3, F.data()};
  if (quick && isBalancedExactly(F, N))
    return {};
  void *scratch = std::malloc(surfaceClosureScratchSize(N, nv));
  const SurfaceClosure c = checkSurfaceClosure(faces, nv, scratch);
  // c is still read after this, so it must hold its results by value and not point into scratch.
  std::free(scratch);
  // Four counts, three values for each of three edges and one face index make the 14 entries.
  std::vector<double> report = {
      double(c.boundaryEdges), double(c.overSharedEdges),
      double(c.sameWoundPairs), double(c.degenerateFaces)};
  for (const FaceEdge &e :
       {c.firstBoundaryEdge, c.firstOverSharedEdge, c.firstSameWoundPair}) {
    // Face indices count from 0 and are negative when there is no such edge. Adding one makes them
    // 1-based and turns -1 into 0, and the end points are then reported as 0 too.
    const bool none = e.face < 0;
    report.push_back(e.face + 1.0);
    report.push_back(none ? 0.0 : e.from);
    report.push_back(none ? 0.0 : e.to);
  }
  report.push_back(c.firstDegenerateFace + 1.0);
  return report;
}

} // namespace solidprops::support
