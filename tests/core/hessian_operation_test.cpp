// The second-order operation (hessian_operation.h): Hessian-vector products,
// curvatures and dense Hessians against exact rational Hessians derived
// symbolically (exact_moments.cpp), against central differences of grads,
// by the identities of symmetry and translation, and bit for bit between
// the evaluation paths, the face layouts and the two forms.
#include "core/hessian_operation.h"
#include "core/mesh_operation.h"
#include "core/testing/evaluation_paths.h"
#include "tests/core/exact_moments.h"
#include "tests/core/fixtures.h"
#include "tests/support/bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One mesh as the operation reads it: X column-major, F 1-based doubles.
struct Call {
  int nv = 0, N = 0;
  std::vector<double> X, F;
  explicit Call(const Mesh &m) : nv(m.V()), N(m.N()) {
    X.resize(3 * static_cast<std::size_t>(nv));
    F.resize(3 * static_cast<std::size_t>(N));
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a)
        X[v + a * nv] = m.verts[v][a];
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k)
        F[i + k * N] = m.faces[i][k];
  }
  MeshRequest request(const std::vector<double> &W, Summation summation,
                      const double *origin = nullptr,
                      WantedResults wanted = WantedResults::all) const {
    MeshRequest r = {ConstColumnMatrix{nv, 3, X.data()},
                     columnMajorFaces({N, 3, F.data()}),
                     {W.empty() ? 0 : nv, 3, W.data()},
                     origin != nullptr,
                     {0, 0, 0},
                     false,
                     wanted,
                     summation};
    if (origin != nullptr)
      std::memcpy(r.origin, origin, sizeof r.origin);
    return r;
  }
};

struct Products {
  std::vector<double> hvp, curvatures;
  double h(int q, int j) const { return hvp[q + 10 * j]; }
};

Products hessianOf(const Call &c, const std::vector<double> &W,
                   Summation summation = Summation::accurate) {
  const MeshRequest r = c.request(W, summation);
  std::vector<double> scratch(meshHessianScratchSize(r) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(r, scratch.data());
  EXPECT_EQ(plan.fault, MeshFault::none);
  Products p{std::vector<double>(30 * static_cast<std::size_t>(c.nv), kNaN),
             std::vector<double>(10, kNaN)};
  computeMeshHessianVectorProducts(
      plan, {{10, 3 * c.nv, p.hvp.data()}, {10, 1, p.curvatures.data()}},
      scratch.data());
  return p;
}

// Hessian q's entry (j, k) is element j + n (k + n q).
std::vector<double> denseOf(const Call &c,
                            Summation summation = Summation::accurate) {
  const MeshRequest r = c.request({}, summation);
  std::vector<double> scratch(meshDenseHessianScratchSize(r) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(r, scratch.data());
  EXPECT_EQ(plan.fault, MeshFault::none);
  const int n = 3 * c.nv;
  std::vector<double> H(10 * static_cast<std::size_t>(n) * n, kNaN);
  computeMeshDenseHessians(plan, {n, 10 * n, H.data()}, scratch.data());
  return H;
}

std::vector<double> gradsOf(const Call &c, const double O[3]) {
  const MeshRequest r =
      c.request({}, Summation::accurate, O, WantedResults::propsAndGradients);
  std::vector<double> scratch(meshScratchSize(r) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(r, scratch.data());
  std::vector<double> props(10), grads(30 * static_cast<std::size_t>(c.nv));
  computeMeshMassProperties(
      plan, {{10, 1, props.data()}, {10, 3 * c.nv, grads.data()}, {}},
      scratch.data());
  return grads;
}

// W column-major nv x 3, entries drawn from lo .. hi in steps of 1/4 (so
// that exact arithmetic takes them as they are).
std::vector<double> quarterDirections(int nv, std::uint64_t salt) {
  Random rng = seededRandom(salt);
  std::vector<double> W(3 * static_cast<std::size_t>(nv));
  for (double &w : W)
    w = rng.between(-8, 8) / 4.0;
  return W;
}

double rowMax(const std::vector<double> &m, int q, int n) {
  double big = 0.0;
  for (int j = 0; j < n; ++j)
    big = std::max(big, std::fabs(m[q + 10 * j]));
  return big;
}

// ---------------------------------------------------------------------------
// Exact Hessians. A mesh with dyadic corners is exact once scaled by a
// power of two to integers; Hessian q scales as s^(degree - 2).

struct ExactCase {
  const char *name;
  Mesh (*make)();
  double scale; // corners times scale are integers
};

Mesh dyadicHexahedron() {
  Random rng = seededRandom(61);
  Mesh m = makeBox({-1, -0.5, -1}, {1, 1.5, 0.5});
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x += rng.between(-2, 2) / 8.0;
  return m;
}

const ExactCase kExactCases[] = {
    {"tetra", makeTetra, 1.0},
    {"cube", makeCube, 1.0},
    {"boxShifted",
     [] {
       return shifted(makeBox({-1, 0, -2}, {2, 3, 1}), {3, -2, 1});
     },
     1.0},
    {"octahedron",
     [] {
       return makeOctahedron({1, 2, 3}, {2, 1, 1});
     },
     1.0},
    {"dyadicHexahedron", dyadicHexahedron, 8.0},
    {"dyadicTetra",
     [] {
       return shifted(scaled(makeTetra(), 0.75), {0.125, -0.25, 0.5});
     },
     8.0},
};

class ExactHessian : public ::testing::TestWithParam<ExactCase> {
protected:
  void SetUp() override {
    const ExactCase &e = GetParam();
    mesh = e.make();
    n = 3 * mesh.V();
    L = meshSize(mesh);
    const std::vector<Rational> h = exactHessians(
        expand(e.scale == 1.0 ? mesh : scaled(mesh, e.scale)), mesh.V());
    H.resize(h.size());
    const Rational s = makeRational(static_cast<Int>(e.scale));
    for (int q = 0; q < 10; ++q) {
      Rational f = makeRational(1);
      for (int d = propDegree(q); d > 2; --d)
        f = f / s;
      for (int d = propDegree(q); d < 2; ++d)
        f = f * s;
      for (std::size_t j = 0; j < static_cast<std::size_t>(n) * n; ++j)
        H[q * static_cast<std::size_t>(n) * n + j] =
            h[q * static_cast<std::size_t>(n) * n + j] * f;
    }
  }
  const Rational &exact(int q, int j, int k) const {
    return H[(static_cast<std::size_t>(q) * n + j) * n + k];
  }
  Mesh mesh;
  int n = 0;
  double L = 0.0;
  std::vector<Rational> H;
};

TEST_P(ExactHessian, ProductsAndCurvaturesAgreeWithExactRationals) {
  SCOPED_TRACE(seedNote());
  const Call c(mesh);
  const std::vector<double> W = quarterDirections(mesh.V(), 62);
  std::vector<Rational> w(n);
  for (int v = 0; v < mesh.V(); ++v)
    for (int a = 0; a < 3; ++a)
      w[3 * v + a] = makeRational(static_cast<Int>(W[v + a * mesh.V()] * 4), 4);
  for (Summation summation : {Summation::accurate, Summation::sequential}) {
    const Products p = hessianOf(c, W, summation);
    for (int q = 0; q < 10; ++q) {
      std::vector<double> row(n);
      Rational curvature;
      double weight = 0.0;
      for (int j = 0; j < n; ++j) {
        Rational s;
        for (int k = 0; k < n; ++k)
          s = s + exact(q, j, k) * w[k];
        curvature = curvature + w[j] * s;
        row[j] = toDouble(s);
        weight += std::fabs(toDouble(w[j]) * row[j]);
      }
      // The row's largest entry, or where the product vanishes (the
      // centroid of a tetrahedron is linear), the size of the Hessian's
      // entries, L^(degree - 2), times that of W.
      double big = 0.0, bigH = 0.0, bigW = 0.0;
      for (int j = 0; j < n; ++j) {
        big = std::max(big, std::fabs(row[j]));
        bigW = std::max(bigW, std::fabs(toDouble(w[j])));
        for (int k = 0; k < n; ++k)
          bigH = std::max(bigH, std::fabs(toDouble(exact(q, j, k))));
      }
      big = std::max({big, bigH * bigW, ipow(L, propDegree(q) - 2) * bigW});
      for (int j = 0; j < n; ++j)
        EXPECT_TRUE(isNear(p.h(q, j), row[j], big, 1e-13))
            << "row " << q << " column " << j;
      double sumW = 0.0;
      for (int j = 0; j < n; ++j)
        sumW += std::fabs(toDouble(w[j]));
      EXPECT_TRUE(isNear(p.curvatures[q], toDouble(curvature),
                         std::max(weight, big * sumW), 1e-13))
          << "curvature " << q;
    }
  }
}

TEST_P(ExactHessian, DenseHessiansAgreeWithExactRationals) {
  SCOPED_TRACE(seedNote());
  const std::vector<double> D = denseOf(Call(mesh));
  for (int q = 0; q < 10; ++q) {
    double big = 0.0;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        big = std::max(big, std::fabs(toDouble(exact(q, j, k))));
    big = std::max(big, ipow(L, propDegree(q) - 2));
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        EXPECT_TRUE(isNear(D[j + n * (k + static_cast<std::size_t>(n) * q)],
                           toDouble(exact(q, j, k)), big, 1e-13))
            << "Hessian " << q << " entry (" << j << ", " << k << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Exact, ExactHessian, ::testing::ValuesIn(kExactCases),
                         [](const auto &p) { return p.param.name; });

// ---------------------------------------------------------------------------
// Central differences of grads along W, the reference point held.

const NamedMesh kSmoothCases[] = {
    {"sphere", [] { return randomSphere(41); }},
    {"torus", [] { return randomTorus(42); }},
    {"tiltedTorusShifted",
     [] {
       return shifted(tiltedTorus(), {0.3, -0.2, 0.5});
     }},
    {"sphereLarge", [] { return scaled(randomSphere(43), 1e3); }},
};

class SmoothMesh : public ::testing::TestWithParam<NamedMesh> {
protected:
  void SetUp() override {
    mesh = GetParam().make();
    L = meshSize(mesh);
    Random rng = seededRandom(63);
    W.resize(3 * static_cast<std::size_t>(mesh.V()));
    for (double &w : W)
      w = rng.uniform(-1.0, 1.0);
  }
  Mesh mesh;
  double L = 0.0;
  std::vector<double> W;
};

TEST_P(SmoothMesh, ProductsMatchCentralDifferencesOfGrads) {
  SCOPED_TRACE(seedNote());
  const Call c(mesh);
  const MeshRequest r = c.request(W, Summation::accurate);
  std::vector<double> scratch(meshHessianScratchSize(r) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(r, scratch.data());
  const double *O = plan.referencePoint;
  const Products p = hessianOf(c, W);
  const double h = std::cbrt(std::numeric_limits<double>::epsilon()) * L;
  Call plus = c, minus = c;
  for (std::size_t j = 0; j < W.size(); ++j) {
    plus.X[j] = c.X[j] + h * W[j];
    minus.X[j] = c.X[j] - h * W[j];
  }
  const std::vector<double> gp = gradsOf(plus, O), gm = gradsOf(minus, O);
  std::vector<double> fd(gp.size());
  for (std::size_t j = 0; j < fd.size(); ++j)
    fd[j] = (gp[j] - gm[j]) / (2.0 * h);
  for (int q = 0; q < 10; ++q) {
    const double big = rowMax(fd, q, 3 * mesh.V());
    for (int j = 0; j < 3 * mesh.V(); ++j)
      EXPECT_TRUE(isNear(p.h(q, j), fd[q + 10 * j], big, kFiniteDifferenceTier))
          << "row " << q << " column " << j;
  }
}

// u^T (H w) = w^T (H u), and the curvature is w^T (H w), to rounding.
TEST_P(SmoothMesh, ProductsAreSymmetricAndCurvaturesAreTheirQuadraticForm) {
  SCOPED_TRACE(seedNote());
  const Call c(mesh);
  Random rng = seededRandom(64);
  std::vector<double> U(W.size());
  for (double &u : U)
    u = rng.uniform(-1.0, 1.0);
  const Products pw = hessianOf(c, W), pu = hessianOf(c, U);
  const int nv = mesh.V();
  for (int q = 0; q < 10; ++q) {
    double uHw = 0, wHu = 0, wHw = 0, scale = 0;
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a) {
        const int j = 3 * v + a;
        const double u = U[v + a * nv], w = W[v + a * nv];
        uHw += u * pw.h(q, j);
        wHu += w * pu.h(q, j);
        wHw += w * pw.h(q, j);
        scale += std::fabs(u * pw.h(q, j)) + std::fabs(w * pu.h(q, j)) +
                 std::fabs(w * pw.h(q, j));
      }
    EXPECT_TRUE(isNear(uHw, wHu, scale, 1e-13)) << "row " << q;
    EXPECT_TRUE(isNear(pw.curvatures[q], wHw, scale, 1e-13)) << "row " << q;
  }
}

// Moving every vertex by one vector t moves the centroid by t and changes
// neither Vol nor the central inertia, so the Hessians of all ten map t to
// zero: every product and curvature along t vanishes to rounding, measured
// against the products along a direction field of the same size.
TEST_P(SmoothMesh, ProductsAlongATranslationVanish) {
  SCOPED_TRACE(seedNote());
  const Call c(mesh);
  const int nv = mesh.V();
  const Products along = hessianOf(c, W);
  for (const Vec3 &t : {Vec3{1, 0, 0}, Vec3{0.3, -1.1, 0.7}}) {
    std::vector<double> T(W.size());
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a)
        T[v + a * nv] = t[a];
    const Products p = hessianOf(c, T);
    for (int q = 0; q < 10; ++q) {
      const double big = rowMax(along.hvp, q, 3 * nv);
      for (int j = 0; j < 3 * nv; ++j)
        EXPECT_LE(std::fabs(p.h(q, j)), 1e-12 * big)
            << "row " << q << " column " << j;
      EXPECT_LE(std::fabs(p.curvatures[q]), 1e-12 * big * nv) << "row " << q;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RandomClosed, SmoothMesh,
                         ::testing::ValuesIn(kSmoothCases), ByName());

// ---------------------------------------------------------------------------
// The dense form: symmetric to rounding, and column k of Hessian q is, bit
// for bit, row q of the product with the k-th unit vector.

TEST(DenseHessians, AreSymmetricAndTheProductsWithUnitVectors) {
  SCOPED_TRACE(seedNote());
  Mesh repeated = makeCube();
  repeated.faces.push_back({2, 2, 5});
  Random rng = seededRandom(65);
  for (const Mesh &m :
       {jittered(makeSphereGrid(3, 5, 1.0), 0.05, rng), repeated}) {
    const Call c(m);
    const int nv = m.V(), n = 3 * nv;
    for (Summation summation : {Summation::accurate, Summation::sequential}) {
      const std::vector<double> H = denseOf(c, summation);
      const auto at = [&](int q, int j, int k) {
        return H[j + n * (k + static_cast<std::size_t>(n) * q)];
      };
      for (int k = 0; k < n; ++k) {
        std::vector<double> e(3 * static_cast<std::size_t>(nv), 0.0);
        e[k / 3 + (k % 3) * nv] = 1.0;
        const Products p = hessianOf(c, e, summation);
        for (int q = 0; q < 10; ++q)
          for (int j = 0; j < n; ++j)
            ASSERT_TRUE(isSameBits(at(q, j, k), p.h(q, j)))
                << "Hessian " << q << " entry (" << j << ", " << k << ")";
      }
      for (int q = 0; q < 10; ++q) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
          for (int k = 0; k < n; ++k)
            big = std::max(big, std::fabs(at(q, j, k)));
        for (int j = 0; j < n; ++j)
          for (int k = 0; k < j; ++k)
            EXPECT_TRUE(isNear(at(q, j, k), at(q, k, j), big, 1e-14))
                << "Hessian " << q << " entries (" << j << ", " << k << ")";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Every path, every face layout and both forms give the same bits.

struct Directions {
  const char *name;
  std::vector<double> (*make)(int nv);
};

const Directions kDirections[] = {
    {"random", [](int nv) { return quarterDirections(nv, 66); }},
    // Below the exact division's range: the AVX2 path divides in hardware.
    {"tiny",
     [](int nv) {
       std::vector<double> W = quarterDirections(nv, 67);
       W[1] = 1e-300;
       return W;
     }},
    {"nonFinite",
     [](int nv) {
       std::vector<double> W = quarterDirections(nv, 68);
       W[nv + 1] = kNaN;
       W[2 * nv] = std::numeric_limits<double>::infinity();
       return W;
     }},
};

TEST(HessianPaths, EveryPathAndLayoutGivesTheBitsOfTheStraightforwardOne) {
  Mesh repeated = makeCube();
  repeated.faces.push_back({2, 2, 5});
  repeated.faces.push_back({3, 3, 3});
  Random random(11);
  const Mesh meshes[] = {makeTetra(), repeated,
                         support::renumbered(randomTorus(3), random)};
  const double O[3] = {0.25, -0.5, 0.125};
  for (const Mesh &m : meshes) {
    const Call c(m);
    const int nv = m.V();
    std::vector<std::int32_t> rows32(3 * static_cast<std::size_t>(m.N()));
    for (int i = 0; i < m.N(); ++i)
      for (int k = 0; k < 3; ++k)
        rows32[3 * i + k] = m.faces[i][k] - 1;
    const ConstFaceList layouts[] = {columnMajorFaces({m.N(), 3, c.F.data()}),
                                     rowMajorFaces(m.N(), rows32.data())};
    for (const Directions &d : kDirections)
      for (Summation summation : {Summation::accurate, Summation::sequential}) {
        const std::vector<double> W = d.make(nv);
        std::vector<double> scratch(30 * static_cast<std::size_t>(nv));
        const auto run = [&](EvaluationPath path, const ConstFaceList &F,
                             bool withHvp) {
          Products p{
              std::vector<double>(30 * static_cast<std::size_t>(nv), kNaN),
              std::vector<double>(10, kNaN)};
          computeMeshHessianWith(
              path, ConstColumnMatrix{nv, 3, c.X.data()}, F, {nv, 3, W.data()},
              O, summation, scratch.data(),
              {{10, 3 * nv, withHvp ? p.hvp.data() : nullptr},
               {10, 1, p.curvatures.data()}});
          return p;
        };
        const Products expected =
            run(EvaluationPath::straightforward, layouts[0], true);
        std::vector<std::pair<std::string, Products>> runs;
        for (EvaluationPath path :
             {EvaluationPath::portable, EvaluationPath::avx2})
          if (isEvaluationPathAvailable(path))
            for (const ConstFaceList &F : layouts)
              runs.push_back({evaluationPathName(path), run(path, F, true)});
        runs.push_back({"curvatures alone", run(EvaluationPath::straightforward,
                                                layouts[0], false)});
        runs.back().second.hvp = expected.hvp;
        // The operation itself, at the same reference point.
        const MeshRequest r = c.request(W, summation, O);
        std::vector<double> opScratch(meshHessianScratchSize(r) / 8 + 1);
        const MeshPlan plan = planMeshMassProperties(r, opScratch.data());
        Products op{std::vector<double>(30 * static_cast<std::size_t>(nv)),
                    std::vector<double>(10)};
        computeMeshHessianVectorProducts(
            plan, {{10, 3 * nv, op.hvp.data()}, {10, 1, op.curvatures.data()}},
            opScratch.data());
        runs.push_back({"operation", op});
        for (const auto &[where, p] : runs) {
          for (std::size_t j = 0; j < p.hvp.size(); ++j)
            ASSERT_TRUE(isSameBitsOrNaN(p.hvp[j], expected.hvp[j]))
                << where << ", " << d.name << ", " << m.N()
                << " faces: hvp element " << j;
          for (int q = 0; q < 10; ++q)
            ASSERT_TRUE(
                isSameBitsOrNaN(p.curvatures[q], expected.curvatures[q]))
                << where << ", " << d.name << ": curvature " << q;
        }
      }
  }
}

// A non-finite direction on a vertex that a face uses reaches every entry
// of the converted rows and every curvature through the tangents of the
// sums, and the Vol row only at the vertices of the faces that use it; one on a
// vertex that no face uses is never read, as the product does not depend on
// it.
TEST(HessianDirections, NonFiniteRowsGiveNaNWhereUsedAndNothingWhereNot) {
  Mesh m = makeCube();
  m.verts.push_back({5, 5, 5}); // vertex 9, in no face
  const Call c(m);
  const int nv = m.V();
  std::vector<double> W = quarterDirections(nv, 69);
  W[nv - 1] = 0.0;
  const Products clean = hessianOf(c, W);
  W[nv - 1] = kNaN;
  const Products unused = hessianOf(c, W);
  for (std::size_t j = 0; j < clean.hvp.size(); ++j)
    EXPECT_TRUE(isSameBits(unused.hvp[j], clean.hvp[j])) << "element " << j;
  for (int q = 0; q < 10; ++q)
    EXPECT_TRUE(isSameBits(unused.curvatures[q], clean.curvatures[q]));
  const int used = 2; // vertex 3
  W[used + nv] = kNaN;
  std::vector<bool> neighbour(nv, false);
  for (const Face &f : m.faces)
    if (f[0] == used + 1 || f[1] == used + 1 || f[2] == used + 1)
      for (int k = 0; k < 3; ++k)
        neighbour[f[k] - 1] = true;
  const Products p = hessianOf(c, W);
  int volNaNs = 0;
  for (int j = 0; j < 3 * nv; ++j) {
    volNaNs += std::isnan(p.h(0, j));
    if (!neighbour[j / 3]) {
      EXPECT_FALSE(std::isnan(p.h(0, j))) << "Vol row, column " << j;
    }
  }
  EXPECT_GT(volNaNs, 0);
  for (int q = 0; q < 10; ++q) {
    for (int j = 0; q != 0 && j < 3 * nv; ++j)
      EXPECT_TRUE(std::isnan(p.h(q, j))) << "row " << q << " column " << j;
    EXPECT_TRUE(std::isnan(p.curvatures[q])) << "curvature " << q;
  }
}

// Directions with no rows are zero vectors, as for dirDerivs: the bits of
// explicit zeros, and every entry zero.
TEST(HessianDirections, NoRowsAreZeroDirections) {
  const Call c(makeCube());
  const Products none = hessianOf(c, {});
  const Products zeros =
      hessianOf(c, std::vector<double>(3 * static_cast<std::size_t>(c.nv)));
  for (std::size_t j = 0; j < none.hvp.size(); ++j) {
    EXPECT_TRUE(isSameBits(none.hvp[j], zeros.hvp[j])) << "element " << j;
    EXPECT_EQ(none.hvp[j], 0.0) << "element " << j;
  }
  for (int q = 0; q < 10; ++q)
    EXPECT_TRUE(isSameBits(none.curvatures[q], zeros.curvatures[q]));
}

// The blocks are cleared as the faces first reach their vertices, not all at
// the start: the products do not depend on what the scratch and hvp held
// before, and the columns of vertices that no face uses are +0.0. A torus
// of 800 vertices in grid order (the faces reach rows a few at a time) and
// renumbered (the first faces reach far rows), with 300 vertices in no face
// after its own, more than the rows cleared ahead of a face.
TEST(HessianScratch, ProductsDoNotDependOnWhatScratchAndHvpHeld) {
  Mesh torus = support::makeTorus(40, 20, 3.0, 1.0);
  const int used = torus.V();
  for (int v = 0; v < 300; ++v)
    torus.verts.push_back({0.5 * v, 1.0, -2.0});
  Random random(5);
  const Mesh meshes[] = {torus, support::renumbered(torus, random)};
  for (const Mesh &m : meshes) {
    const Call c(m);
    const int nv = m.V();
    std::vector<double> W(3 * static_cast<std::size_t>(nv));
    const std::vector<Vec3> d = support::randomDirections(nv, random);
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a)
        W[v + a * nv] = d[v][a];
    const auto run = [&](double fill) {
      const MeshRequest r = c.request(W, Summation::accurate);
      std::vector<double> scratch(meshHessianScratchSize(r) / 8 + 1, fill);
      const MeshPlan plan = planMeshMassProperties(r, scratch.data());
      Products p{std::vector<double>(30 * static_cast<std::size_t>(nv), fill),
                 std::vector<double>(10, fill)};
      computeMeshHessianVectorProducts(
          plan, {{10, 3 * nv, p.hvp.data()}, {10, 1, p.curvatures.data()}},
          scratch.data());
      return p;
    };
    const Products zeros = run(0.0), garbage = run(kNaN);
    int unusedColumns = 0;
    for (std::size_t j = 0; j < zeros.hvp.size(); ++j)
      ASSERT_TRUE(isSameBits(garbage.hvp[j], zeros.hvp[j])) << "element " << j;
    for (int q = 0; q < 10; ++q)
      EXPECT_TRUE(isSameBits(garbage.curvatures[q], zeros.curvatures[q]));
    // Vertex v is in no face when its X row is one of the appended ones.
    for (int v = 0; v < nv; ++v) {
      if (c.X[v + 2 * nv] != -2.0 || c.X[v + nv] != 1.0)
        continue;
      ++unusedColumns;
      for (int j = 30 * v; j < 30 * v + 30; ++j)
        ASSERT_TRUE(isSameBits(garbage.hvp[j], 0.0)) << "vertex " << v;
    }
    EXPECT_EQ(unusedColumns, nv - used);
  }
}

// The scratch that the sizes promise is all that either form touches, and
// the products' scratch is no more than grads and W take.
TEST(HessianScratch, EachFormStaysWithinItsScratch) {
  const Mesh m = makeOctahedron({1, 2, 1}, {1, 1, 2});
  const Call c(m);
  const int nv = m.V(), n = 3 * nv;
  const std::vector<double> W = quarterDirections(nv, 70);
  const std::vector<double> none;
  const unsigned char canary = 0xa5;
  for (const bool noRows : {false, true})
    for (const bool dense : {false, true}) {
      // Both lvalues, so that the request views W or none, not a temporary.
      const MeshRequest r = c.request(noRows ? none : W, Summation::accurate);
      EXPECT_LE(meshHessianScratchSize(r), (30 + 3) * sizeof(double) * nv);
      const std::size_t bytes =
          dense ? meshDenseHessianScratchSize(r) : meshHessianScratchSize(r);
      std::vector<double> words(bytes / 8 + 4);
      auto *bytesOf = reinterpret_cast<unsigned char *>(words.data());
      std::memset(bytesOf, canary, words.size() * 8);
      const MeshPlan plan = planMeshMassProperties(r, words.data());
      std::vector<double> out(dense ? 10 * static_cast<std::size_t>(n) * n
                                    : 10 * static_cast<std::size_t>(n) + 10);
      if (dense)
        computeMeshDenseHessians(plan, {n, 10 * n, out.data()}, words.data());
      else
        computeMeshHessianVectorProducts(
            plan, {{10, n, out.data()}, {10, 1, out.data() + 10 * n}},
            words.data());
      for (std::size_t b = bytes; b < words.size() * 8; ++b)
        ASSERT_EQ(bytesOf[b], canary)
            << (dense ? "dense" : "products") << (noRows ? ", no rows" : "")
            << ": byte " << b << " of " << bytes;
    }
}

} // namespace
} // namespace test
} // namespace solidprops
