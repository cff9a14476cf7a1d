// Ctrl and the left mouse button, under a real window manager that puts the
// window in a frame with a title bar. Pressed and let go where it was pressed,
// it is a Ctrl+click as the control under the pointer takes it. Pressed and
// moved, it is a drag from any control: the window follows the pointer exactly
// and the control under the pointer does nothing, until the mouse button is
// let go, with Ctrl still held or not.
#include <memory>
#include <sstream>

#include "toolkit/windowdrag.h"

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

// The summary with each "KEY=value" of `changes` in place of its key's line.
std::string with_changes(std::string summary, const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    std::string key = change.substr(0, change.find('=') + 1);
    size_t line = ("\n" + summary).find("\n" + key);  // where the key's line starts in `summary`
    EXPECT_NE(line, std::string::npos) << "no value keyed " << key;
    if (line != std::string::npos) summary.replace(line, summary.find('\n', line) - line, change);
  }
  return summary;
}

}  // namespace

class CtrlPressTest : public MainWindowTest {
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
  // Where a case presses: a control's left end, or the first row of the data table.
  testsupport::Point press_point(const std::string& key) {
    return key.empty() ? first_row_of(path("DATA-TABLE")) : near_left_of(path(key));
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

  // A Tk button's look; other controls have none that a press changes.
  std::string look_of(const std::string& widget) {
    std::string kind = tk({"winfo", "class", widget});
    if (kind != "Button" && kind != "Checkbutton" && kind != "Radiobutton") return kind;
    return tk({widget, "cget", "-relief"}) + " " + tk({widget, "cget", "-state"});
  }

  std::unique_ptr<testsupport::WindowManager> manager;
};

namespace {

struct DragFrom {
  const char* name;
  const char* key;  // the control's key; empty for the first row of a table
  int dx, dy;       // the pointer's movement between press and release
  bool ctrl_up_first = false;  // Ctrl let go before the mouse button
};

void PrintTo(const DragFrom& d, std::ostream* os) { *os << d.name; }

}  // namespace

class CtrlDragTest : public CtrlPressTest, public testing::WithParamInterface<DragFrom> {};

TEST_P(CtrlDragTest, MovesTheWindowByThePointersMovementAndChangesNothingElse) {
  const DragFrom& d = GetParam();
  testsupport::Point from = press_point(d.key);
  std::string control = *d.key ? path(d.key) : path("DATA-TABLE"), look_before = look_of(control);
  testsupport::Point before = inside();
  std::string values_before = summary(quiet_values());
  std::string focus_before = tk({"focus"}), caret_before = tk({path("PYTHON-PATH"), "index", "insert"});

  ctrl_drag(from, d.dx, d.dy, d.ctrl_up_first);

  // The window manager moves the frame in its own time: under load, a moment later.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  auto moved = [&] { return inside().x == before.x + d.dx && inside().y == before.y + d.dy; };
  while (!moved() && std::chrono::steady_clock::now() < give_up) testsupport::settle(50);
  testsupport::Point after = inside();
  EXPECT_EQ(after.x - before.x, d.dx) << "the window follows the pointer";
  EXPECT_EQ(after.y - before.y, d.dy);
  EXPECT_EQ(events(), std::vector<std::string>{}) << "no button fired";
  EXPECT_EQ(summary(quiet_values()), values_before) << "no field, box, radio button or row changed";
  EXPECT_EQ(look_of(control), look_before) << "a button does not stay pressed";
  EXPECT_EQ(tk({"focus"}), focus_before);
  EXPECT_EQ(tk({path("PYTHON-PATH"), "index", "insert"}), caret_before);
  EXPECT_EQ(tk({path("PYTHON-PATH"), "selection", "present"}), "0");
  EXPECT_EQ(tk({"grab", "current"}), "") << "no dialog opened";
  EXPECT_EQ(app.composed_command(), "");
}

INSTANTIATE_TEST_SUITE_P(EachKindOfControl, CtrlDragTest,
                         testing::Values(DragFrom{"ComposeButton", "GENERATE-CMD", 60, 30},
                                         DragFrom{"ComposeButtonTheSmallestDrag", "GENERATE-CMD", 0,
                                                  -toolkit::kDragThreshold},
                                         DragFrom{"ExitButton", "EXIT", -40, -25},
                                         DragFrom{"ExitButtonCtrlLetGoFirst", "EXIT", 25, 15, true},
                                         DragFrom{"BuildButton", "BUILD", 35, -20},
                                         DragFrom{"AddButton", "ADD-MODULE-NAME", -30, 40},
                                         DragFrom{"CheckBox", "ONEFILE", 50, 10},
                                         DragFrom{"RadioButton", "CLANG", -20, 30},
                                         DragFrom{"TableRow", "", 45, -35},
                                         DragFrom{"TableRowTheSmallestDrag", "", toolkit::kDragThreshold, 0},
                                         DragFrom{"FieldWithTheFocus", "PYTHON-PATH", 30, 30},
                                         DragFrom{"OtherField", "OUTPUT-DIR", -50, 20}),
                         [](const testing::TestParamInfo<DragFrom>& info) { return std::string(info.param.name); });

// A button pressed in a drag has let go of it: the next plain click is a click.
TEST_F(CtrlPressTest, AButtonADragStartedOnTakesTheNextClick) {
  std::string button = path("GENERATE-CMD"), look_before = look_of(button);
  ctrl_drag(near_left_of(button), 40, 20, false);
  EXPECT_EQ(app.composed_command(), "");
  testsupport::settle(500);  // the window manager moves the frame in its own time
  testsupport::click(button);
  EXPECT_TRUE(turn_until([&] { return !app.composed_command().empty(); })) << "the click composed no line";
  testsupport::move_pointer({0, 0});
  testsupport::settle(100);
  EXPECT_EQ(look_of(button), look_before);
}

// Pressed on its down arrow, a scroll bar scrolls for as long as the button is held.
TEST_F(CtrlPressTest, ADragFromAScrollBarLeavesTheBoxWhereItWasAndAClickScrolls) {
  std::string box = path("BUILD-CMD"), bar = box.substr(0, box.rfind('.')) + ".bar";
  std::string lines;
  for (int line = 0; line < 100; ++line) lines += "line " + std::to_string(line) + "\n";
  window().update_text("BUILD-CMD", lines);
  auto down_arrow = [&] {
    return testsupport::Point{testsupport::centre_of(bar).x,
                              number(tk({"winfo", "rooty", bar})) + number(tk({"winfo", "height", bar})) - 4};
  };
  std::string view_before = tk({box, "yview"});
  testsupport::Point before = inside();

  ctrl_drag(down_arrow(), 40, -30, false);
  testsupport::settle(700);  // time enough for a held arrow to scroll on
  EXPECT_EQ(tk({box, "yview"}), view_before);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (inside().y != before.y - 30 && std::chrono::steady_clock::now() < give_up) testsupport::settle(50);
  EXPECT_EQ(inside().x - before.x, 40) << "the window follows the pointer";

  ctrl_drag(down_arrow(), 0, 0, false);
  EXPECT_NE(tk({box, "yview"}), view_before) << "a Ctrl+click on the arrow scrolls";
}

TEST_F(CtrlPressTest, CtrlClickOnTheComposeButtonComposesTheLine) {
  testsupport::Point before = inside();
  ctrl_drag(near_left_of(path("GENERATE-CMD")), 0, 0, false);
  EXPECT_TRUE(turn_until([&] { return !app.composed_command().empty(); })) << "no line composed";
  EXPECT_EQ(tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}), app.composed_command());
  testsupport::Point after = inside();
  EXPECT_EQ(after.x, before.x) << "the window stays where it was";
  EXPECT_EQ(after.y, before.y);
}

namespace {

struct ClickOn {
  const char* name;
  const char* key;    // the control's key; empty for the first row of a table
  int shake;          // the pointer's movement, across and down, between press and release
  std::vector<std::string> changes;  // "KEY=value" as summary() writes it
  const char* caret;  // where the field with the focus has its caret after the click
};

void PrintTo(const ClickOn& c, std::ostream* os) { *os << c.name; }

}  // namespace

class CtrlClickTest : public CtrlPressTest, public testing::WithParamInterface<ClickOn> {};

TEST_P(CtrlClickTest, DoesWhatTheControlDoesOnACtrlClickAndLeavesTheWindowWhereItWas) {
  const ClickOn& c = GetParam();
  testsupport::Point before = inside();
  std::string values_before = summary(quiet_values()), focus_before = tk({"focus"});

  ctrl_drag(press_point(c.key), c.shake, c.shake, false);

  EXPECT_EQ(summary(quiet_values()), with_changes(values_before, c.changes));
  EXPECT_EQ(tk({path("PYTHON-PATH"), "index", "insert"}), c.caret);
  EXPECT_EQ(tk({"focus"}), focus_before);
  EXPECT_EQ(events(), std::vector<std::string>{});
  testsupport::settle(200);  // a window manager would move the frame in its own time
  testsupport::Point after = inside();
  EXPECT_EQ(after.x, before.x) << "the window stays where it was";
  EXPECT_EQ(after.y, before.y);
}

constexpr int kShake = toolkit::kDragThreshold - 1;

INSTANTIATE_TEST_SUITE_P(
    EachKindOfControl, CtrlClickTest,
    testing::Values(ClickOn{"CheckBox", "ONEFILE", 0, {"ONEFILE=1"}, "3"},
                    ClickOn{"CheckBoxWithAShake", "ONEFILE", kShake, {"ONEFILE=1"}, "3"},
                    ClickOn{"RadioButton", "CLANG", 0, {"CLANG=1", "MINGW64=0"}, "3"},
                    ClickOn{"TableRowAddedToTheSelection", "", 0, {"DATA-TABLE=0,"}, "3"},
                    ClickOn{"TableRowWithAShake", "", kShake, {"DATA-TABLE=0,"}, "3"},
                    ClickOn{"FieldPlacesItsCaret", "PYTHON-PATH", 0, {}, "0"}),
    [](const testing::TestParamInfo<ClickOn>& info) { return std::string(info.param.name); });
