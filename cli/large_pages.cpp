// The program's operator new: blocks of 8 MiB or more (a large file's
// bytes, its vertex and face lists, the welding tables) are advised for
// transparent huge pages before their first touch, as the Octave host does
// with large results. A fresh process pays a page fault per 4 kB page it
// touches; for a million-triangle file that was a third of the reading
// time, and the welding's scattered look-ups miss the TLB less.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{8} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void adviseHugePages(void *block, std::size_t size) {
  // malloc serves such sizes from a fresh mapping (or reuses the heap);
  // either way the whole huge pages inside the block are ours.
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first)
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

void *operator new(std::size_t size) {
  for (;;) {
    if (void *block = std::malloc(size == 0 ? 1 : size)) {
      if (size >= kLargeBlock)
        adviseHugePages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}

void operator delete(void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
