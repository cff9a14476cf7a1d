// Where a new window goes on the screen (no Tk: the arithmetic alone).
#pragma once

#include <algorithm>

namespace toolkit {

struct ScreenPosition {
  int x, y;
};

// Centred; pulled back where it would cross the right or bottom edge; and
// never left of or above the screen, so that a window larger than the screen
// keeps its title bar and close box on it.
inline ScreenPosition centred_position(int width, int height, int screen_width, int screen_height) {
  double x = screen_width / 2.0 - width / 2.0;
  double y = screen_height / 2.0 - height / 2.0;
  if (y + height > screen_height) y = screen_height - height;
  if (x + width > screen_width) x = screen_width - width;
  return {static_cast<int>(std::max(x, 0.0)), static_cast<int>(std::max(y, 0.0))};
}

}  // namespace toolkit
