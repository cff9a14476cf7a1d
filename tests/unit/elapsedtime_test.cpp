// Rounding of elapsed seconds to hundredths and their text.
#include "elapsedtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vesmora {
namespace {

struct RoundingCase {
  double seconds;
  double expected;
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.seconds; }

class RoundToHundredths : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundToHundredths, GoesToTheNearestHundredthOfTheExactValue) {
  EXPECT_EQ(round_to_hundredths(GetParam().seconds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundToHundredths,
    testing::Values(
        // Held just below or above the decimal written: no tie at all.
        RoundingCase{2.675, 2.67}, RoundingCase{1.005, 1.0}, RoundingCase{12.345, 12.35},
        RoundingCase{0.005, 0.01}, RoundingCase{12.344, 12.34}, RoundingCase{5.004, 5.0},
        // Exact ties go to the even hundredth.
        RoundingCase{0.125, 0.12}, RoundingCase{0.375, 0.38}, RoundingCase{0.625, 0.62},
        RoundingCase{1000000.875, 1000000.88},
        // Already hundredths, or below half of one.
        RoundingCase{60.0, 60.0}, RoundingCase{12.3, 12.3}, RoundingCase{0.0, 0.0},
        RoundingCase{0.004999, 0.0}, RoundingCase{0.30000000000000004, 0.3}));

struct TextCase {
  double elapsed;
  const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.elapsed; }

class ElapsedText : public testing::TestWithParam<TextCase> {};

// What the completion message shows: the elapsed seconds rounded, then written.
TEST_P(ElapsedText, ShowsTheRoundedSecondsInTheirShortestForm) {
  EXPECT_EQ(seconds_text(round_to_hundredths(GetParam().elapsed)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElapsedText,
                         testing::Values(TextCase{12.344, "12.34"}, TextCase{12.3, "12.3"},
                                         TextCase{5.004, "5.0"}, TextCase{60.0, "60.0"},
                                         TextCase{0.004, "0.0"}, TextCase{0.0, "0.0"},
                                         TextCase{0.30000000000000004, "0.3"},
                                         TextCase{2.675, "2.67"}, TextCase{0.999, "1.0"},
                                         TextCase{12345.678, "12345.68"},
                                         TextCase{123456789.0, "123456789.0"}));

// Unrounded, a value keeps every digit it needs to read back, and still
// comes without an exponent.
TEST(SecondsText, KeepsTheDigitsThatReadBack) {
  EXPECT_EQ(seconds_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(seconds_text(1e-7), "0.0000001");
  EXPECT_EQ(seconds_text(1e21), "1000000000000000000000.0");
}

TEST(MonotonicSeconds, MeasuresTimePassingInSeconds) {
  double start = monotonic_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double elapsed = monotonic_seconds() - start;
  EXPECT_GE(elapsed, 0.05);
  EXPECT_LT(elapsed, 5.0);
}

}  // namespace
}  // namespace vesmora
