// The triangle pass at the largest supported vertex count, V =
// kMaxVertexCount, where grads has 30 V = 2,147,483,640 elements, the most
// that a signed 32-bit count can hold: every path must place the terms of
// vertex V at column 3(V - 1) and touch nothing else. grads is a 16 GiB
// mapping that reserves no memory; only the pages of the blocks that the
// triangles name become resident, and mincore shows which did.
#include "core/mass_properties.h"
#include "core/mass_properties_internal.h"
#include "core/testing/evaluation_paths.h"
#include "tests/support/evaluations.h"
#include "tests/support/meshes.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace solidprops {
namespace {

constexpr std::int32_t kV = static_cast<std::int32_t>(kMaxVertexCount);
constexpr std::size_t kBlock = 3 * kQuantityCount; // doubles per vertex

// A zero-filled grads of 10 x 3V that holds memory only where written.
class SparseGrads {
public:
  SparseGrads()
      : elements_(static_cast<std::size_t>(kBlock) *
                  static_cast<std::size_t>(kV)),
        bytes_(elements_ * sizeof(double)) {
    void *p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    data_ = p == MAP_FAILED ? nullptr : static_cast<double *>(p);
  }
  SparseGrads(const SparseGrads &) = delete;
  SparseGrads &operator=(const SparseGrads &) = delete;
  ~SparseGrads() {
    if (data_ != nullptr)
      munmap(data_, bytes_);
  }

  bool mapped() const { return data_ != nullptr; }
  ColumnMatrix view() const { return {kQuantityCount, 3 * kV, data_}; }

  std::vector<double> block(std::int32_t v) const {
    const double *b = data_ + kBlock * static_cast<std::size_t>(v - 1);
    return std::vector<double>(b, b + kBlock);
  }

  /// The pages that hold memory, as page numbers from the start.
  std::set<std::size_t> residentPages() const {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes_ + page - 1) / page);
    std::set<std::size_t> pages;
    if (mincore(data_, bytes_, resident.data()) != 0)
      return pages;
    for (std::size_t k = 0; k < resident.size(); ++k)
      if (resident[k] & 1)
        pages.insert(k);
    return pages;
  }

  /// The pages that the block of vertex v lies on.
  static std::set<std::size_t> pagesOf(std::int32_t v) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t first =
        kBlock * static_cast<std::size_t>(v - 1) * sizeof(double);
    const std::size_t last = first + kBlock * sizeof(double) - 1;
    std::set<std::size_t> pages;
    for (std::size_t k = first / page; k <= last / page; ++k)
      pages.insert(k);
    return pages;
  }

private:
  std::size_t elements_;
  std::size_t bytes_;
  double *data_ = nullptr;
};

// Nine triangles (two vector steps of four and a remainder), numbered with
// the highest vertices, a middle one and the first.
support::CornerMatrices makeTriangles(std::set<std::int32_t> &named) {
  const std::int32_t numbers[9][3] = {
      {kV, kV - 1, 1},      {kV - 2, kV, 2},      {1, 2, kV},
      {kV / 2, kV, kV - 1}, {kV - 3, kV - 2, kV}, {kV, 1, kV / 2},
      {kV - 1, kV - 1, kV}, {2, kV - 3, 1},       {kV, kV - 2, kV - 1}};
  std::vector<std::array<support::Vec3, 3>> corners(9);
  std::vector<support::Face> faces(9);
  for (std::size_t i = 0; i < 9; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      faces[i][k] = numbers[i][k];
      named.insert(numbers[i][k]);
      for (std::size_t a = 0; a < 3; ++a)
        corners[i][k][a] =
            static_cast<double>((i * 7 + k * 3 + a * 5) % 11) - 4.0;
    }
  return support::fromCorners(corners, faces, 0);
}

TEST(LargeCounts, TrianglePassAtTheLargestVertexNumbersOnEveryPath) {
  ASSERT_EQ(std::int64_t{kBlock} * kV, 2147483640);
  ASSERT_EQ(vertexBlockColumn(static_cast<double>(kV)), 3 * (kV - 1));
  std::set<std::int32_t> named;
  support::CornerMatrices t = makeTriangles(named);
  const ColumnMatrix P1{t.N, 3, t.P1.data()}, P2{t.N, 3, t.P2.data()},
      P3{t.N, 3, t.P3.data()}, T{t.N, 3, t.T.data()};
  ASSERT_FALSE(findInvalidVertexNumber(T, kV).found);

  std::set<std::size_t> allowed;
  for (std::int32_t v : named) {
    const std::set<std::size_t> pages = SparseGrads::pagesOf(v);
    allowed.insert(pages.begin(), pages.end());
  }

  std::vector<std::vector<double>> want;
  for (support::EvaluationPath path : support::availablePaths()) {
    SCOPED_TRACE(support::pathName(path));
    SparseGrads grads;
    ASSERT_TRUE(grads.mapped()) << "cannot map 16 GiB without reserving it";
    RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    accumulateTrianglesWith(path, P1, P2, P3, T, raw, grads.view());

    const std::set<std::size_t> resident = grads.residentPages();
    EXPECT_FALSE(resident.empty()) << "mincore shows no written page";
    for (std::size_t page : resident)
      EXPECT_TRUE(allowed.count(page) == 1)
          << "page " << page << " written, outside every named block";
    std::vector<std::vector<double>> blocks;
    for (std::int32_t v : named)
      blocks.push_back(grads.block(v));
    if (path == support::EvaluationPath::straightforward) {
      want = blocks;
      // The last vertex received terms: its block is where it belongs.
      bool nonzero = false;
      for (double g : want.back())
        nonzero = nonzero || g != 0.0;
      EXPECT_TRUE(nonzero);
    } else {
      ASSERT_EQ(blocks.size(), want.size());
      for (std::size_t b = 0; b < blocks.size(); ++b)
        EXPECT_EQ(0, std::memcmp(blocks[b].data(), want[b].data(),
                                 kBlock * sizeof(double)))
            << "block " << b;
    }
  }
}

} // namespace
} // namespace solidprops
