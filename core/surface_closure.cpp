// checkSurfaceClosure. The edge uses are sorted on their lower vertex number
// by two counting sorts: first into blocks of 32 consecutive numbers, so
// that the scatter writes to few enough places at once to stay in cache
// whatever the numbering, then within each block, into a buffer that stays
// in cache (in place for a block too large for it). Each vertex's uses are
// then grouped by their higher vertex number: by comparing them with one
// another for the few uses that a vertex of a proper surface has, through a
// table indexed by the higher vertex for more. Every step is linear in its
// input, so the time is linear in N + nv for every face list, even one
// vertex in every face; there is no hashing and no comparison sort.
#include "core/edge_balance.h"
#include "core/face_screen.h"
#include "core/face_sources.h"
#include "core/mass_properties.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

namespace {

// An edge use in one word, so that the sorts move one word: the lower
// vertex (0-based) as its offset in its block, the higher vertex, whether
// the face runs from the lower vertex to the higher, and the face's row.
constexpr int kBlockBits = 5;
constexpr std::uint64_t kOffsetMask = (1u << kBlockBits) - 1;
constexpr int kOffsetsPerBlock = 1 << kBlockBits;
constexpr int kUpwardShift = kBlockBits;
constexpr int kHigherShift = kUpwardShift + 1;
constexpr std::uint64_t kHigherMask = (1u << 27) - 1;
constexpr int kRowShift = kHigherShift + 27;
static_assert(kMaxVertexCount <= static_cast<std::int64_t>(kHigherMask) + 1,
              "the higher vertex must fit its field");
static_assert(kMaxTriangleCount >> (64 - kRowShift) == 0,
              "the row must fit its field");

std::uint64_t packUse(std::int32_t a, std::int32_t b, std::uint64_t rowBits) {
  const bool upward = a < b;
  const auto lower = static_cast<std::uint64_t>(upward ? a : b);
  const auto higher = static_cast<std::uint64_t>(upward ? b : a);
  return rowBits | std::uint64_t{upward} << kUpwardShift |
         higher << kHigherShift | (lower & kOffsetMask);
}

std::int32_t higherOf(std::uint64_t use) {
  return static_cast<std::int32_t>(use >> kHigherShift & kHigherMask);
}
std::int32_t upwardOf(std::uint64_t use) {
  return static_cast<std::int32_t>(use >> kUpwardShift & 1);
}
std::int32_t rowOf(std::uint64_t use) {
  return static_cast<std::int32_t>(use >> kRowShift);
}

std::int32_t blockOf(std::int32_t a, std::int32_t b) {
  return (a < b ? a : b) >> kBlockBits;
}

// The uses so far of the edge from the vertex being grouped to one higher
// vertex, for vertices with many uses; all zero between vertices.
struct EdgeTally {
  std::int32_t uses;
  std::int32_t upward; // uses from the lower vertex to the higher
  std::int32_t row;    // the lowest row among them
};

// Where the arrays lie in the caller's scratch: the uses in the order of
// the sorts, the end of each block, and the tallies.
struct Scratch {
  std::uint64_t *uses;
  std::uint64_t *sorted; // one block's uses, when it has few enough
  std::int64_t *blockEnds;
  EdgeTally *tallies;
};

// The capacity of the sort buffer, which holds a block of a proper surface
// whole and fits a processor's second-level cache.
constexpr std::int64_t kSortBufferUses = 4096;

std::ptrdiff_t blockCount(std::ptrdiff_t nv) {
  return (nv + kOffsetsPerBlock - 1) >> kBlockBits;
}

Scratch layScratch(void *scratch, std::ptrdiff_t N, std::ptrdiff_t nv) {
  // The spare 8 bytes of the size allow for a start that is not aligned.
  auto at = reinterpret_cast<std::uintptr_t>(scratch);
  at = (at + 7) & ~std::uintptr_t{7};
  auto *uses = reinterpret_cast<std::uint64_t *>(at);
  auto *sorted = uses + 3 * N;
  auto *blockEnds = reinterpret_cast<std::int64_t *>(sorted + kSortBufferUses);
  auto *tallies = reinterpret_cast<EdgeTally *>(blockEnds + blockCount(nv));
  return {uses, sorted, blockEnds, tallies};
}

// The bucket starts of the uses' lower-vertex offsets in next, their ends
// in bounds.
void countOffsets(const std::uint64_t *uses, std::int64_t n,
                  std::int64_t next[kOffsetsPerBlock],
                  std::int64_t bounds[kOffsetsPerBlock]) {
  for (int k = 0; k < kOffsetsPerBlock; ++k)
    next[k] = 0;
  for (std::int64_t j = 0; j < n; ++j)
    ++next[uses[j] & kOffsetMask];
  std::int64_t start = 0;
  for (int k = 0; k < kOffsetsPerBlock; ++k) {
    const std::int64_t size = next[k];
    next[k] = start;
    start += size;
    bounds[k] = start;
  }
}

// Both sorts are inlined into the block loop of each face source: called
// out of line they cost the check about 6 %.
#if defined(__GNUC__)
#define SOLIDPROPS_SORT_INLINE inline __attribute__((always_inline))
#else
#define SOLIDPROPS_SORT_INLINE inline
#endif

// Copies the n uses of one block to `sorted`, in the order of their lower
// vertex's offset, and sets bounds[k] to the end of offset k's uses.
SOLIDPROPS_SORT_INLINE void
sortBlockInto(const std::uint64_t *uses, std::int64_t n, std::uint64_t *sorted,
              std::int64_t bounds[kOffsetsPerBlock]) {
  std::int64_t next[kOffsetsPerBlock];
  countOffsets(uses, n, next, bounds);
  for (std::int64_t j = 0; j < n; ++j)
    sorted[next[uses[j] & kOffsetMask]++] = uses[j];
}

// As sortBlockInto, in place, for a block too large for the sort buffer.
SOLIDPROPS_SORT_INLINE void
sortBlockInPlace(std::uint64_t *uses, std::int64_t n,
                 std::int64_t bounds[kOffsetsPerBlock]) {
  std::int64_t next[kOffsetsPerBlock];
  countOffsets(uses, n, next, bounds);
  // Each use taken out of a place is carried to its own offset's next free
  // place, taking the use found there, until one belongs where the round
  // began.
  for (int k = 0; k < kOffsetsPerBlock; ++k) {
    while (next[k] < bounds[k]) {
      std::uint64_t use = uses[next[k]];
      for (auto d = use & kOffsetMask; d != static_cast<std::uint64_t>(k);
           d = use & kOffsetMask) {
        const std::uint64_t displaced = uses[next[d]];
        uses[next[d]++] = use;
        use = displaced;
      }
      uses[next[k]++] = use;
    }
  }
}

// Whether an edge with these uses, of which `upward` run from the lower
// vertex to the higher, keeps the surface from being closed.
bool isDefect(std::int32_t uses, std::int32_t upward) {
  return uses != 2 || upward != 1;
}

// The counts and, as 3 * row + corner, the first place of each class.
template <class Faces> class Judge {
public:
  Judge(const Faces &F, SurfaceClosure &result)
      : F_(F),
        result_(result), counts_{&result.boundaryEdges, &result.overSharedEdges,
                                 &result.sameWoundPairs} {}

  // One edge, lower to higher vertex (0-based), used `uses` times but not
  // once each way; row is the lowest row among its uses.
  void count(std::int32_t lower, std::int32_t higher, std::int32_t uses,
             std::int32_t row) {
    const int c =
        uses == 1 ? kBoundary : (uses == 2 ? kSameWound : kOverShared);
    ++*counts_[c];
    // The corner only matters against a first in the same row or later.
    if (row <= first_[c] / 3) {
      const std::int64_t place =
          3 * std::int64_t{row} + cornerOf(row, lower, higher);
      if (place < first_[c])
        first_[c] = place;
    }
  }

  void finish() {
    result_.firstBoundaryEdge = faceEdgeAt(first_[kBoundary]);
    result_.firstOverSharedEdge = faceEdgeAt(first_[kOverShared]);
    result_.firstSameWoundPair = faceEdgeAt(first_[kSameWound]);
  }

private:
  enum { kBoundary, kOverShared, kSameWound };
  static constexpr std::int64_t kNone = INT64_MAX;

  // 1-based, whatever the numbering of F.
  std::int32_t vertexAt(std::ptrdiff_t row, int corner) const {
    return F_.row(row, corner) + 1;
  }

  // The corner of the row's face that leaves the edge: the face names its
  // three vertices once each, so exactly one corner does.
  int cornerOf(std::int32_t row, std::int32_t lower,
               std::int32_t higher) const {
    for (int k = 0; k < 2; ++k) {
      const std::int32_t a = vertexAt(row, k) - 1, b = vertexAt(row, k + 1) - 1;
      if ((a == lower && b == higher) || (a == higher && b == lower))
        return k;
    }
    return 2;
  }

  FaceEdge faceEdgeAt(std::int64_t place) const {
    if (place == kNone)
      return {-1, -1, -1, -1};
    const auto row = static_cast<std::int32_t>(place / 3);
    const auto corner = static_cast<int>(place % 3);
    return {row, corner, vertexAt(row, corner),
            vertexAt(row, (corner + 1) % 3)};
  }

  const Faces F_; // a copy: the scratch stores could alias a reference
  SurfaceClosure &result_;
  std::int64_t *const counts_[3]; // in the order of the classes
  std::int64_t first_[3] = {kNone, kNone, kNone};
};

// Up to this many uses a vertex's edges are found by comparing uses with
// one another, which beats the table's scattered reads and stays linear;
// beyond, through the table.
constexpr int kFewUses = 16;

// One vertex's uses, few: each edge is gathered at its first use from the
// uses after it, which are then passed over.
template <class Judge>
void groupFew(std::int32_t lower, const std::uint64_t *uses, int n,
              Judge &judge) {
  std::int32_t higher[kFewUses];
  for (int i = 0; i < n; ++i)
    higher[i] = higherOf(uses[i]);
  std::uint32_t gathered = 0;
  for (int j = 0; j < n; ++j) {
    if ((gathered >> j & 1) != 0)
      continue;
    std::int32_t count = 1, upward = upwardOf(uses[j]), row = rowOf(uses[j]);
    for (int i = j + 1; i < n; ++i) {
      if (higher[i] != higher[j])
        continue;
      gathered |= std::uint32_t{1} << i;
      ++count;
      upward += upwardOf(uses[i]);
      row = rowOf(uses[i]) < row ? rowOf(uses[i]) : row;
    }
    if (isDefect(count, upward))
      judge.count(lower, higher[j], count, row);
  }
}

// One vertex's uses, many: a sweep to tally, a sweep to judge and clear.
template <class Judge>
void groupByTable(std::int32_t lower, const std::uint64_t *uses, std::int64_t n,
                  EdgeTally *tallies, Judge &judge) {
  for (std::int64_t j = 0; j < n; ++j) {
    EdgeTally &t = tallies[higherOf(uses[j])];
    const std::int32_t row = rowOf(uses[j]);
    if (t.uses == 0 || row < t.row)
      t.row = row;
    ++t.uses;
    t.upward += upwardOf(uses[j]);
  }
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int32_t higher = higherOf(uses[j]);
    EdgeTally &t = tallies[higher];
    if (t.uses == 0)
      continue;
    if (isDefect(t.uses, t.upward))
      judge.count(lower, higher, t.uses, t.row);
    t = {0, 0, 0};
  }
}

template <class Faces>
// F by value: its steps stay in registers across the stores to the scratch,
// which could alias them through a reference.
SurfaceClosure checkClosure(const Faces F, std::int32_t nv, void *scratch) {
  const std::ptrdiff_t N = F.rows(), blocks = blockCount(nv);
  const Scratch s = layScratch(scratch, N, nv);
  SurfaceClosure result = {0, 0, 0, 0, {}, {}, {}, -1};

  for (std::ptrdiff_t b = 0; b < blocks; ++b)
    s.blockEnds[b] = 0;
  for (std::ptrdiff_t v = 0; v < nv; ++v)
    s.tallies[v] = {0, 0, 0};

  // The block sizes, then their starts, which the scatter moves to the ends.
  for (std::ptrdiff_t i = 0; i < N; ++i) {
    const std::int32_t a = F.row(i, 0), b = F.row(i, 1), c = F.row(i, 2);
    if (a == b || b == c || c == a) {
      if (result.degenerateFaces++ == 0)
        result.firstDegenerateFace = static_cast<std::int32_t>(i);
      continue;
    }
    ++s.blockEnds[blockOf(a, b)];
    ++s.blockEnds[blockOf(b, c)];
    ++s.blockEnds[blockOf(c, a)];
  }
  std::int64_t start = 0;
  for (std::ptrdiff_t b = 0; b < blocks; ++b) {
    const std::int64_t size = s.blockEnds[b];
    s.blockEnds[b] = start;
    start += size;
  }
  for (std::ptrdiff_t i = 0; i < N; ++i) {
    const std::int32_t a = F.row(i, 0), b = F.row(i, 1), c = F.row(i, 2);
    if (a == b || b == c || c == a)
      continue;
    const std::uint64_t rowBits = static_cast<std::uint64_t>(i) << kRowShift;
    s.uses[s.blockEnds[blockOf(a, b)]++] = packUse(a, b, rowBits);
    s.uses[s.blockEnds[blockOf(b, c)]++] = packUse(b, c, rowBits);
    s.uses[s.blockEnds[blockOf(c, a)]++] = packUse(c, a, rowBits);
  }

  Judge<Faces> judge(F, result);
  std::int64_t begin = 0;
  for (std::ptrdiff_t b = 0; b < blocks; ++b) {
    std::uint64_t *uses = s.uses + begin;
    const std::int64_t n = s.blockEnds[b] - begin;
    std::int64_t bounds[kOffsetsPerBlock];
    if (n <= kSortBufferUses) {
      sortBlockInto(uses, n, s.sorted, bounds);
      uses = s.sorted;
    } else {
      sortBlockInPlace(uses, n, bounds);
    }
    std::int64_t from = 0;
    for (int k = 0; k < kOffsetsPerBlock; ++k) {
      const auto lower = static_cast<std::int32_t>(b * kOffsetsPerBlock + k);
      const std::int64_t count = bounds[k] - from;
      if (count <= kFewUses)
        groupFew(lower, uses + from, static_cast<int>(count), judge);
      else
        groupByTable(lower, uses + from, count, s.tallies, judge);
      from = bounds[k];
    }
    begin = s.blockEnds[b];
  }
  judge.finish();
  return result;
}

} // namespace

std::size_t surfaceClosureScratchSize(std::int32_t N, std::int32_t nv) {
  return (3 * static_cast<std::size_t>(N) + kSortBufferUses) *
             sizeof(std::uint64_t) +
         static_cast<std::size_t>(blockCount(nv)) * sizeof(std::int64_t) +
         static_cast<std::size_t>(nv) * sizeof(EdgeTally) + 8;
}

SurfaceClosure checkSurfaceClosure(const ConstColumnMatrix &F, std::int32_t nv,
                                   void *scratch) {
  return checkClosure(detail::OneBasedDoubleFaces{F.data, F.rows}, nv, scratch);
}

SurfaceClosure checkSurfaceClosure(const ConstFaceList &F, std::int32_t nv,
                                   void *scratch) {
  return detail::withFaces(
      F, [&](const auto &faces) { return checkClosure(faces, nv, scratch); });
}

bool hasBalancedEdges(const ConstColumnMatrix &F) {
  const std::ptrdiff_t N = F.rows;
  const double *f1 = F.data, *f2 = F.data + N, *f3 = F.data + 2 * N;
  // Through a 32-bit conversion, which is one instruction: the numbers are
  // checked.
  const auto number = [](double t) {
    return static_cast<std::uint64_t>(static_cast<std::int32_t>(t));
  };
  detail::EdgeBalance balance = detail::EdgeBalance::atRandomPoint();
  for (std::ptrdiff_t i = 0; i < N; ++i)
    balance.addFace(number(f1[i]), number(f2[i]), number(f3[i]));
  return balance.isBalanced();
}

} // namespace solidprops
