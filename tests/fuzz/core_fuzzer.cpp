// Fuzz target: the core on arbitrary valid inputs, every operation of
// core/mass_properties.h that takes arrays, on every evaluation path.
//
// Each input decodes (fuzz_input.h) to a call: N triangles and V vertices
// (0 to 63 each), corners either free or taken from a table of V vertices
// through T, vertex numbers from 1 to V (or, when the input asks, with
// invalid ones among them), directions, and ten free raw sums. As a front end
// does, findInvalidVertexNumber runs first (checked against a plain loop);
// only computeMassPropertiesOnly, which reads no T, runs on invalid numbers.
//
// Every array lives in a GuardedBuffer. After each call:
//   - no guard byte has changed and no input has changed;
//   - no element of a result still holds kUnwrittenBits, the signalling NaN
//     it was filled with (for the operations that write every element);
//   - the results are bit for bit those of the straightforward evaluation (NaNs
//     match any NaN), for the reference, portable and AVX2 paths, the paths
//     the dispatch picks, and the one- and two-result operations.
// Any failure aborts with a message; libFuzzer keeps the input.
#include "core/mass_properties.h"
#include "core/mass_properties_internal.h"
#include "core/testing/evaluation_paths.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/support/evaluations.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace solidprops::fuzz {
namespace {

struct Inputs {
  std::int32_t N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
  RawMoments freeRaw{};
};

// Where each buffer sits in its allocation: the low bits of the layout byte
// shift the inputs, the next two the results; bit 4 gives empty arrays as
// null pointers.
struct Layout {
  int inputShift;
  int resultShift;
  bool nullWhenEmpty;
};

Inputs decode(ByteReader &in, std::uint8_t flags) {
  Inputs x;
  // 63 covers every lane and remainder of the vector paths; larger counts
  // only make each run slower.
  x.N = in.byte() & 63;
  x.V = in.byte() & 63;
  const bool allowInvalid = (flags & 1) != 0;
  const bool fromVertexTable = (flags & 2) != 0;
  const std::size_t N = static_cast<std::size_t>(x.N);
  const std::size_t V = static_cast<std::size_t>(x.V);
  x.P1.assign(3 * N, 0.0);
  x.P2.assign(3 * N, 0.0);
  x.P3.assign(3 * N, 0.0);
  x.T.assign(3 * N, 0.0);
  std::vector<double> *P[3] = {&x.P1, &x.P2, &x.P3};
  if (fromVertexTable) {
    // A mesh: each corner takes the coordinates of the vertex it names, as
    // in a closed surface; a corner with an invalid number keeps free ones.
    std::vector<double> vertex(3 * V);
    for (double &c : vertex)
      c = in.coordinate();
    for (double &t : x.T)
      t = in.vertexNumber(x.V, allowInvalid);
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t k = 0; k < 3; ++k) {
        const double t = x.T[i + k * N];
        const bool valid =
            t >= 1.0 && t <= static_cast<double>(V) && std::trunc(t) == t;
        for (std::size_t a = 0; a < 3; ++a)
          (*P[k])[i + a * N] =
              valid ? vertex[static_cast<std::size_t>(t) - 1 + a * V]
                    : in.coordinate();
      }
  } else {
    for (auto *p : P)
      for (double &c : *p)
        c = in.coordinate();
    for (double &t : x.T)
      t = in.vertexNumber(x.V, allowInvalid);
  }
  x.D.resize(3 * V);
  for (double &d : x.D)
    d = in.coordinate();
  double *raw[10] = {&x.freeRaw.Vol, &x.freeRaw.Mx,  &x.freeRaw.My,
                     &x.freeRaw.Mz,  &x.freeRaw.Mxx, &x.freeRaw.Myy,
                     &x.freeRaw.Mzz, &x.freeRaw.Mxy, &x.freeRaw.Myz,
                     &x.freeRaw.Mxz};
  for (double *r : raw)
    *r = in.coordinate();
  return x;
}

// The five inputs in guarded buffers, checked unchanged after every call.
struct GuardedInputs {
  GuardedInputs(const Inputs &x, const Layout &layout)
      : source(x), P1(x.P1.size(), layout.inputShift, layout.nullWhenEmpty),
        P2(x.P2.size(), layout.inputShift + 1, layout.nullWhenEmpty),
        P3(x.P3.size(), layout.inputShift + 2, layout.nullWhenEmpty),
        T(x.T.size(), layout.inputShift + 3, layout.nullWhenEmpty),
        D(x.D.size(), layout.inputShift, layout.nullWhenEmpty) {
    P1.assign(x.P1);
    P2.assign(x.P2);
    P3.assign(x.P3);
    T.assign(x.T);
    D.assign(x.D);
  }

  ColumnMatrix view(GuardedBuffer &b, std::int32_t rows) {
    return {rows, 3, b.data()};
  }

  void checkUnchanged(const char *after) const {
    const GuardedBuffer *b[5] = {&P1, &P2, &P3, &T, &D};
    const std::vector<double> *v[5] = {&source.P1, &source.P2, &source.P3,
                                       &source.T, &source.D};
    const char *names[5] = {"P1", "P2", "P3", "T", "D"};
    for (int k = 0; k < 5; ++k) {
      b[k]->checkGuards(names[k]);
      require(b[k]->holds(*v[k]), "input changed by", after);
    }
  }

  const Inputs &source;
  GuardedBuffer P1, P2, P3, T, D;
};

// The three results of one call, in guarded buffers pre-filled with the
// unwritten pattern.
struct GuardedResults {
  GuardedResults(std::int32_t V, const Layout &layout)
      : V_(V), props(kQuantityCount, layout.resultShift, false),
        grads(static_cast<std::size_t>(kQuantityCount) * 3 *
                  static_cast<std::size_t>(V),
              layout.resultShift + 1, layout.nullWhenEmpty),
        dirDerivs(static_cast<std::size_t>(kQuantityCount) *
                      static_cast<std::size_t>(V),
                  layout.resultShift + 2, layout.nullWhenEmpty) {
    props.fillBits(kUnwrittenBits);
    grads.fillBits(kUnwrittenBits);
    dirDerivs.fillBits(kUnwrittenBits);
  }

  ColumnMatrix propsView() { return {kQuantityCount, 1, props.data()}; }
  ColumnMatrix gradsView() { return {kQuantityCount, 3 * V_, grads.data()}; }
  ColumnMatrix dirDerivsView() {
    return {kQuantityCount, V_, dirDerivs.data()};
  }
  support::ResultViews views() {
    return {propsView(), gradsView(), dirDerivsView()};
  }

  /// Guards of all three; every element of the ones the call must fill.
  void check(const char *call, bool wroteGrads, bool wroteDirDerivs) const {
    props.checkGuards("props");
    grads.checkGuards("grads");
    dirDerivs.checkGuards("dirDerivs");
    require(!props.holdsBits(kUnwrittenBits), "props element unwritten by",
            call);
    if (wroteGrads)
      require(!grads.holdsBits(kUnwrittenBits), "grads element unwritten by",
              call);
    if (wroteDirDerivs)
      require(!dirDerivs.holdsBits(kUnwrittenBits),
              "dirDerivs element unwritten by", call);
  }

  std::int32_t V_;
  GuardedBuffer props, grads, dirDerivs;
};

void requireSame(const std::vector<double> &got,
                 const std::vector<double> &want, const std::string &what) {
  require(got.size() == want.size(), "result size differs:", what.c_str());
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!sameValue(got[i], want[i])) {
      char detail[256];
      std::snprintf(detail, sizeof detail,
                    "%s, element %zu: %.17g (0x%016llx), reference %.17g "
                    "(0x%016llx)",
                    what.c_str(), i, got[i],
                    static_cast<unsigned long long>(bitsOf(got[i])), want[i],
                    static_cast<unsigned long long>(bitsOf(want[i])));
      fail("differs from the reference:", detail);
    }
}

std::vector<double> rawValues(const RawMoments &r) {
  return {r.Vol, r.Mx, r.My, r.Mz, r.Mxx, r.Myy, r.Mzz, r.Mxy, r.Myz, r.Mxz};
}

// The plain loop that findInvalidVertexNumber must agree with.
InvalidVertexNumber firstInvalid(const Inputs &x) {
  const std::size_t N = static_cast<std::size_t>(x.N);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double t = x.T[i + k * N];
      const bool whole = std::floor(t) == t;
      if (!(whole && t >= 1.0 && t <= static_cast<double>(x.V)))
        return {true, static_cast<std::int32_t>(i),
                static_cast<std::int32_t>(k), t};
    }
  return {false, -1, -1, 0.0};
}

struct Reference {
  std::vector<double> props, grads, dirDerivs;
};

void checkVertexNumbers(const Inputs &x, GuardedInputs &in) {
  const InvalidVertexNumber want = firstInvalid(x);
  const InvalidVertexNumber got =
      findInvalidVertexNumber(in.view(in.T, x.N), x.V);
  in.checkUnchanged("findInvalidVertexNumber");
  require(got.found == want.found, "findInvalidVertexNumber: found differs");
  if (want.found)
    require(got.row == want.row && got.corner == want.corner &&
                bitsOf(got.value) == bitsOf(want.value),
            "findInvalidVertexNumber: wrong place or value");
}

// Every evaluation of support::everyEvaluation() (with propsOnly, only the
// one that reads no T) in guarded buffers, against the straightforward
// evaluation; without a reference (invalid vertex numbers), props against
// the first evaluation's.
Reference checkEveryEvaluation(const Inputs &x, GuardedInputs &in,
                               const Layout &layout, bool propsOnly) {
  const support::InputViews views{in.view(in.P1, x.N), in.view(in.P2, x.N),
                                  in.view(in.P3, x.N), in.view(in.T, x.N),
                                  in.view(in.D, x.V)};
  Reference ref;
  bool haveRef = false;
  if (!propsOnly) {
    GuardedResults out(x.V, layout);
    const support::Evaluation straightforward{
        false, support::EvaluationPath::straightforward,
        support::Operation::propsGradsAndDirDerivs};
    straightforward.run(views, out.views());
    in.checkUnchanged("the straightforward evaluation");
    out.check("the straightforward evaluation", true, true);
    ref = {out.props.values(), out.grads.values(), out.dirDerivs.values()};
    haveRef = true;
  }
  for (const support::Evaluation &e : support::everyEvaluation()) {
    if (propsOnly && e.operation != support::Operation::propsOnly)
      continue;
    GuardedResults out(x.V, layout);
    const std::string call = e.name();
    e.run(views, out.views());
    in.checkUnchanged(call.c_str());
    out.check(call.c_str(), e.writesGrads(), e.writesDirDerivs());
    if (!e.writesGrads())
      require(out.grads.allHoldBits(kUnwrittenBits), "grads written by",
              call.c_str());
    if (!e.writesDirDerivs())
      require(out.dirDerivs.allHoldBits(kUnwrittenBits), "dirDerivs written by",
              call.c_str());
    if (!haveRef) {
      ref.props = out.props.values();
      haveRef = true;
      continue;
    }
    requireSame(out.props.values(), ref.props, call + ": props");
    if (e.writesGrads())
      requireSame(out.grads.values(), ref.grads, call + ": grads");
    if (e.writesDirDerivs())
      requireSame(out.dirDerivs.values(), ref.dirDerivs, call + ": dirDerivs");
  }
  return ref;
}

// The phases one operation at a time, each array guarded: the triangle pass
// through addTriangleMoments and scatterTriangleGradients, then
// convertVertexGradients, projectVertexGradients and massPropertiesFromRaw.
// Together they are the straightforward evaluation, so they must give its bits.
void checkPhases(const Inputs &x, GuardedInputs &in, const Layout &layout,
                 const Reference &ref) {
  const std::size_t N = static_cast<std::size_t>(x.N);
  const std::size_t blockSize = 3 * static_cast<std::size_t>(kQuantityCount);
  GuardedResults out(x.V, layout);
  out.grads.fillBits(bitsOf(0.0));
  std::vector<bool> named(static_cast<std::size_t>(x.V), false);

  RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  GuardedBuffer p1(3, layout.inputShift, false),
      p2(3, layout.inputShift, false), p3(3, layout.inputShift, false);
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t a = 0; a < 3; ++a) {
      p1[a] = x.P1[i + a * N];
      p2[a] = x.P2[i + a * N];
      p3[a] = x.P3[i + a * N];
    }
    const double t[3] = {x.T[i], x.T[i + N], x.T[i + 2 * N]};
    for (double tk : t) {
      require(vertexBlockColumn(tk) == 3 * (static_cast<std::int32_t>(tk) - 1),
              "vertexBlockColumn is not 3(t - 1)");
      named[static_cast<std::size_t>(tk) - 1] = true;
    }

    addTriangleMoments(p1.data(), p2.data(), p3.data(), raw);
    // The first triangles are also checked to change nothing but their own
    // three blocks; later ones only through the guards and the totals.
    const bool local = i < 4;
    std::vector<double> before;
    if (local)
      before = out.grads.values();
    scatterTriangleGradients(p1.data(), p2.data(), p3.data(), t[0], t[1], t[2],
                             out.gradsView());
    p1.checkGuards("p1");
    p2.checkGuards("p2");
    p3.checkGuards("p3");
    out.grads.checkGuards("grads (scatterTriangleGradients)");
    if (local)
      for (std::size_t j = 0; j < before.size(); ++j) {
        const std::size_t v = j / blockSize + 1;
        if (v != static_cast<std::size_t>(t[0]) &&
            v != static_cast<std::size_t>(t[1]) &&
            v != static_cast<std::size_t>(t[2]))
          require(bitsOf(out.grads[j]) == bitsOf(before[j]),
                  "scatterTriangleGradients wrote another vertex's block");
      }
  }
  for (std::size_t v = 0; v < named.size(); ++v)
    if (!named[v])
      for (std::size_t j = 0; j < blockSize; ++j)
        require(bitsOf(out.grads[v * blockSize + j]) == bitsOf(0.0),
                "a vertex that no triangle names has a nonzero term");

  // The triangle pass of every path, on its own.
  const ColumnMatrix P1 = in.view(in.P1, x.N), P2 = in.view(in.P2, x.N),
                     P3 = in.view(in.P3, x.N), T = in.view(in.T, x.N),
                     D = in.view(in.D, x.V);
  const std::vector<double> rawWant = rawValues(raw);
  const std::vector<double> summedGrads = out.grads.values();
  for (support::EvaluationPath path : support::availablePaths()) {
    const std::string on = std::string(" on ") + support::pathName(path);
    RawMoments sums = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    sumTrianglesWith(path, P1, P2, P3, sums);
    in.checkUnchanged("sumTrianglesWith");
    requireSame(rawValues(sums), rawWant, "sumTrianglesWith" + on);

    GuardedResults acc(x.V, layout);
    acc.grads.fillBits(bitsOf(0.0));
    sums = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    accumulateTrianglesWith(path, P1, P2, P3, T, sums, acc.gradsView());
    in.checkUnchanged("accumulateTrianglesWith");
    acc.grads.checkGuards("grads (accumulateTrianglesWith)");
    requireSame(rawValues(sums), rawWant, "accumulateTrianglesWith raw" + on);
    requireSame(acc.grads.values(), summedGrads,
                "accumulateTrianglesWith grads" + on);
  }

  convertVertexGradients(raw, out.gradsView());
  out.grads.checkGuards("grads (convertVertexGradients)");
  projectVertexGradients(out.gradsView(), D, out.dirDerivsView());
  in.checkUnchanged("projectVertexGradients");
  massPropertiesFromRaw(raw, out.propsView());
  out.check("the phases one by one", true, true);
  requireSame(out.props.values(), ref.props, "phases: props");
  requireSame(out.grads.values(), ref.grads, "phases: grads");
  requireSame(out.dirDerivs.values(), ref.dirDerivs, "phases: dirDerivs");
}

// The vertex passes and the last phase on free raw sums, which need not come
// from any surface: every path must still agree with the per-vertex
// operations.
void checkFreeRaw(const Inputs &x, GuardedInputs &in, const Layout &layout,
                  const Reference &ref) {
  const RawMoments &raw = x.freeRaw;
  const ColumnMatrix D = in.view(in.D, x.V);

  GuardedResults want(x.V, layout);
  want.grads.assign(ref.grads);
  convertVertexGradients(raw, want.gradsView());
  want.grads.checkGuards("grads (convertVertexGradients, free raw)");
  projectVertexGradients(want.gradsView(), D, want.dirDerivsView());
  in.checkUnchanged("projectVertexGradients (free raw)");
  massPropertiesFromRaw(raw, want.propsView());
  want.check("the vertex passes on free raw sums", true, true);

  for (support::EvaluationPath path : support::availablePaths()) {
    const std::string on = std::string(" on ") + support::pathName(path);
    GuardedResults out(x.V, layout);
    out.grads.assign(ref.grads);
    convertGradientsWith(path, raw, out.gradsView());
    out.grads.checkGuards("grads (convertGradientsWith)");
    requireSame(out.grads.values(), want.grads.values(),
                "convertGradientsWith" + on);

    out.grads.assign(ref.grads);
    convertAndProjectGradientsWith(path, raw, out.gradsView(), D,
                                   out.dirDerivsView());
    in.checkUnchanged("convertAndProjectGradientsWith");
    out.grads.checkGuards("grads (convertAndProjectGradientsWith)");
    out.dirDerivs.checkGuards("dirDerivs (convertAndProjectGradientsWith)");
    require(!out.dirDerivs.holdsBits(kUnwrittenBits),
            "dirDerivs element unwritten by convertAndProjectGradientsWith");
    requireSame(out.grads.values(), want.grads.values(),
                "convertAndProjectGradientsWith grads" + on);
    requireSame(out.dirDerivs.values(), want.dirDerivs.values(),
                "convertAndProjectGradientsWith dirDerivs" + on);
  }
}

} // namespace
} // namespace solidprops::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace solidprops::fuzz;
  ByteReader in(data, size);
  const std::uint8_t layoutByte = in.byte();
  const std::uint8_t flags = in.byte();
  const Layout layout{layoutByte & 3, (layoutByte >> 2) & 3,
                      (layoutByte & 16) != 0};
  const Inputs x = decode(in, flags);
  GuardedInputs guarded(x, layout);

  checkVertexNumbers(x, guarded);
  if (firstInvalid(x).found) {
    // Front ends refuse the call; only the operation that reads no T is
    // defined on such input.
    checkEveryEvaluation(x, guarded, layout, true);
    return 0;
  }
  const Reference ref = checkEveryEvaluation(x, guarded, layout, false);
  checkPhases(x, guarded, layout, ref);
  checkFreeRaw(x, guarded, layout, ref);
  return 0;
}
