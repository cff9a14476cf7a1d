// Where a new window goes: centred where it fits, on the screen where it does not.
#include <gtest/gtest.h>

#include "toolkit/placement.h"

namespace {

struct Placement {
  const char* what;
  int width, height, screen_width, screen_height;
  int x, y;
};

TEST(CentredPosition, CentresAndKeepsTheTopLeftCornerOnTheScreen) {
  const Placement cases[] = {
      {"fits: centred", 1489, 851, 1920, 1080, 215, 114},
      {"odd sizes: halves truncated", 101, 51, 200, 100, 49, 24},
      {"exactly the screen", 1366, 768, 1366, 768, 0, 0},
      {"wider and taller than the screen", 1489, 851, 1366, 768, 0, 0},
      {"only wider", 1489, 500, 1366, 768, 0, 134},
      {"only taller", 800, 851, 1366, 768, 283, 0},
  };
  for (const Placement& c : cases) {
    toolkit::ScreenPosition at = toolkit::centred_position(c.width, c.height, c.screen_width, c.screen_height);
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
  }
}

}  // namespace
