// drawEntropyWord: the random point of the quick closure test, from the
// operating system, once per call of the test. The core throws nothing and
// keeps no state, so there is no seeded generator to fall back on: where the
// system gives nothing (no getrandom, no /dev/urandom in a sandbox, a failed
// rand_s), the word is a mix of the clock and an address on the stack. The
// bound of edge_balance.h then holds only for face lists made without
// knowing that mix, which no face list made in advance does, but it is no
// longer a bound over a draw no one could predict.
#if defined(_WIN32)
#define _CRT_RAND_S // rand_s, from RtlGenRandom, in every msvcrt and ucrt
#include <stdlib.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#endif

#include "core/edge_balance.h"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace solidprops {
namespace detail {

namespace {

// Whether the system filled all of `bytes`.
bool fillFromSystem(unsigned char *bytes, std::size_t size) {
#if defined(_WIN32)
  for (std::size_t k = 0; k < size; k += 4) {
    unsigned int word = 0;
    if (rand_s(&word) != 0)
      return false;
    const std::size_t n = size - k < 4 ? size - k : 4;
    std::memcpy(bytes + k, &word, n);
  }
  return true;
#else
#if defined(__linux__)
  // GRND_NONBLOCK: fail rather than wait while the kernel's pool is not yet
  // initialised, early in a boot, when /dev/urandom answers instead.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = getrandom(bytes + done, size - done, GRND_NONBLOCK);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done == size)
    return true;
#elif defined(__APPLE__) || defined(__OpenBSD__) || defined(__FreeBSD__)
  if (getentropy(bytes, size) == 0)
    return true;
#endif
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return got == size;
#endif
}

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

} // namespace

std::uint64_t drawEntropyWord() {
  unsigned char bytes[8];
  std::uint64_t word = 0;
  if (fillFromSystem(bytes, sizeof bytes)) {
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const auto place = reinterpret_cast<std::uintptr_t>(&word);
  return mix(ticks ^ mix(static_cast<std::uint64_t>(place)));
}

} // namespace detail
} // namespace solidprops
