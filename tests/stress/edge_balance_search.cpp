// A search for face lists that the quick closure test calls balanced while
// the exact count says otherwise: a closed torus (72,000 vertices) plus one
// triple, random, or built so that the codes of the former test (a sum
// modulo 2^64) agree in their low 22 bits, which made that sum cancel. The
// torus is balanced, so the list is balanced exactly when the triple names a
// vertex twice. The products are multiplicative: the torus's are formed once
// per point, and a point is drawn afresh every kPerPoint triples.
//
// Usage: edge_balance_search [random triples] [built triples]
// (default 10^8 and 10^7). Prints the counts; exits 1 on any miss.
#include "core/edge_balance.h"
#include "tests/support/meshes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using solidprops::detail::EdgeBalance;
using Triple = std::array<std::uint64_t, 3>;

constexpr long kPerPoint = 10000;

std::uint64_t formerCode(std::uint64_t t) {
  const std::uint64_t x = t * 0x9e3779b97f4a7c15u;
  return x ^ (x >> 29);
}
std::uint64_t formerSum(const Triple &f) {
  const std::uint64_t a = formerCode(f[0]), b = formerCode(f[1]),
                      c = formerCode(f[2]);
  return (a - b) * (b - c) * (c - a);
}

struct Search {
  std::vector<solidprops::support::Face> torus;
  EdgeBalance closed{};
  long sinceDraw = kPerPoint;
  long misses = 0, degenerate = 0, cancelledBefore = 0;

  void test(const Triple &f) {
    if (sinceDraw++ == kPerPoint) {
      closed = EdgeBalance::atRandomPoint();
      for (const auto &t : torus)
        closed.addFace(static_cast<std::uint64_t>(t[0]),
                       static_cast<std::uint64_t>(t[1]),
                       static_cast<std::uint64_t>(t[2]));
      if (!closed.isBalanced()) {
        std::printf("the closed torus is not balanced\n");
        std::exit(1);
      }
      sinceDraw = 1;
    }
    EdgeBalance b = closed;
    b.addFace(f[0], f[1], f[2]);
    const bool exact = f[0] == f[1] || f[1] == f[2] || f[2] == f[0];
    degenerate += exact;
    cancelledBefore += formerSum(f) == 0 && !exact;
    if (b.isBalanced() != exact) {
      ++misses;
      std::printf("miss: (%llu, %llu, %llu)\n",
                  static_cast<unsigned long long>(f[0]),
                  static_cast<unsigned long long>(f[1]),
                  static_cast<unsigned long long>(f[2]));
    }
  }
};

} // namespace

int main(int argc, char **argv) {
  const long randomCount = argc > 1 ? std::atol(argv[1]) : 100000000L;
  const long builtCount = argc > 2 ? std::atol(argv[2]) : 10000000L;
  Search s;
  s.torus = solidprops::support::makeTorus(240, 300, 3.0, 1.0).faces;
  std::mt19937_64 rng(20261221);

  std::uniform_int_distribution<std::uint64_t> vertex(1, 72000);
  for (long k = 0; k < randomCount; ++k)
    s.test({vertex(rng), vertex(rng), vertex(rng)});
  std::printf("random triples: %ld, naming a vertex twice %ld, misses %ld\n",
              randomCount, s.degenerate, s.misses);

  // The numbers below 2^25 grouped by the low 22 bits of their former code,
  // about 8 to a group; triples drawn within a group.
  constexpr std::uint64_t kNumbers = std::uint64_t{1} << 25,
                          kGroups = std::uint64_t{1} << 22;
  std::vector<std::uint32_t> start(kGroups + 1, 0), members(kNumbers - 1);
  for (std::uint64_t t = 1; t < kNumbers; ++t)
    ++start[(formerCode(t) & (kGroups - 1)) + 1];
  for (std::uint64_t g = 0; g < kGroups; ++g)
    start[g + 1] += start[g];
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::uint64_t t = 1; t < kNumbers; ++t)
    members[next[formerCode(t) & (kGroups - 1)]++] =
        static_cast<std::uint32_t>(t);
  const long before = s.misses;
  s.degenerate = 0;
  s.cancelledBefore = 0;
  std::uniform_int_distribution<std::uint64_t> group(0, kGroups - 1);
  for (long k = 0; k < builtCount;) {
    const std::uint64_t g = group(rng);
    const std::uint32_t n = start[g + 1] - start[g];
    if (n < 3)
      continue;
    std::uniform_int_distribution<std::uint32_t> pick(0, n - 1);
    std::uint32_t i = pick(rng), j = pick(rng), l = pick(rng);
    if (i == j || j == l || l == i)
      continue;
    s.test(
        {members[start[g] + i], members[start[g] + j], members[start[g] + l]});
    ++k;
  }
  std::printf("built triples: %ld, which the former sum called balanced %ld, "
              "misses %ld\n",
              builtCount, s.cancelledBefore, s.misses - before);
  return s.misses == 0 ? 0 : 1;
}
