// Elapsed build time: steady clock, exact decimal rounding, shortest text.
#include "elapsedtime.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace vesmora {
namespace {

// Wide enough for any finite double in fixed notation.
using DecimalBuffer = std::array<char, 400>;

}  // namespace

double monotonic_seconds() {
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_start).count();
}

// to_chars with a precision rounds from the double's exact binary value,
// ties to even, and reads no locale; from_chars turns the two-decimal text
// back into the nearest double. Multiplying by 100 first would round twice.
double round_to_hundredths(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  DecimalBuffer buffer;
  auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                               std::chars_format::fixed, 2);
  double rounded = seconds;
  std::from_chars(buffer.data(), written.ptr, rounded);
  return rounded;
}

std::string seconds_text(double seconds) {
  DecimalBuffer buffer;
  auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                               std::chars_format::fixed);
  std::string text(buffer.data(), written.ptr);
  if (std::isfinite(seconds) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace vesmora
