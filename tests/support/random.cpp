/*
 * Turns one process-wide seed, read once from the environment and printed on that first use, into
 * per-use generators; the salt is multiplied by an odd constant before the XOR, so different salts
 * give different starting states.
 */
#include "tests/support/random.h"

#include <cstdio>
#include <cstdlib>

namespace solidprops::support {

std::uint64_t testSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t s = 20240611;
    if (const char *env = std::getenv("SOLIDPROPS_SEED"))
      s = std::strtoull(env, nullptr, 0);
    std::printf("[   seed   ] SOLIDPROPS_SEED=%llu\n",
                static_cast<unsigned long long>(s));
    std::fflush(stdout);
    return s;
  }();
  return seed;
}

std::string seedNote() {
  return "SOLIDPROPS_SEED=" + std::to_string(testSeed());
}

Random seededRandom(std::uint64_t salt) {
  return Random(testSeed() ^ (salt * 0x9e3779b97f4a7c15u));
}

} // namespace solidprops::support
