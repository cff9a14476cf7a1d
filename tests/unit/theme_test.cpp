// The indicator colour is derived from the theme's text and background.
#include <gtest/gtest.h>

#include "theme.h"

namespace {

struct Derivation {
  const char* text;
  const char* background;
  const char* indicator;
};

TEST(IndicatorColour, MovesTheBackgroundsLightnessAwayFromTheText) {
  const Derivation cases[] = {
      {"#ededed", "#3e3e3e", "#2c2c2c"},  // DarkGrey6: 62 - (237 - 62) / 10 = 44.5, truncated
      {"#000000", "#ffffff", "#ffffff"},  // darker text raises the lightness, held at white
      {"#000000", "#c8c8c8", "#dcdcdc"},  // 200 + 20
      {"#ffffff", "#000000", "#000000"},  // lighter text lowers it, held at black
      {"#FFFFFF", "#405559", "#314144"},  // a hue keeps its hue and saturation
  };
  for (const Derivation& c : cases)
    EXPECT_EQ(vesmora::derive_indicator_colour(c.text, c.background), c.indicator) << c.text << " on " << c.background;
}

TEST(IndicatorColour, RefusesTextThatIsNoColour) {
  EXPECT_THROW(vesmora::derive_indicator_colour("grey", "#3e3e3e"), std::invalid_argument);
  EXPECT_THROW(vesmora::derive_indicator_colour("#ededed", "#3e3e3"), std::invalid_argument);
}

TEST(DarkGrey6, HasTheThemesColoursAndTheDerivedIndicator) {
  toolkit::Theme t = vesmora::darkgrey6();
  EXPECT_EQ(t.name, "DarkGrey6");
  EXPECT_EQ(t.background, "#3e3e3e");
  EXPECT_EQ(t.text, "#ededed");
  EXPECT_EQ(t.input_background, "#68868c");
  EXPECT_EQ(t.button_background, "#405559");
  EXPECT_EQ(t.indicator, "#2c2c2c");
  EXPECT_EQ(t.border_width, 1);
}

}  // namespace
