// The tables' heading as the pointer goes over it and presses it: readable,
// in the theme's text colour on its field colour, in every state.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "main_window_fixture.h"

using testsupport::tk;
using testsupport::xdotool;

namespace {

int number(const std::string& text) { return std::stoi(text); }

// How many pixels of each colour (#rrggbb) a part of the screen shows.
std::map<std::string, int> colours_on_screen(int x, int y, int width, int height) {
  std::string command = "import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                        std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  std::map<std::string, int> counts;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return counts;
  char line[256];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    size_t hash = text.find(" #");
    if (hash == std::string::npos || text.size() < hash + 8) continue;  // the header line
    std::string colour = text.substr(hash + 1, 7);
    for (char& c : colour) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ++counts[colour];
  }
  return counts;
}

std::string most_common(const std::map<std::string, int>& counts) {
  std::string best;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, best = colour;
  return best;
}

// Pixels within a few steps of `colour` in each channel: glyphs are smoothed,
// so few of a text's pixels have its colour exactly.
int pixels_near(const std::map<std::string, int>& counts, const std::string& colour) {
  auto channel = [](const std::string& c, int i) { return std::stoi(c.substr(1 + 2 * i, 2), nullptr, 16); };
  int near = 0;
  for (const auto& [c, count] : counts) {
    bool close = true;
    for (int i = 0; i < 3; ++i) close = close && std::abs(channel(c, i) - channel(colour, i)) <= 24;
    if (close) near += count;
  }
  return near;
}

struct HeadingState {
  const char* name;
  const char* state;  // as ttk names it; empty for the normal state
  bool pointer_over, pressed;
};

void PrintTo(const HeadingState& h, std::ostream* os) { *os << h.name; }

}  // namespace

class TableHeadingTest : public MainWindowTest, public testing::WithParamInterface<HeadingState> {};

TEST_P(TableHeadingTest, ShowsTheThemesTextOnTheFieldColour) {
  const HeadingState& h = GetParam();
  std::string tree = path("DATA-TABLE");
  std::string first_row = toolkit::tcl::call({tree, "children", ""}).elements().at(0).text();
  int x = number(tk({"winfo", "rootx", tree})), y = number(tk({"winfo", "rooty", tree}));
  int width = number(tk({"winfo", "width", tree}));
  int heading_height = toolkit::tcl::call({tree, "bbox", first_row}).elements().at(1).integer();
  ASSERT_GT(heading_height, 10);

  testsupport::Point heading = {x + width / 2, y + heading_height / 2};
  testsupport::move_pointer(h.pointer_over ? heading : testsupport::centre_of(path("BUILD-CMD")));
  if (h.pressed) xdotool({"mousedown", "1"});
  // The pointer's events reach Tk in their own time: under load, a moment later.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::string states;
  do {
    testsupport::settle(100);
    states = tk({tree, "heading", "c0", "state"});
  } while (*h.state && states.find(h.state) == std::string::npos && std::chrono::steady_clock::now() < give_up);
  toolkit::tcl::call({"update", "idletasks"});  // drawn in that state
  testsupport::settle(100);
  auto colours = colours_on_screen(x + 4, y + 3, width - 8, heading_height - 6);
  if (h.pressed) xdotool({"mouseup", "1"});
  testsupport::settle(100);

  if (*h.state) {
    EXPECT_NE(states.find(h.state), std::string::npos) << "the heading is " << states;
  }
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview.Heading", "-background", h.state}), "#68868c");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview.Heading", "-foreground", h.state}), "#ededed");
  EXPECT_EQ(most_common(colours), "#68868c") << "the heading's background on the screen";
  EXPECT_GT(pixels_near(colours, "#ededed"), 20) << "its text on the screen";
}

INSTANTIATE_TEST_SUITE_P(EachState, TableHeadingTest,
                         testing::Values(HeadingState{"Normal", "", false, false},
                                         HeadingState{"UnderTheMouse", "active", true, false},
                                         HeadingState{"Pressed", "pressed", true, true}),
                         [](const testing::TestParamInfo<HeadingState>& info) { return std::string(info.param.name); });
