// Ctrl and a drag, under a real window manager that puts the window in a
// frame with a title bar: from any control, the window follows the pointer
// exactly and the control under the pointer does nothing, until the mouse
// button is let go, with Ctrl still held or not.
#include <memory>
#include <sstream>

#include "main_window_fixture.h"
#include "window_manager_support.h"

using testsupport::tk;
using testsupport::xdotool;

namespace {

int number(const std::string& text) { return std::stoi(text); }

// Every value of a read but the posted ones, as text that can be compared.
std::string summary(const toolkit::Values& values) {
  std::ostringstream out;
  for (const auto& [key, value] : values) {
    out << key << "=";
    if (auto* text = std::get_if<std::string>(&value)) out << '"' << *text << '"';
    if (auto* chosen = std::get_if<bool>(&value)) out << *chosen;
    if (auto* rows = std::get_if<std::vector<int>>(&value))
      for (int row : *rows) out << row << ",";
    out << "\n";
  }
  return out.str();
}

struct DragFrom {
  const char* name;
  const char* key;  // the control's key; empty for the first row of a table
  int dx, dy;       // the pointer's movement between press and release
  bool ctrl_up_first = false;  // Ctrl let go before the mouse button
};

void PrintTo(const DragFrom& d, std::ostream* os) { *os << d.name; }

}  // namespace

class CtrlDragTest : public MainWindowTest, public testing::WithParamInterface<DragFrom> {
 protected:
  void SetUp() override {
    manager = std::make_unique<testsupport::WindowManager>();
    MainWindowTest::SetUp();
    // openbox takes the screen before it is ready to frame windows, and
    // framing can take a moment more under load.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!framed() && std::chrono::steady_clock::now() < give_up) testsupport::settle(50);
    ASSERT_TRUE(framed()) << "the window manager did not put the window in a frame";
    testsupport::settle(200);
    // Some typed text with the caret at its end, in the field that has the focus.
    testsupport::type_text("abc");
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    manager.reset();
  }

  // In a frame, the inside of the window lies below the frame's top edge,
  // which "wm geometry" gives.
  bool framed() {
    int frame_y = 0;
    std::string geometry = tk({"wm", "geometry", top()});
    return std::sscanf(geometry.c_str(), "%*dx%*d+%*d+%d", &frame_y) == 1 && inside().y > frame_y;
  }

  testsupport::Point inside() {
    toolkit::tcl::call({"update", "idletasks"});
    return {number(tk({"winfo", "rootx", top()})), number(tk({"winfo", "rooty", top()}))};
  }

  // Inside a control's left end: a field's caret would go before its text.
  testsupport::Point near_left_of(const std::string& widget) {
    return {number(tk({"winfo", "rootx", widget})) + 6, testsupport::centre_of(widget).y};
  }

  // The first row of a table's centre, from the table's own geometry.
  testsupport::Point first_row_of(const std::string& tree) {
    std::string item = toolkit::tcl::call({tree, "children", ""}).elements().at(0).text();
    auto box = toolkit::tcl::call({tree, "bbox", item}).elements();
    return {number(tk({"winfo", "rootx", tree})) + box[0].integer() + box[2].integer() / 2,
            number(tk({"winfo", "rooty", tree})) + box[1].integer() + box[3].integer() / 2};
  }

  // Ctrl down, button 1 down, the pointer moved in steps, button up, Ctrl up.
  void ctrl_drag(testsupport::Point from, int dx, int dy, bool ctrl_up_first) {
    testsupport::move_pointer(from);
    testsupport::settle(100);
    xdotool({"keydown", "ctrl"});
    xdotool({"mousedown", "1"});
    testsupport::settle(50);
    for (int step = 1; step <= 4; ++step) {
      xdotool({"mousemove", std::to_string(from.x + dx * step / 4), std::to_string(from.y + dy * step / 4)});
      testsupport::settle(40);
    }
    if (ctrl_up_first) xdotool({"keyup", "ctrl"});
    xdotool({"mouseup", "1"});
    if (!ctrl_up_first) xdotool({"keyup", "ctrl"});
    testsupport::settle(300);
  }

  // The events of the reads in the next moment; a quiet loop gives none.
  std::vector<std::string> events() {
    std::vector<std::string> seen;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
      toolkit::ReadResult r = read();
      if (r.closed || r.event != "--TIMEOUT--") seen.push_back(r.closed ? "closed" : r.event);
    }
    return seen;
  }

  std::unique_ptr<testsupport::WindowManager> manager;
};

TEST_P(CtrlDragTest, MovesTheWindowByThePointersMovementAndChangesNothingElse) {
  const DragFrom& d = GetParam();
  testsupport::Point from = *d.key ? near_left_of(path(d.key)) : first_row_of(path("DATA-TABLE"));
  testsupport::Point before = inside();
  std::string values_before = summary(quiet_values());
  std::string focus_before = tk({"focus"}), caret_before = tk({path("PYTHON-PATH"), "index", "insert"});

  ctrl_drag(from, d.dx, d.dy, d.ctrl_up_first);

  // The window manager moves the frame in its own time: under load, a moment later.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (inside().x != before.x + d.dx && std::chrono::steady_clock::now() < give_up) testsupport::settle(50);
  testsupport::Point after = inside();
  EXPECT_EQ(after.x - before.x, d.dx) << "the window follows the pointer";
  EXPECT_EQ(after.y - before.y, d.dy);
  EXPECT_EQ(events(), std::vector<std::string>{}) << "no button fired";
  EXPECT_EQ(summary(quiet_values()), values_before) << "no field, box, radio button or row changed";
  EXPECT_EQ(tk({"focus"}), focus_before);
  EXPECT_EQ(tk({path("PYTHON-PATH"), "index", "insert"}), caret_before);
  EXPECT_EQ(tk({path("PYTHON-PATH"), "selection", "present"}), "0");
  EXPECT_EQ(tk({"grab", "current"}), "") << "no dialog opened";
  EXPECT_EQ(app.composed_command(), "");
}

INSTANTIATE_TEST_SUITE_P(EachKindOfControl, CtrlDragTest,
                         testing::Values(DragFrom{"ComposeButton", "GENERATE-CMD", 60, 30},
                                         DragFrom{"ComposeButtonWithoutMoving", "GENERATE-CMD", 0, 0},
                                         DragFrom{"ExitButton", "EXIT", -40, -25},
                                         DragFrom{"ExitButtonCtrlLetGoFirst", "EXIT", 25, 15, true},
                                         DragFrom{"BuildButton", "BUILD", 35, -20},
                                         DragFrom{"AddButton", "ADD-MODULE-NAME", -30, 40},
                                         DragFrom{"CheckBox", "ONEFILE", 50, 10},
                                         DragFrom{"RadioButton", "CLANG", -20, 30},
                                         DragFrom{"TableRow", "", 45, -35},
                                         DragFrom{"TableRowWithoutMoving", "", 0, 0},
                                         DragFrom{"FieldWithTheFocus", "PYTHON-PATH", 30, 30},
                                         DragFrom{"OtherField", "OUTPUT-DIR", -50, 20}),
                         [](const testing::TestParamInfo<DragFrom>& info) { return std::string(info.param.name); });
