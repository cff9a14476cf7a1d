// A named set of colours that every window of the toolkit is drawn in.
#pragma once

#include <string>

namespace toolkit {

struct Theme {
  std::string name;
  std::string background;
  std::string text;
  std::string input_background;
  std::string input_text;
  std::string scroll;
  std::string button_text;
  std::string button_background;
  std::string indicator;  // inside of radio and check indicators
  int border_width = 1;
};

// Selects the theme for every window created afterwards.
void select_theme(const Theme& theme);
const Theme& current_theme();

// A Tk font: family (empty for the platform's default) and size in points.
struct Font {
  std::string family;
  int size = 14;
};

}  // namespace toolkit
