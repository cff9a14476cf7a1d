// Elapsed build time: the clock, the rounding to hundredths and its text.
#pragma once

#include <string>

namespace vesmora {

// Seconds on a clock that never goes back; only differences mean anything.
double monotonic_seconds();

// The hundredth nearest to the exact value of `seconds`, an exact tie going
// to the even hundredth (2.675 is held just below itself and gives 2.67;
// 0.125 gives 0.12).
double round_to_hundredths(double seconds);

// `seconds` in plain decimals with a full stop, whatever the locale, in the
// fewest digits that read back as the same double, and at least one digit
// after the point: "12.34", "5.0", "0.3".
std::string seconds_text(double seconds);

}  // namespace vesmora
