// The colour theme vesmora is drawn in, and the indicator colour derived from it.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/theme.h"

namespace vesmora {

// "#rrggbb" for the inside of radio and check indicators: the background's
// lightness moved a tenth of the way from the text's lightness, away from it.
std::string derive_indicator_colour(std::string_view text, std::string_view background);

// "DarkGrey6": dark grey background, light grey text, grey-blue input areas,
// dark teal buttons.
toolkit::Theme darkgrey6();

}  // namespace vesmora
