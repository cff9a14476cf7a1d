// The theme "DarkGrey6" and the HSL arithmetic behind its indicator colour.
#include "theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vesmora {
namespace {

// Builds a fixed theme record and computes one of its colours from two others. Hex text is parsed
// into channel fractions, converted to hue, saturation and lightness, given a new lightness, and
// converted back to hex text. Hue and saturation come from the background alone; the text colour
// only sets how far and which way the lightness moves.
struct Rgb {
  double r, g, b;  // 0 to 1
};

struct Hsl {
  double h, s, l;  // 0 to 1
};

Rgb parse(std::string_view hex) {
  unsigned r, g, b;
  std::string text(hex);
  // %2x also accepts a single digit, so "#12345" would still fill three numbers; the length test
  // turns it away, along with trailing characters.
  if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
    throw std::invalid_argument("not a #rrggbb colour: " + text);
  return {r / 255.0, g / 255.0, b / 255.0};
}

Hsl to_hsl(Rgb c) {
  double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  double l = (high + low) / 2, range = high - low;
  // Greys leave here, since the divisions below need a range above zero.
  if (range == 0) return {0, 0, l};
  double s = l > 0.5 ? range / (2 - high - low) : range / (high + low);
  double h;
  if (high == c.r) {
    // Adding 6, a full turn, keeps the hue from going negative when blue exceeds green.
    h = (c.g - c.b) / range + (c.g < c.b ? 6 : 0);
  } else if (high == c.g) {
    h = (c.b - c.r) / range + 2;
  } else {
    h = (c.r - c.g) / range + 4;
  }
  return {h / 6, s, l};
}

double hue_channel(double p, double q, double t) {
  // The callers shift a hue by at most a third, so one turn either way brings it back into range.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Rgb to_rgb(Hsl c) {
  if (c.s == 0) return {c.l, c.l, c.l};
  double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  double p = 2 * c.l - q;
  return {hue_channel(p, q, c.h + 1.0 / 3), hue_channel(p, q, c.h), hue_channel(p, q, c.h - 1.0 / 3)};
}

int channel_byte(double v) { return std::clamp(static_cast<int>(v * 255), 0, 255); }

}  // namespace

std::string derive_indicator_colour(std::string_view text, std::string_view background) {
  Hsl fore = to_hsl(parse(text)), back = to_hsl(parse(background));
  // Lightness on the 0-255 scale of the channels, moved by a tenth of the gap.
  double step = std::abs(fore.l - back.l) * 255 / 10;
  // For #ededed on #3e3e3e the lightnesses are 237 and 62, the step is 17.5 and the result 44.5,
  // which channel_byte cuts to 44: "#2c2c2c".
  double lightness = back.l * 255 + (fore.l > back.l ? -step : step);
  back.l = std::clamp(lightness / 255, 0.0, 1.0);
  Rgb c = to_rgb(back);
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channel_byte(c.r), channel_byte(c.g), channel_byte(c.b));
  return hex;
}

toolkit::Theme darkgrey6() {
  toolkit::Theme t;
  t.name = "DarkGrey6";
  t.background = "#3e3e3e";
  t.text = "#ededed";
  t.input_background = "#68868c";
  t.input_text = "#ededed";
  t.scroll = "#68868c";
  t.button_text = "#FFFFFF";
  t.button_background = "#405559";
  // Reads text and background from the record, so both must be set before this line.
  t.indicator = derive_indicator_colour(t.text, t.background);
  t.border_width = 1;
  return t;
}

}  // namespace vesmora
