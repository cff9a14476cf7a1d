// The main window as a person uses it: its first state, clicks on its
// controls and tables, the browse dialogs, resizing, its colours and its end.
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "toolkit/tcl.h"

using testsupport::click;
using testsupport::click_at;
using testsupport::tk;
using toolkit::is_chosen;
using toolkit::selection_of;
using toolkit::text_of;

namespace {

// Check box keys that must start unticked. The first test also requires a bool under each of them,
// so a key the window no longer has fails there instead of passing as "not chosen".
const char* plugin_keys[] = {"EVENTLET", "GEVENT",  "GI",      "GLFW",      "KIVY",       "MATPLOTLIB", "NO-QT",
                             "NUMPY",    "PMW-FREEZER", "PYLINT-WARNINGS", "PYQT5", "PYQT6",  "PYSIDE2",
                             "PYSIDE6",  "PYWEBVIEW", "TENSORFLOW", "TK-INTER", "TORCH", "TRIO", "UPX"};

// Reads the leading integer of a Tk answer. std::stoi throws on empty text, so a query that yields
// nothing stops the test rather than counting as 0.
int number(const std::string& text) { return std::stoi(text); }

}  // namespace

TEST_F(MainWindowTest, FirstShowHasEmptyFieldsDefaultChoicesAndFocusOnTheInterpreter) {
  toolkit::Values v = quiet_values();
  for (const char* key : {"PYTHON-PATH", "PY-PATH", "OUTPUT-DIR", "OUTPUT-FILENAME", "BUILD-CMD"})
    EXPECT_EQ(text_of(v, key), "") << key;
  for (const char* key : {"MINGW64", "ENABLE-CONSOLE", "NUITKATOOLCHAIN"}) EXPECT_TRUE(is_chosen(v, key)) << key;
  for (const char* key : {"CLANG", "MSVC", "DISABLE-CONSOLE", "SYSTEMTOOLCHAIN", "LOCALTOOLCHAIN", "ONEFILE"})
    EXPECT_FALSE(is_chosen(v, key)) << key;
  for (const char* key : plugin_keys) {
    // The type is asserted first, so that a false from is_chosen below means an unticked box and
    // not a missing value.
    ASSERT_TRUE(std::holds_alternative<bool>(toolkit::value_at(v, key))) << key;
    EXPECT_FALSE(is_chosen(v, key)) << key;
  }
  EXPECT_EQ(selection_of(v, "DATA-TABLE"), std::vector<int>{});
  EXPECT_EQ(selection_of(v, "MODULE-TABLE"), std::vector<int>{});
  // The output pane takes no part in the values at all, hence a count of the key rather than a
  // comparison with empty text.
  EXPECT_EQ(v.count("BUILD-OUTPUT"), 0u);
  EXPECT_NEAR(std::stod(tk({"tk", "scaling"})), 1.0, 0.001) << "one pixel per point";
  // The font is the one the field itself is configured with; an ascent in the answer shows that Tk
  // could resolve it.
  EXPECT_EQ(tk({"font", "metrics", tk({path("PYTHON-PATH"), "cget", "-font"}), "-ascent"}).empty(), false);
  // The children of the item "" are the table's top-level rows, so a non-empty list means that at
  // least one row exists.
  EXPECT_EQ(tk({path("DATA-TABLE"), "children", ""}).empty(), false) << "the table starts with one empty row";
  EXPECT_EQ(tk({"focus"}), path("PYTHON-PATH"));
  EXPECT_EQ(tk({"wm", "title", top()}), "vesmora");
  EXPECT_EQ(text_of(v, "BUILD-CMD"), "");
}

TEST_F(MainWindowTest, WindowIsCentredOnTheScreen) {
  int width = number(tk({"winfo", "width", top()})), height = number(tk({"winfo", "height", top()}));
  int screen_width = number(tk({"winfo", "screenwidth", top()}));
  int screen_height = number(tk({"winfo", "screenheight", top()}));
  // Both halves are rounded down separately. A window 801 wide on a screen 1280 wide is expected
  // at 640 - 400 = 240, while (1280 - 801) / 2 gives 239; the tolerance of 1 accepts either way of
  // rounding.
  EXPECT_NEAR(number(tk({"winfo", "rootx", top()})), screen_width / 2 - width / 2, 1);
  EXPECT_NEAR(number(tk({"winfo", "rooty", top()})), screen_height / 2 - height / 2, 1);
}

TEST_F(MainWindowTest, RadioAndCheckClicksChangeValuesWithoutAnEvent) {
  click(path("CLANG"));
  click(path("ONEFILE"));
  click(path("KIVY"));
  click(path("SYSTEMTOOLCHAIN"));
  click(path("DISABLE-CONSOLE"));
  // quiet_values expects the read to time out, so this line also checks that none of the five
  // clicks was queued as an event.
  toolkit::Values v = quiet_values();
  EXPECT_TRUE(is_chosen(v, "CLANG"));
  EXPECT_FALSE(is_chosen(v, "MINGW64"));
  EXPECT_FALSE(is_chosen(v, "MSVC"));
  EXPECT_TRUE(is_chosen(v, "ONEFILE"));
  EXPECT_TRUE(is_chosen(v, "KIVY"));
  EXPECT_TRUE(is_chosen(v, "SYSTEMTOOLCHAIN"));
  EXPECT_FALSE(is_chosen(v, "NUITKATOOLCHAIN"));
  EXPECT_TRUE(is_chosen(v, "DISABLE-CONSOLE"));
  EXPECT_FALSE(is_chosen(v, "ENABLE-CONSOLE"));

  click(path("ONEFILE"));  // a second click unticks
  click(path("CLANG"));    // clicking the chosen radio keeps it chosen
  v = quiet_values();
  EXPECT_FALSE(is_chosen(v, "ONEFILE"));
  EXPECT_TRUE(is_chosen(v, "CLANG"));
}

TEST_F(MainWindowTest, DisabledToolchainButtonCannotBeChosen) {
  EXPECT_EQ(tk({path("LOCALTOOLCHAIN"), "cget", "-state"}), "disabled");
  click(path("LOCALTOOLCHAIN"));
  toolkit::Values v = quiet_values();
  EXPECT_FALSE(is_chosen(v, "LOCALTOOLCHAIN"));
  EXPECT_TRUE(is_chosen(v, "NUITKATOOLCHAIN"));
}

TEST_F(MainWindowTest, TableSelectionIsReportedTopRowFirst) {
  std::string tree = path("DATA-TABLE");
  // Finds the screen position of a row's middle. Tk's bbox gives x, y, width and height relative
  // to the table, while the click needs screen coordinates, so the table's root position is added:
  // origin (100, 200) and box 1 20 150 18 give (176, 229). The item is looked up on every call,
  // which keeps the lambda valid after update_rows. The row must be in view, because Tk returns an
  // empty box for one that is not.
  auto row_centre = [&](int index) {
    std::string item = toolkit::tcl::call({tree, "children", ""}).elements().at(index).text();
    auto box = toolkit::tcl::call({tree, "bbox", item}).elements();
    testsupport::Point origin = {number(tk({"winfo", "rootx", tree})), number(tk({"winfo", "rooty", tree}))};
    return testsupport::Point{origin.x + box[0].integer() + box[2].integer() / 2,
                              origin.y + box[1].integer() + box[3].integer() / 2};
  };
  click_at(row_centre(0));
  EXPECT_EQ(selection_of(quiet_values(), "DATA-TABLE"), std::vector<int>{0}) << "the initial empty row";

  window().update_rows("DATA-TABLE", {"a", "b", "c", "d"});
  EXPECT_EQ(selection_of(quiet_values(), "DATA-TABLE"), std::vector<int>{}) << "replacing rows clears the selection";
  // Tk has to lay out the new rows before bbox can tell where they are.
  testsupport::settle(50);
  click_at(row_centre(2));
  // The lower row is clicked first on purpose: the expected {0, 2} follows the order of the rows,
  // not that of the clicks.
  click_at(row_centre(0), "ctrl");
  EXPECT_EQ(selection_of(quiet_values(), "DATA-TABLE"), (std::vector<int>{0, 2}));
  EXPECT_EQ(selection_of(quiet_values(), "MODULE-TABLE"), std::vector<int>{});
  click_at(row_centre(2), "ctrl");
  EXPECT_EQ(selection_of(quiet_values(), "DATA-TABLE"), std::vector<int>{0}) << "a second Ctrl+click removes the row";
  // The range runs upwards from row 2 to row 0 and takes in row 1, which was not clicked itself.
  click_at(row_centre(0), "shift");  // from the row clicked without a key
  EXPECT_EQ(selection_of(quiet_values(), "DATA-TABLE"), (std::vector<int>{0, 1, 2}));
}

TEST_F(MainWindowTest, EnterInAFieldDoesNothingAndInTheCommandBoxBreaksTheLine) {
  click(path("PY-PATH"));
  testsupport::type_text("app.py");
  testsupport::press("Return");
  click(path("BUILD-CMD"));
  testsupport::type_text("x");
  testsupport::press("Return");
  testsupport::type_text("y");
  // Besides fetching the texts, this read would fail if either Enter had sent an event.
  toolkit::Values v = quiet_values();
  EXPECT_EQ(text_of(v, "PY-PATH"), "app.py");
  EXPECT_EQ(text_of(v, "BUILD-CMD"), "x\ny");
  // A Tk text widget keeps a newline of its own after the last character; "end-1c" leaves it out,
  // so the raw content can be compared with the reported value.
  EXPECT_EQ(tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}), "x\ny");
}

// Adds real files for the dialogs to choose, and a way to drive a modal dialog while the window is
// being read.
class BrowseTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the folder, and create_directories accepts one that already exists.
    folder = std::filesystem::temp_directory_path() / ("vesmora-browse-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The files are empty but must exist, since Tk's open dialog refuses a name that is not there.
    for (const char* name : {"python", "app.py"}) std::ofstream(folder / name) << "";
    // Tk's dialogs reopen in the folder they last showed, and warn when it is
    // gone: the folder stays until the process ends.
    static std::filesystem::path made;
    // Registered only once, while the path is still empty. The static path is constructed before
    // the handler is registered, so at exit the handler runs before the path is destroyed.
    if (made.empty()) std::atexit([] { std::filesystem::remove_all(made); });
    made = folder;
  }

  // Clicks a browse button, answers its dialog, and returns the next values.
  toolkit::Values browse(const std::string& button, const std::string& title, const std::string& typed,
                         const std::string& keys) {
    click(button);  // the dialog opens inside the next read
    // Has to be set up before the read, which does not come back while the dialog is open. The
    // lambda holds the parameters by reference, so it must not outlive this call.
    testsupport::Later answer([&] { testsupport::answer_window(title, typed, keys); });
    // A timeout without values is read again; values or some other event end the loop.
    toolkit::ReadResult r = read();
    while (r.event == "--TIMEOUT--" && !r.values) r = read();
    EXPECT_EQ(r.event, "--TIMEOUT--") << "a browse button sends no event";
    return r.values ? *r.values : toolkit::Values{};
  }

  std::filesystem::path folder;
};

TEST_F(BrowseTest, ChosenFileGoesOnlyIntoItsOwnField) {
  // Text already in the field shows that the chosen path replaces it and is not appended.
  click(path("PYTHON-PATH"));
  testsupport::type_text("typed");
  std::string interpreter = (folder / "python").string(), script = (folder / "app.py").string();
  // Two buttons carry this caption; index 0 belongs to the interpreter and index 1 to the script.
  toolkit::Values v = browse(widget_with_text("选择文件", 0), "Open", interpreter, "Return");
  EXPECT_EQ(text_of(v, "PYTHON-PATH"), interpreter);
  EXPECT_EQ(text_of(v, "PY-PATH"), "");

  v = browse(widget_with_text("选择文件", 1), "Open", script, "Return");
  EXPECT_EQ(text_of(v, "PY-PATH"), script);
  EXPECT_EQ(text_of(v, "PYTHON-PATH"), interpreter);
  EXPECT_EQ(text_of(v, "OUTPUT-DIR"), "");
}

TEST_F(BrowseTest, CancelledDialogsChangeNothing) {
  // With "dist" in place, a cancel that wrote an empty path into the field would be noticed.
  click(path("OUTPUT-DIR"));
  testsupport::type_text("dist");
  toolkit::Values v = browse(widget_with_text("选择文件", 0), "Open", "", "Escape");
  EXPECT_EQ(text_of(v, "PYTHON-PATH"), "");
  v = browse(widget_with_text("选择目录"), "Choose Directory", "", "Escape");
  EXPECT_EQ(text_of(v, "OUTPUT-DIR"), "dist");
}

TEST_F(BrowseTest, ChosenFolderGoesIntoTheOutputDirectory) {
  // This dialog is given Enter twice, where the open dialog above needs it once.
  toolkit::Values v = browse(widget_with_text("选择目录"), "Choose Directory", folder.string(), "Return Return");
  EXPECT_EQ(text_of(v, "OUTPUT-DIR"), folder.string());
}

TEST_F(MainWindowTest, ResizingGrowsOnlyTheFramesOfTheTablesAndTheTextBoxes) {
  auto size = [&](const std::string& w) {
    return std::pair{number(tk({"winfo", "width", w})), number(tk({"winfo", "height", w}))};
  };
  std::string data_frame = widget_with_text("需要的数据文件"), module_frame = widget_with_text("需要的模块");
  std::string command_box = path("BUILD-CMD"), pane = path("BUILD-OUTPUT");
  std::vector<std::string> fixed = {path("PYTHON-PATH"), widget_with_text("额外插件"), widget_with_text("C编译器选择"),
                                    path("GENERATE-CMD"), path("EXIT")};
  std::vector<std::pair<int, int>> fixed_before;
  for (auto& w : fixed) fixed_before.push_back(size(w));
  auto data_before = size(data_frame), module_before = size(module_frame);
  auto command_before = size(command_box), pane_before = size(pane);
  int x_before = number(tk({"winfo", "x", path("EXIT")}));

  int width = number(tk({"winfo", "width", top()})), height = number(tk({"winfo", "height", top()}));
  // A geometry without an offset changes only the size and leaves the position to stand.
  tk({"wm", "geometry", top(), std::to_string(width + 200) + "x" + std::to_string(height + 100)});
  testsupport::settle(200);

  // The two table frames share the 200 extra pixels of width, 100 each, and keep their height. The
  // command box and the pane each take the full 200 in width but split the 100 of height, 50 each.
  // Shared amounts may be off by one pixel from rounding.
  EXPECT_NEAR(size(data_frame).first - data_before.first, 100, 1);
  EXPECT_NEAR(size(module_frame).first - module_before.first, 100, 1);
  EXPECT_EQ(size(data_frame).second, data_before.second);
  EXPECT_EQ(size(command_box).first - command_before.first, 200);
  EXPECT_EQ(size(pane).first - pane_before.first, 200);
  EXPECT_NEAR(size(command_box).second - command_before.second, 50, 1);
  EXPECT_NEAR(size(pane).second - pane_before.second, 50, 1);
  for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(size(fixed[i]), fixed_before[i]) << fixed[i];
  EXPECT_EQ(number(tk({"winfo", "x", path("EXIT")})), x_before) << "buttons stay at the left";
}

TEST_F(MainWindowTest, EveryKindOfElementIsDrawnInTheDarkGreyTheme) {
  struct Expect {
    std::string widget, option, colour;
  };
  std::string label = widget_with_text("构建命令:");
  // The colours are compared as text, so the case of the hex digits counts: "#FFFFFF" and
  // "#ffffff" would not match.
  std::vector<Expect> expected = {
      {top(), "-background", "#3e3e3e"},
      {label, "-background", "#3e3e3e"},
      {label, "-foreground", "#ededed"},
      {widget_with_text("需要的模块"), "-background", "#3e3e3e"},
      {widget_with_text("需要的模块"), "-foreground", "#ededed"},
      {path("PYTHON-PATH"), "-background", "#68868c"},
      {path("PYTHON-PATH"), "-foreground", "#ededed"},
      {path("PYTHON-PATH"), "-selectbackground", "#ededed"},
      {path("PYTHON-PATH"), "-selectforeground", "#68868c"},
      {path("PYTHON-PATH"), "-insertbackground", "#ededed"},
      {path("BUILD-CMD"), "-background", "#68868c"},
      {path("BUILD-OUTPUT"), "-background", "#68868c"},
      {path("BUILD-OUTPUT"), "-foreground", "#ededed"},
      {path("BUILD"), "-background", "#405559"},
      {path("BUILD"), "-foreground", "#FFFFFF"},
      {path("BUILD"), "-activebackground", "#FFFFFF"},
      {path("BUILD"), "-activeforeground", "#405559"},
      {path("BUILD"), "-highlightcolor", "#FFFFFF"},
      {path("BUILD"), "-highlightbackground", "#3e3e3e"},
      {widget_with_text("选择文件"), "-background", "#405559"},
      {path("CLANG"), "-background", "#3e3e3e"},
      {path("CLANG"), "-activebackground", "#3e3e3e"},
      {path("CLANG"), "-foreground", "#ededed"},
      {path("CLANG"), "-selectcolor", "#2c2c2c"},
      {path("KIVY"), "-selectcolor", "#2c2c2c"},
      {path("KIVY"), "-highlightcolor", "#ededed"},
  };
  for (const Expect& e : expected) EXPECT_EQ(tk({e.widget, "cget", e.option}), e.colour) << e.widget << e.option;
  // Themed widgets take their colours from a style instead of options of their own, so these are
  // looked up by style name; a last argument such as "selected" asks for the colour in that state.
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview", "-background"}), "#3e3e3e");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview", "-fieldbackground"}), "#3e3e3e");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview", "-background", "selected"}), "#405559");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview", "-foreground", "selected"}), "#FFFFFF");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Treeview.Heading", "-background"}), "#68868c");
  EXPECT_EQ(tk({"ttk::style", "lookup", "Toolkit.Vertical.TScrollbar", "-troughcolor"}), "#68868c");
  // Ties the lookups above to the real table, which could otherwise be using a different style.
  EXPECT_EQ(tk({path("DATA-TABLE"), "cget", "-style"}), "Toolkit.Treeview");

  window().set_enabled("BUILD", false);
  EXPECT_EQ(tk({path("BUILD"), "cget", "-state"}), "disabled");
  EXPECT_EQ(tk({path("BUILD"), "cget", "-background"}), "#405559");
}

TEST_F(MainWindowTest, ExitButtonEndsTheLoop) {
  click(path("EXIT"));
  // A false from turn is the signal to stop, the same one that makes turn_until give up.
  EXPECT_FALSE(app.turn());
  // TearDown closes the window once more, so close has to accept repeated calls.
  window().close();
  EXPECT_TRUE(window().closed());
}

TEST_F(MainWindowTest, CloseBoxEndsTheLoopAndClosingAgainIsHarmless) {
  ASSERT_EQ(std::system((std::string(CLOSE_WINDOW) + " vesmora").c_str()), 0);
  // The condition never holds, so this simply runs the loop until turn returns false or two
  // seconds pass. Both give false; the check of closed() that follows tells them apart.
  EXPECT_TRUE(turn_until([] { return false; }) == false);
  EXPECT_TRUE(window().closed());
  window().close();
  // After the close a read carries a null values pointer, which is why quiet_values and browse
  // test it before dereferencing.
  toolkit::ReadResult r = read();
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(r.values, nullptr);
}

TEST_F(MainWindowTest, CtrlDragMovesTheWindow) {
  int x = number(tk({"winfo", "rootx", top()})), y = number(tk({"winfo", "rooty", top()}));
  testsupport::Point start = testsupport::centre_of(widget_with_text("构建命令:"));
  // With --sync, xdotool waits until the pointer has arrived, so the button goes down on the
  // label. Ctrl is pressed before the button so that the press already counts as a Ctrl+click.
  testsupport::xdotool({"mousemove", "--sync", std::to_string(start.x), std::to_string(start.y)});
  testsupport::xdotool({"keydown", "ctrl"});
  testsupport::xdotool({"mousedown", "1"});
  testsupport::settle(50);
  // Positions are computed from the starting point, so steps do not add up errors: the last one is
  // 4 * 10 = 40 right and 4 * 5 = 20 down, the shift expected of the window. The pause lets Tk
  // handle each move.
  for (int step = 1; step <= 4; ++step) {
    testsupport::xdotool({"mousemove", std::to_string(start.x + 10 * step), std::to_string(start.y + 5 * step)});
    testsupport::settle(30);
  }
  testsupport::xdotool({"mouseup", "1"});
  // The key state belongs to the X server, not to this window; left down, Ctrl would alter the
  // input of later tests.
  testsupport::xdotool({"keyup", "ctrl"});
  testsupport::settle(100);
  EXPECT_EQ(number(tk({"winfo", "rootx", top()})), x + 40);
  EXPECT_EQ(number(tk({"winfo", "rooty", top()})), y + 20);
}
