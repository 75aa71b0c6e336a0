// Arrays of doubles with guard zones of known bytes on both sides, inside one
// allocation of exactly their size, so that a write just outside the array
// changes a guard (checked after each call) and any access further out hits
// the allocator's own red zone under AddressSanitizer. Under AddressSanitizer
// the guards are also poisoned while the code under test runs, so that a
// read of them is reported where it happens.
#ifndef SOLIDPROPS_TESTS_FUZZ_GUARDED_BUFFER_H
#define SOLIDPROPS_TESTS_FUZZ_GUARDED_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLIDPROPS_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOLIDPROPS_FUZZ_ASAN 1
#endif
#if defined(SOLIDPROPS_FUZZ_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace solidprops::fuzz {

/// Ends the run with a message that names the broken expectation; libFuzzer
/// keeps the input that did it.
[[noreturn]] inline void fail(const char *what, const char *detail = "") {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s %s\n", what, detail);
  std::fflush(stderr);
  std::abort();
}

inline void require(bool ok, const char *what, const char *detail = "") {
  if (!ok)
    fail(what, detail);
}

class GuardedBuffer {
public:
  /// Bytes of each guard zone.
  static constexpr std::size_t kGuardBytes = 64;
  static constexpr unsigned char kGuardByte = 0xA5;

  /// count doubles; shift (0 to 3) moves the array by that many doubles
  /// within the allocation, so that the code under test meets every
  /// alignment of a 32-byte vector register. An empty array may be given as
  /// a null pointer, as hosts give it.
  GuardedBuffer(std::size_t count, int shift, bool nullWhenEmpty)
      : count_(count), lead_(kGuardBytes + sizeof(double) * (shift & 3)),
        bytes_(lead_ + count * sizeof(double) + kGuardBytes),
        storage_(new unsigned char[bytes_]),
        null_(count == 0 && nullWhenEmpty) {
    std::memset(storage_.get(), kGuardByte, lead_);
    std::memset(storage_.get() + lead_ + count * sizeof(double), kGuardByte,
                kGuardBytes);
    poison(true);
  }

  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;

  ~GuardedBuffer() { poison(false); }

  double *data() {
    return null_ ? nullptr : reinterpret_cast<double *>(storage_.get() + lead_);
  }
  const double *data() const {
    return null_ ? nullptr
                 : reinterpret_cast<const double *>(storage_.get() + lead_);
  }
  std::size_t size() const { return count_; }

  double &operator[](std::size_t i) { return array()[i]; }
  double operator[](std::size_t i) const { return array()[i]; }

  void assign(const std::vector<double> &values) {
    require(values.size() == count_, "GuardedBuffer::assign size");
    if (count_ != 0)
      std::memcpy(array(), values.data(), count_ * sizeof(double));
  }

  void fillBits(std::uint64_t bits) {
    for (std::size_t i = 0; i < count_; ++i)
      std::memcpy(array() + i, &bits, sizeof bits);
  }

  std::vector<double> values() const {
    return std::vector<double>(array(), array() + count_);
  }

  /// Whether some element still has exactly these bits.
  bool holdsBits(std::uint64_t bits) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (std::memcmp(array() + i, &bits, sizeof bits) == 0)
        return true;
    return false;
  }

  /// Whether every element still has exactly these bits.
  bool allHoldBits(std::uint64_t bits) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (std::memcmp(array() + i, &bits, sizeof bits) != 0)
        return false;
    return true;
  }

  /// Whether the elements are, bit for bit, these values.
  bool holds(const std::vector<double> &values) const {
    return values.size() == count_ &&
           (count_ == 0 ||
            std::memcmp(array(), values.data(), count_ * sizeof(double)) == 0);
  }

  /// Aborts, naming the buffer, when a guard byte has changed.
  void checkGuards(const char *name) const {
    poison(false);
    const unsigned char *p = storage_.get();
    const std::size_t end = lead_ + count_ * sizeof(double);
    for (std::size_t i = 0; i < lead_; ++i)
      require(p[i] == kGuardByte, "written before the start of", name);
    for (std::size_t i = end; i < bytes_; ++i)
      require(p[i] == kGuardByte, "written past the end of", name);
    poison(true);
  }

private:
  double *array() { return reinterpret_cast<double *>(storage_.get() + lead_); }
  const double *array() const {
    return reinterpret_cast<const double *>(storage_.get() + lead_);
  }

  void poison(bool on) const {
#if defined(SOLIDPROPS_FUZZ_ASAN)
    unsigned char *p = storage_.get();
    const std::size_t end = lead_ + count_ * sizeof(double);
    if (on) {
      ASAN_POISON_MEMORY_REGION(p, lead_);
      ASAN_POISON_MEMORY_REGION(p + end, bytes_ - end);
    } else {
      ASAN_UNPOISON_MEMORY_REGION(p, lead_);
      ASAN_UNPOISON_MEMORY_REGION(p + end, bytes_ - end);
    }
#else
    (void)on;
#endif
  }

  std::size_t count_;
  std::size_t lead_;
  std::size_t bytes_;
  std::unique_ptr<unsigned char[]> storage_;
  bool null_;
};

} // namespace solidprops::fuzz

#endif // SOLIDPROPS_TESTS_FUZZ_GUARDED_BUFFER_H
