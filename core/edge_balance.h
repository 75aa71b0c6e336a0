// The quick closure test: whether every edge of a face list is used as often
// in one direction as in the other, decided by comparing two products in the
// prime field of p = 2^61 - 1 at a point z drawn at random for each call. It
// is never wrong about a balanced list, and wrong about an unbalanced one of
// N faces with a probability below 3N / 2^59 over the draw: about 2^-37 at
// N = 10^6, 2^-26 at the largest N, 2^31 - 1.
//
// Why. Let E be the multiset of the directed edges t -> u of the faces, three
// per face (t = u where a face names a vertex twice). The list is balanced
// exactly when E equals the multiset of the reversed edges u -> t; an edge
// t -> t is its own reverse, so such faces are neutral. The code
// e(t, u) = t 2^27 + u is one-to-one on ordered pairs of numbers below 2^27
// (kMaxVertexCount < 2^27) and below 2^54 < p, so distinct pairs are
// distinct field elements. Compare the monic polynomials of degree 3N
//   U(x) = prod over E of (x + e(t, u)),  D(x) = prod over E of (x + e(u, t)).
// Equal multisets give U = D, hence U(z) = D(z) at every z, whatever the
// order in which the factors are multiplied (so every path and every
// grouping give the same verdict). Different multisets give U != D, as
// F_p[x] factors uniquely, and U - D, of degree below 3N, has fewer than 3N
// roots; z uniform on [0, 2^59), 2^59 distinct residues, hits one with
// probability below 3N / 2^59. Nothing about z is known before the call, so
// no face list can be made to fail more often.
//
// The arithmetic stays in 64-bit words without full reduction: every factor
// x + e is below 2^60 and every running product below 2^62, which one or two
// folds of the 128-bit product (2^61 = 1 mod p) keep.
#ifndef SOLIDPROPS_CORE_EDGE_BALANCE_H
#define SOLIDPROPS_CORE_EDGE_BALANCE_H

#include "core/mass_properties.h"

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace solidprops {
namespace detail {

constexpr std::uint64_t kBalancePrime = (std::uint64_t{1} << 61) - 1;
constexpr int kPairCodeShift = 27;
static_assert(kMaxVertexCount < std::int64_t{1} << kPairCodeShift,
              "every vertex number must fit the code's low field");
/// The draw is uniform below this bound, which keeps every factor below
/// 2^60 (the bound of mulBalanceFactor).
constexpr std::uint64_t kBalancePointBound = std::uint64_t{1} << 59;

/// The 128-bit product a b as its low word, with the high word in hi. MSVC
/// has no 128-bit integer type; its __umulh is the high word on x64 and
/// arm64 alike.
inline std::uint64_t mulWide(std::uint64_t a, std::uint64_t b,
                             std::uint64_t &hi) {
#if defined(_MSC_VER) && !defined(__clang__)
  hi = __umulh(a, b);
  return a * b;
#else
  const unsigned __int128 x = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<std::uint64_t>(x >> 64);
  return static_cast<std::uint64_t>(x);
#endif
}

/// The 128-bit value hi 2^64 + lo as (its low 61 bits) + (the rest shifted
/// down), which is the same mod p. Spelt with single shifts: the double
/// shift that `x >> 61` compiles to is several times slower on some
/// processors.
inline std::uint64_t foldBalance(std::uint64_t lo, std::uint64_t hi) {
  return (lo & kBalancePrime) + ((lo >> 61) + (hi << 3));
}

/// a b mod p, as a value below 2^62, for a < 2^62 and b < 2^60: the product
/// is below 2^122, its high part (from bit 61) below 2^61.
inline std::uint64_t mulBalanceFactor(std::uint64_t a, std::uint64_t b) {
  std::uint64_t hi;
  const std::uint64_t lo = mulWide(a, b, hi);
  return foldBalance(lo, hi);
}

/// a b mod p, below 2^62, for any a, b < 2^62: a second fold after the first,
/// whose result is below 2^63 + 2^61.
inline std::uint64_t mulBalanceProducts(std::uint64_t a, std::uint64_t b) {
  std::uint64_t hi;
  const std::uint64_t lo = mulWide(a, b, hi);
  const std::uint64_t y = foldBalance(lo, hi);
  return (y & kBalancePrime) + (y >> 61);
}

/// The residue in [0, p) of a value below 2^62.
inline std::uint64_t reduceBalance(std::uint64_t a) {
  const std::uint64_t y = (a & kBalancePrime) + (a >> 61);
  return y >= kBalancePrime ? y - kBalancePrime : y;
}

/// 64 bits from the operating system's entropy (entropy.cpp); never fails.
std::uint64_t drawEntropyWord();

/// The two products U(z) and D(z) of a face list. Faces come as vertex
/// numbers below 2^27, all 0-based or all 1-based.
struct EdgeBalance {
  std::uint64_t z;    ///< the point, below kBalancePointBound
  std::uint64_t up;   ///< U(z) so far, below 2^62
  std::uint64_t down; ///< D(z) so far, below 2^62

  /// Empty products at a point drawn now.
  static EdgeBalance atRandomPoint() {
    return {drawEntropyWord() & (kBalancePointBound - 1), 1, 1};
  }

  /// Face (a, b, c): a -> b, b -> c, c -> a into U, their reverses into D.
  void addFace(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t za = z + (a << kPairCodeShift),
                        zb = z + (b << kPairCodeShift),
                        zc = z + (c << kPairCodeShift);
    // Each factor straight into the running product: forming the face's
    // product first (one multiplication on the chain instead of three)
    // measured slower, as it needs a wider reduction.
    up = mulBalanceFactor(
        mulBalanceFactor(mulBalanceFactor(up, za + b), zb + c), zc + a);
    down = mulBalanceFactor(
        mulBalanceFactor(mulBalanceFactor(down, zb + a), zc + b), za + c);
  }

  /// Takes in the faces of another balance at the same point.
  void merge(const EdgeBalance &other) {
    up = mulBalanceProducts(up, other.up);
    down = mulBalanceProducts(down, other.down);
  }

  bool isBalanced() const { return reduceBalance(up) == reduceBalance(down); }
};

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_EDGE_BALANCE_H
