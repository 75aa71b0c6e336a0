// The one source of randomness of the tests, fuzz replays, host runners and
// benchmarks: splitmix64, with doubles built from its bits. It gives the same
// sequence under every compiler and standard library, which the standard's
// distributions do not, so a seed names the same meshes everywhere (Linux,
// the Windows build under wine, the sanitizer and fuzz builds).
#ifndef SOLIDPROPS_TESTS_SUPPORT_RANDOM_H
#define SOLIDPROPS_TESTS_SUPPORT_RANDOM_H

#include <cstdint>
#include <string>

namespace solidprops::support {

class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  /// lo + (hi - lo) u, u one of the 2^53 multiples of 2^-53 in [0, 1).
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }

  /// 0 to n - 1; n > 0.
  int below(int n) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
  }

  /// lo to hi, both included.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
  std::uint64_t state_;
};

/// SOLIDPROPS_SEED when set (decimal or 0x hex), a fixed default otherwise;
/// printed to stdout on first use, so that a failing run can be repeated.
std::uint64_t testSeed();

/// "SOLIDPROPS_SEED=<seed>", for failure messages.
std::string seedNote();

/// A generator for one use: testSeed() mixed with that use's own salt, so
/// that two uses never share a sequence.
Random seededRandom(std::uint64_t salt);

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_RANDOM_H
