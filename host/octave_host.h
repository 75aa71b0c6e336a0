// Octave's native interface as a host of the gateways of gateways.h: the
// .oct entry points solidprops and solidpropsMeshMex. Inputs are borrowed
// (an NDArray shares the caller's data), and each result is a buffer that
// the core writes once and Octave adopts as it stands, so no result is
// initialised by the host or copied on return.
#ifndef SOLIDPROPS_HOST_OCTAVE_HOST_H
#define SOLIDPROPS_HOST_OCTAVE_HOST_H

#include "host/gateway_checks.h"

// Octave's headers do not build warning-free under this project's warnings.
// Their mwSize (int64_t, for Octave's MEX interface, which this host does
// not use) would clash with the gateways' (host/mex_api.h), so it is renamed
// while they are read; the mangled names it appears in are those of int64_t.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define mwSize octave_mwSize
#include <octave/oct.h>
#undef mwSize
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace solidprops::host {

/// Results of at least this size are advised for huge pages: glibc's
/// largest threshold for serving an allocation from its own mapping, so the
/// advice ends with the buffer (freed by munmap) and never applies to heap
/// memory that is used again for small blocks, where huge pages would keep
/// the resident size up.
constexpr std::size_t kHugePageAdviceBytes = std::size_t{32} << 20;

/// Asks the kernel to back the whole pages of a fresh buffer with huge
/// pages, before the core first touches it; first-touch page faults are the
/// larger part of writing a fresh result. Where transparent huge pages are
/// off or absent, nothing changes.
inline void adviseHugePages(double *data, std::size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::size_t bytes = count * sizeof(double);
  if (bytes < kHugePageAdviceBytes)
    return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes) / page * page;
  if (last > first)
    madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)count;
#endif
}

class OctaveHost {
public:
  OctaveHost(const char *name, const octave_value_list &args, int nargout)
      : name_(name), args_(args), nargout_(nargout) {}
  OctaveHost(const OctaveHost &) = delete;
  OctaveHost &operator=(const OctaveHost &) = delete;
  // Only an error between two creations leaves a result here: errors come
  // before the first result, and a failed allocation may follow one.
  ~OctaveHost() {
    for (int k = 0; k < kMaxResultSlots; ++k)
      if (results_[k] != nullptr)
        std::allocator<double>().deallocate(results_[k], resultCount(k));
  }

  int argumentCount() const { return static_cast<int>(args_.length()); }
  int resultCount() const { return nargout_; }
  // The classes the MEX host accepts (mxIsDouble, not complex, not sparse):
  // a range, a diagonal or a permutation matrix is double and full there
  // too, and array_value gives its elements.
  bool isRealFullDouble(int k) const {
    const octave_value &a = args_(k);
    return a.is_double_type() && !a.iscomplex() && !a.issparse();
  }
  const double *data(int k) const {
    inputs_[k] = args_(k).array_value();
    return inputs_[k].data();
  }
  // As mxGetM and mxGetN: the first dimension, and the product of the others.
  HostSize rows(int k) const {
    return static_cast<HostSize>(args_(k).dims()(0));
  }
  HostSize cols(int k) const {
    const dim_vector dims = args_(k).dims();
    HostSize cols = 1;
    for (int d = 1; d < dims.ndims(); ++d)
      cols *= static_cast<HostSize>(dims(d));
    return cols;
  }
  void createResult(int k, std::int32_t rows, std::int32_t cols) {
    const std::size_t count =
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // std::allocator, because Array<double> frees an adopted buffer with it.
    results_[k] = std::allocator<double>().allocate(count);
    dims_[k] = dim_vector(rows, cols);
    adviseHugePages(results_[k], count);
  }
  double *resultData(int k) { return results_[k]; }
  // Owned here, freed with the host object, which an error unwinds too.
  void *allocateScratch(std::size_t bytes) {
    const std::size_t words = bytes / sizeof(std::uint64_t) + 1;
    std::unique_ptr<std::uint64_t[]> &slot =
        scratch_[scratch_[0] == nullptr ? 0 : 1];
    slot.reset(new (std::nothrow) std::uint64_t[words]);
    return slot.get();
  }
  void *tryAllocateScratch(std::size_t bytes) { return allocateScratch(bytes); }
  void releaseScratch(void *) {}
  [[noreturn]] void fail(const char *id, const char *message) {
    // The text Octave gives a MEX error: the function's name, ": ", the
    // message.
    error_with_id(id, "%s: %s", name_, message);
  }

  /// The results created, in order, each adopted by an Octave array.
  octave_value_list takeResults() {
    octave_value_list out;
    for (int k = 0; k < kMaxResultSlots && results_[k] != nullptr; ++k) {
      Array<double> adopted(results_[k], dims_[k]);
      results_[k] = nullptr;
      out(k) = NDArray(adopted);
    }
    return out;
  }

private:
  std::size_t resultCount(int k) const {
    return static_cast<std::size_t>(dims_[k].safe_numel());
  }

  const char *name_;
  const octave_value_list &args_;
  int nargout_;
  mutable NDArray inputs_[kSummedMeshArgumentCount > kArgumentCount
                              ? kSummedMeshArgumentCount
                              : kArgumentCount];
  double *results_[kMaxResultSlots] = {nullptr, nullptr, nullptr, nullptr};
  dim_vector dims_[kMaxResultSlots];
  // The mesh form's scratch and the closure check's.
  std::unique_ptr<std::uint64_t[]> scratch_[2];
};

} // namespace solidprops::host

/// Defines the .oct entry point NAME over the gateway GATEWAY (gateways.h),
/// with the help text kHelpText. Debian's Octave leaves OCTAVE_EXPORT empty
/// and the build hides every symbol, so the installer function that Octave
/// looks up by name is made visible here.
#define SOLIDPROPS_OCTAVE_ENTRY_POINT(NAME, GATEWAY)                           \
  _Pragma("GCC visibility push(default)")                                      \
      DEFUN_DLD(NAME, args, nargout, kHelpText) {                              \
    solidprops::host::OctaveHost host(#NAME, args, nargout);                   \
    GATEWAY(host);                                                             \
    return host.takeResults();                                                 \
  }                                                                            \
  _Pragma("GCC visibility pop")

#endif // SOLIDPROPS_HOST_OCTAVE_HOST_H
