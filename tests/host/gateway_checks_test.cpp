// The gateway's checks on their own, at the boundaries that the stand-in
// host cannot reach without allocating.
#include "host/gateway_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace solidprops::host;

TEST(GatewayChecks, CountLimitsSitAtTheLargestSupportedCounts) {
  EXPECT_TRUE(fitsTriangleCount(2147483647u));
  EXPECT_FALSE(fitsTriangleCount(2147483648u));
  EXPECT_TRUE(fitsVertexCount(71582788u));
  EXPECT_FALSE(fitsVertexCount(71582789u));
  // 30 V of the largest V still fits a signed 32-bit count.
  EXPECT_LE(30 * std::int64_t{71582788}, std::int64_t{2147483647});
  // One vertex more gives 30 * 71582789 = 2147483670, which is 23 past the largest signed 32-bit
  // value, so the limit cannot be raised even by one.
  EXPECT_GT(30 * std::int64_t{71582789}, std::int64_t{2147483647});
  // Only the low 32 bits survive, so 2^32 + 12 comes back as a plausible 12; a count has to pass
  // its range check before it is narrowed.
  EXPECT_EQ(lowCount((HostSize{1} << 32) + 12), 12);
  EXPECT_EQ(lowCount(2147483647u), 2147483647);
}

TEST(GatewayChecks, StoredResultsIncludeTheFirstEvenForNoOutputs) {
  EXPECT_EQ(storedResultCount(0), 1);
  EXPECT_EQ(storedResultCount(1), 1);
  EXPECT_EQ(storedResultCount(2), 2);
  EXPECT_EQ(storedResultCount(3), 3);
  EXPECT_TRUE(acceptsResultCount(0));
  EXPECT_TRUE(acceptsResultCount(3));
  EXPECT_FALSE(acceptsResultCount(4));
}

TEST(GatewayChecks, VertexNumbersAreShownAsTheyWouldBeTyped) {
  const double inf = std::numeric_limits<double>::infinity();
  // The expected digits grow only as needed: 0.1 stays short, 1/3 takes 16 and the neighbour of 3
  // takes 17. The smallest denormal keeps 15 digits although 5e-324 would read back the same.
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {std::nan(""), "NaN"},
      {inf, "Inf"},
      {-inf, "-Inf"},
      {-0.0, "-0"},
      {0.0, "0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e300, "1e+300"},
      {4294967297.0, "4294967297"},
      {std::nextafter(3.0, 4.0), "3.0000000000000004"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
  };
  for (const auto &c : cases) {
    char text[32];
    formatVertexNumber(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(GatewayChecks, MessagesCarryNoFormatDirectives) {
  char text[kMessageSize];
  // The row and column go in zero-based and are printed one higher, so 2147483646 is the last row
  // whose printed number still fits a signed 32-bit integer.
  formatVertexNumberMessage({true, 2147483646, 2, -0.0}, 71582788, text,
                            sizeof text);
  EXPECT_EQ(std::string(text), "T(2147483647,3) is -0; vertex numbers must be "
                               "whole numbers from 1 to 71582788, the row "
                               "count of D.");
  formatTriangleCountMessage(~HostSize{0}, text, sizeof text);
  // A percent sign left in the finished text would act as a directive if that text were later used
  // as a format string.
  EXPECT_EQ(std::string(text).find('%'), std::string::npos);
  EXPECT_NE(std::string(text).find("18446744073709551615 rows"),
            std::string::npos);
  for (int k = 0; k < kArgumentCount; ++k)
    EXPECT_EQ(std::string(inputTypeMessage(k)).find('%'), std::string::npos);
}

} // namespace
