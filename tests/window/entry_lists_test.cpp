// The data and module entry lists as a person fills them: the add buttons, the
// system's dialogs and the text prompt answered with real keys and clicks,
// the delete buttons on selected rows, and the entries in the composed line.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "main_window_fixture.h"
#include "toolkit/tcl.h"

using testsupport::click;
using testsupport::click_at;
using testsupport::press;
using testsupport::tk;
using testsupport::type_text;
using toolkit::selection_of;
using Rows = std::vector<std::string>;

namespace {

// std::stoi throws on text that does not begin with a number, so an empty answer from Tk ends the
// test with an exception instead of passing as 0.
int number(const std::string& text) { return std::stoi(text); }

// What a text prompt showed while it was open.
struct PromptSeen {
  // The text fields hold Tk's answers as strings, unconverted, so a colour or a width is compared
  // exactly as the widget reports it.
  std::string title, message, field_text, focus, field_background, field_width;
  // These stay empty unless the prompt holds exactly one button with that text, so a missing or
  // doubled button fails the comparisons instead of describing the wrong widget.
  std::string ok_text, ok_foreground, ok_background, ok_width, ok_height, cancel_width, font_size;
  // Pixels from the screen's centre to the window's centre: positive is to the right or below,
  // negative to the left or above.
  int off_centre_x = 0, off_centre_y = 0;
  testsupport::Point cancel{0, 0};
};

// Looks at the pop-ups from Tk's own thread while a handler waits in them, and
// hands the position of a prompt's "Cancel" to the thread that answers it.
class PopupWatch {
 public:
  // The main window's path is stored before the first look is scheduled, so the looks can read it
  // without the lock. The state is shared with the scheduled callbacks, since one of them can
  // still be waiting when the watch itself is gone.
  explicit PopupWatch(std::string main_top) : state_(std::make_shared<State>()) {
    state_->main_top = std::move(main_top);
    schedule(state_);
  }
  // Nothing is cancelled here. The look that is still pending finds the flag, returns without
  // scheduling another and releases its share of the state. That takes a further turn of the event
  // loop, which is why TearDown settles for longer than the interval between looks.
  ~PopupWatch() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
  }
  PopupWatch(const PopupWatch&) = delete;
  PopupWatch& operator=(const PopupWatch&) = delete;

  // Returns a copy made under the lock, so the caller's list outlives the watch and does not
  // change when a later look adds a prompt.
  std::vector<PromptSeen> prompts() {
    std::lock_guard lock(state_->mutex);
    return state_->prompts;
  }
  // Called from the answering thread: the centre of the open prompt's "Cancel".
  testsupport::Point cancel_of(const std::string& title) {
    std::unique_lock lock(state_->mutex);
    // The wait lets go of the mutex, so look() can add the prompt meanwhile. The condition is also
    // tested before waiting, so a prompt recorded earlier is found at once. After 15 seconds
    // without one the result is the point {0, 0}.
    state_->changed.wait_for(lock, std::chrono::seconds(15), [&] { return find(title) != nullptr; });
    const PromptSeen* seen = find(title);
    return seen ? seen->cancel : testsupport::Point{0, 0};
  }

 private:
  // The mutex guards the flag and both lists, which the answering thread and Tk's thread share.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    std::string main_top;
    // Kept by window path and not by title, so a prompt is described once, in the state it had
    // when it first became ready, and not again after text was typed into it.
    std::vector<std::string> looked_at;  // Tk paths of the prompts already seen
    std::vector<PromptSeen> prompts;
  };

  // The caller must hold the mutex for as long as it uses the result: the pointer leads into the
  // vector, and the next push_back may move its elements. With equal titles the earliest prompt is
  // found.
  const PromptSeen* find(const std::string& title) const {
    for (const PromptSeen& p : state_->prompts)
      if (p.title == title) return &p;
    return nullptr;
  }

  // Each callback runs once and schedules its successor only after its own look has ended, so two
  // looks of one watch never overlap. It holds its own share of the state and no pointer to the
  // watch.
  static void schedule(std::shared_ptr<State> state) {
    testsupport::in_event_loop(30, [state] {
      {
        // The lock ends with this block because look() takes the same mutex, and a std::mutex
        // locked twice by one thread is an error.
        std::lock_guard lock(state->mutex);
        if (state->stopped) return;
      }
      look(*state);
      schedule(state);
    });
  }

  // Searches depth first: a child is tested before what lies below it, and its whole subtree
  // before the next sibling. The first match wins, and an empty string means there is none.
  // Widgets nested in frames are found this way whatever the layout.
  static std::string child_of_class(const std::string& parent, const std::string& cls) {
    for (const auto& child : toolkit::tcl::call({"winfo", "children", parent}).elements()) {
      std::string path = child.text();
      if (tk({"winfo", "class", path}) == cls) return path;
      std::string below = child_of_class(path, cls);
      if (!below.empty()) return below;
    }
    return {};
  }

  // Runs inside the event loop, which keeps turning while a handler waits in a pop-up. One pass
  // looks at each window directly under "." and records the prompts that are ready; one that is
  // not ready yet is left for the next pass.
  static void look(State& state) {
    for (const auto& child : toolkit::tcl::call({"winfo", "children", "."}).elements()) {
      std::string top = child.text();
      if (top == state.main_top || tk({"winfo", "class", top}) != "Toplevel") continue;
      // Ready for input once it holds the grab and X has given it the focus.
      if (tk({"grab", "current"}) != top || !holds_focus(top)) continue;
      std::string field = child_of_class(top, "Entry");
      // Only a pop-up with an entry field counts as a prompt. One without, such as a plain
      // message, is passed over and not marked as looked at.
      if (field.empty()) continue;
      {
        // The lock is held for the lookup alone, so the answering thread is not kept waiting
        // during the many Tk calls of describe(). Nothing can slip in between, as only the looks
        // add to this list and they run one after another.
        std::lock_guard lock(state.mutex);
        if (std::find(state.looked_at.begin(), state.looked_at.end(), top) != state.looked_at.end()) continue;
      }
      PromptSeen seen = describe(top, field);
      std::lock_guard lock(state.mutex);
      state.looked_at.push_back(top);
      state.prompts.push_back(seen);
      // Wakes cancel_of(), which may already be waiting for this prompt. The prompt is in the list
      // before the signal, so the waiting thread finds it when it tests its condition.
      state.changed.notify_all();
    }
  }

  // Tk answers with an empty string while no window of the application has the focus. That must be
  // ruled out first, because "winfo toplevel" needs a real window path.
  static bool holds_focus(const std::string& top) {
    std::string focus = tk({"focus"});
    return !focus.empty() && tk({"winfo", "toplevel", focus}) == top;
  }

  static PromptSeen describe(const std::string& top, const std::string& field) {
    PromptSeen seen;
    seen.title = tk({"wm", "title", top});
    seen.message = tk({child_of_class(top, "Label"), "cget", "-text"});
    seen.field_text = tk({field, "get"});
    // When the focus is elsewhere the path of the focused widget is kept, so a failed comparison
    // with "field" shows where it went.
    seen.focus = tk({"focus"}) == field ? "field" : tk({"focus"});
    seen.field_background = tk({field, "cget", "-background"});
    seen.field_width = tk({field, "cget", "-width"});
    // The field's font may be given as a name or a description; "font actual" resolves either, so
    // that the size can be read on its own.
    seen.font_size = tk({"font", "actual", tk({field, "cget", "-font"}), "-size"});
    // A window at x 440 that is 400 wide, on a screen 1280 wide, gives 440 + 200 - 640 = 0.
    // Integer division drops half a pixel from an odd width, so a centred window may come out one
    // pixel off, which the test allows.
    seen.off_centre_x = number(tk({"winfo", "rootx", top})) + number(tk({"winfo", "width", top})) / 2 -
                        number(tk({"winfo", "screenwidth", top})) / 2;
    seen.off_centre_y = number(tk({"winfo", "rooty", top})) + number(tk({"winfo", "height", top})) / 2 -
                        number(tk({"winfo", "screenheight", top})) / 2;
    auto ok = testsupport::widgets_with_text(top, "Ok"), cancel = testsupport::widgets_with_text(top, "Cancel");
    if (ok.size() == 1) {
      seen.ok_text = "Ok";
      seen.ok_foreground = tk({ok[0], "cget", "-foreground"});
      seen.ok_background = tk({ok[0], "cget", "-background"});
      seen.ok_width = tk({ok[0], "cget", "-width"});
      seen.ok_height = tk({ok[0], "cget", "-height"});
    }
    if (cancel.size() == 1) {
      seen.cancel_width = tk({cancel[0], "cget", "-width"});
      // Worked out here, on Tk's thread, because the answering thread must not call into the Tcl
      // interpreter. It needs only the finished screen position for its click.
      seen.cancel = testsupport::centre_of(cancel[0]);
    }
    return seen;
  }

  std::shared_ptr<State> state_;
};

// The title is placed in a pattern anchored at both ends, so a window whose title merely contains
// it does not match. Characters with a special meaning in a regular expression would act as such.
bool window_shown(const std::string& title) {
  try {
    return !testsupport::xdotool_output({"search", "--onlyvisible", "--name", "^" + title + "$"}).empty();
  } catch (const std::runtime_error&) {  // xdotool fails when it finds none
    return false;
  }
}

// The folder dialog ends on Enter only when the typed folder is the one it
// shows; otherwise Enter first goes there, and a second Enter chooses it.
void choose_folder(const std::string& folder) {
  testsupport::answer_window("Choose Directory", folder, "Return");
  // The dialog needs time to close before it is looked for. If it were still seen while closing,
  // the second Return would go to the name prompt that opens next and confirm it before the test
  // has answered it.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  if (window_shown("Choose Directory")) press("Return");
}

// Ways to answer a prompt, each as a person would.
void confirm_typed(const std::string& title, const std::string& text) {
  // The text is typed at the caret without clearing the field first. With an empty text the Return
  // alone confirms what the prompt was opened with, for example "logo.png".
  testsupport::answer_window(title, text, "Return");
}
// In a Tk entry Ctrl+slash selects all the text and BackSpace then deletes it, so Return confirms
// an empty field even where a name was filled in.
void confirm_emptied(const std::string& title) { testsupport::answer_window(title, "", "ctrl+slash BackSpace Return"); }
// The selection has to exist before the typing starts, so the text is typed separately afterwards
// and replaces it: "assets" becomes " my data ", not a mixture of the two.
void replace_and_confirm(const std::string& title, const std::string& text) {
  testsupport::answer_window(title, "", "ctrl+slash");
  type_text(text);
  press("Return");
}

// Each prompt uses one text as both its title and its message. The helpers find the window by it,
// so these must match the program's texts exactly.
const char* data_file_prompt = "添加的文件名为";
const char* data_dir_prompt = "添加的目录名为";
const char* package_prompt = "添加指定模块数据";
const char* follow_prompt = "希望导入的模块";
const char* nofollow_prompt = "不希望导入的模块";

}  // namespace

// The files the dialogs choose; the folder stays until the process ends, so
// that the dialogs, which reopen where they were last left, find it there.
class ChosenFiles {
 public:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder. Creating "assets" also creates the folder above it, which must exist before the file
  // can be written.
  ChosenFiles() : folder_(std::filesystem::temp_directory_path() / ("vesmora-entries-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_ / "assets");
    std::ofstream(folder_ / "logo.png") << "";
  }
  ~ChosenFiles() {
    // With an error code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

class EntryListTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Tk's own dialogs reopen in the folder they were last left in; when an
    // earlier test has removed it they warn and ignore the typed path.
    toolkit::tcl::call({"eval", R"(
      foreach name {__tk_filedialog __tk_choosedir} {
        set last ::tk::dialog::file::${name}(selectPath)
        if {[info exists $last] && ![file isdirectory [set $last]]} { set $last [pwd] }
      })"});
  }
  void TearDown() override {
    testsupport::settle(100);  // lets the last look of a watch see that it has ended
    MainWindowTest::TearDown();
  }

  // Presses the button keyed `key`, answers what it opens with `answer` on
  // another thread, and turns the loop until the handler has ended. Says what
  // the text prompts showed.
  std::vector<PromptSeen> press_and_answer(const std::string& key,
                                           const std::function<void(PopupWatch&)>& answer) {
    // The watch starts before the click, so it is already looking when the prompt opens. It also
    // outlives the answering thread's object in the block below, whose function uses it by
    // reference.
    PopupWatch watch(top());
    click(path(key));
    std::atomic<bool> answered{false};
    {
      testsupport::Later later([&] {
        answer(watch);
        answered = true;
      });
      // The handler runs inside app.turn() and stays there until its pop-up is answered from the
      // other thread. The time limit is tested only between turns, so it ends a loop whose answer
      // never finishes, but it does not interrupt a turn that waits in a pop-up.
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!answered && std::chrono::steady_clock::now() < give_up) app.turn();
    }
    turn_for(400);  // the last keys reach Tk after xdotool has returned
    EXPECT_EQ(open_popups(), Rows{}) << "a pop-up is still open after " << key;
    return watch.prompts();
  }

  // The key and the title must belong to the same button, since the answer waits for a window with
  // that title.
  std::vector<PromptSeen> add_module(const std::string& key, const std::string& title, const std::string& name) {
    return press_and_answer(key, [&](PopupWatch&) { confirm_typed(title, name); });
  }
  void add_file(const std::filesystem::path& file) {
    press_and_answer("ADD-DATA-FILE", [&](PopupWatch&) {
      testsupport::answer_window("Open", file.string(), "Return");
      confirm_typed(data_file_prompt, "");
    });
  }

  Rows open_popups() {
    Rows titles;
    for (const auto& child : toolkit::tcl::call({"winfo", "children", "."}).elements()) {
      std::string t = child.text();
      // Only windows on the screen count; one that is merely hidden still exists among the
      // children of ".".
      if (t != top() && tk({"winfo", "class", t}) == "Toplevel" && tk({"winfo", "viewable", t}) == "1")
        titles.push_back(tk({"wm", "title", t}));
    }
    return titles;
  }

  // The one cell of each row of a table, as it shows them.
  Rows rows(const std::string& key) {
    // A row without values reads as an empty string, so the initial table with its one empty row
    // gives {""}, while a table without rows gives {}. The tests rely on that difference.
    Rows cells;
    for (const auto& item : toolkit::tcl::call({path(key), "children", ""}).elements()) {
      auto values = toolkit::tcl::call({path(key), "item", item, "-values"}).elements();
      cells.push_back(values.empty() ? "" : values[0].text());
    }
    return cells;
  }
  std::vector<int> selected(const std::string& key) { return selection_of(quiet_values(), key); }

  // Clicks rows of a table as a user would, the later ones with ctrl held:
  // each of them goes into the selection, or out of it when it is there.
  void select_rows(const std::string& key, const std::vector<int>& indexes) {
    std::string tree = path(key);
    auto items = toolkit::tcl::call({tree, "children", ""}).elements();
    // The first click is plain and so replaces an earlier selection; an empty list of indexes
    // clicks nothing and leaves the selection as it is. Indexes count from 0, and items.at throws
    // for a row that does not exist.
    for (size_t i = 0; i < indexes.size(); ++i) {
      // The box is x, y, width and height within the table, and is empty for a row scrolled out of
      // view, so the rows must be visible. With the table at x 100 and a box of 2, 24, 300, 20,
      // the click goes to 100 + 2 + 150 = 252.
      auto box = toolkit::tcl::call({tree, "bbox", items.at(indexes[i])}).elements();
      testsupport::Point at = {number(tk({"winfo", "rootx", tree})) + box[0].integer() + box[2].integer() / 2,
                               number(tk({"winfo", "rooty", tree})) + box[1].integer() + box[3].integer() / 2};
      click_at(at, i == 0 ? "" : "ctrl");
    }
    testsupport::settle(50);
  }

  // Turns the loop for a while: long enough for a click's event and its handler.
  void turn_for(int milliseconds) {
    // The clock is read between turns, so a turn in progress is finished first and the wait may
    // last a little longer than asked.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) app.turn();
  }

  void press_delete(const std::string& key) {
    click(path(key));
    turn_for(300);
  }

  std::string composed_line() {
    click(path("GENERATE-CMD"));
    turn_for(300);
    // A Tk text widget keeps a newline of its own at the end. "end-1c" leaves it out, so the
    // result can be compared directly with the composed command.
    return tk({path("BUILD-CMD"), "get", "1.0", "end-1c"});
  }

  static const ChosenFiles chosen;
  const std::filesystem::path& folder = chosen.folder();
};

const ChosenFiles EntryListTest::chosen;

TEST_F(EntryListTest, DataFileTakesTheChosenPathAndThePrefilledName) {
  std::vector<PromptSeen> seen = press_and_answer("ADD-DATA-FILE", [&](PopupWatch&) {
    testsupport::answer_window("Open", (folder / "logo.png").string(), "Return");
    confirm_typed(data_file_prompt, "");
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, data_file_prompt);
  EXPECT_EQ(seen[0].message, data_file_prompt);
  EXPECT_EQ(seen[0].field_text, "logo.png") << "the name after the last /";
  EXPECT_EQ(seen[0].focus, "field");
  std::string entry = "--include-data-files=" + (folder / "logo.png").string() + "=logo.png";
  EXPECT_EQ(app.data_entries(), Rows{entry});
  EXPECT_EQ(rows("DATA-TABLE"), Rows{entry});
  EXPECT_EQ(rows("MODULE-TABLE"), Rows{""}) << "the other table keeps its empty row";
}

TEST_F(EntryListTest, TextPromptIsThemedAndHoldsTheFocusAndTheGrab) {
  // Taken before the pop-up opens, on the thread that may ask Tk; the answering thread uses only
  // the finished point.
  testsupport::Point onefile = testsupport::centre_of(path("ONEFILE"));
  std::vector<PromptSeen> seen = press_and_answer("ADD-MODULE-NAME", [&](PopupWatch&) {
    testsupport::wait_for_window(follow_prompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    click_at(onefile);  // the main window takes no input meanwhile
    testsupport::answer_window(follow_prompt, "x", "Return");
  });
  EXPECT_FALSE(toolkit::is_chosen(quiet_values(), "ONEFILE"));
  ASSERT_EQ(seen.size(), 1u);
  const PromptSeen& p = seen[0];
  EXPECT_EQ(p.title, follow_prompt);
  EXPECT_EQ(p.message, follow_prompt);
  EXPECT_EQ(p.field_text, "") << "no pre-filled text";
  EXPECT_EQ(p.focus, "field");
  EXPECT_EQ(p.field_width, "45");
  EXPECT_EQ(p.font_size, "14");
  EXPECT_NEAR(p.off_centre_x, 0, 1);
  EXPECT_NEAR(p.off_centre_y, 0, 1);
  EXPECT_EQ(p.field_background, "#68868c");
  EXPECT_EQ(p.ok_text, "Ok");
  EXPECT_EQ(p.ok_foreground, "#FFFFFF");
  EXPECT_EQ(p.ok_background, "#405559");
  EXPECT_EQ(p.ok_width, "6");
  EXPECT_EQ(p.ok_height, "1");
  EXPECT_EQ(p.cancel_width, "6");
  EXPECT_EQ(app.module_entries(), Rows{"--follow-import-to=x"});
}

TEST_F(EntryListTest, DataDirectoryTakesTheChosenFolderAndATypedName) {
  press_and_answer("ADD-DATA-DIR", [&](PopupWatch&) {
    choose_folder((folder / "assets").string());
    // The spaces around the name must survive into the entry. Entries hold plain text without
    // quotes, which appear only in the composed line.
    replace_and_confirm(data_dir_prompt, " my data ");
  });
  Rows expected = {"--include-data-dir=" + (folder / "assets").string() + "= my data "};
  EXPECT_EQ(app.data_entries(), expected);
  EXPECT_EQ(rows("DATA-TABLE"), expected);
}

// "/" has nothing after its last slash, so the field opens empty and confirming it adds no entry.
// The second round chooses the same folder, which shows that it was the empty name and not the
// folder that added nothing.
TEST_F(EntryListTest, RootFolderGivesAnEmptyNameThatAddsNothingUntilOneIsTyped) {
  std::vector<PromptSeen> seen = press_and_answer("ADD-DATA-DIR", [&](PopupWatch&) {
    choose_folder("/");
    confirm_typed(data_dir_prompt, "");
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].field_text, "");
  EXPECT_EQ(app.data_entries(), Rows{});
  EXPECT_EQ(rows("DATA-TABLE"), Rows{""});

  press_and_answer("ADD-DATA-DIR", [&](PopupWatch&) {
    choose_folder("/");
    confirm_typed(data_dir_prompt, "data");
  });
  EXPECT_EQ(rows("DATA-TABLE"), Rows{"--include-data-dir=/=data"});
}

TEST_F(EntryListTest, PackageDataAndModulesTakeTheNameAsTyped) {
  std::vector<PromptSeen> seen = press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) {
    confirm_typed(package_prompt, "numpy");
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].field_text, "") << "the package prompt opens empty";
  // Three spaces are not an empty name: they are kept and give an entry, unlike a field with no
  // text at all.
  add_module("ADD-MODULE-NAME", follow_prompt, "   ");
  add_module("NO-MODULE-NAME", nofollow_prompt, " a b ");
  add_module("ADD-MODULE-NAME", follow_prompt, "{x [y] $z \\\"");  // what Tcl would act on, kept as text
  EXPECT_EQ(rows("DATA-TABLE"), Rows{"--include-package-data=numpy"});
  Rows modules = {"--follow-import-to=   ", "--nofollow-import-to= a b ", "--follow-import-to={x [y] $z \\\""};
  EXPECT_EQ(app.module_entries(), modules);
  EXPECT_EQ(rows("MODULE-TABLE"), modules);
}

TEST_F(EntryListTest, EntriesKeepTheOrderOfAddingDuplicatesIncluded) {
  add_file(folder / "logo.png");
  press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, "pkg"); });
  press_and_answer("ADD-DATA-DIR", [&](PopupWatch&) {
    choose_folder((folder / "assets").string());
    confirm_typed(data_dir_prompt, "");
  });
  add_file(folder / "logo.png");
  std::string file = "--include-data-files=" + (folder / "logo.png").string() + "=logo.png";
  Rows data = {file, "--include-package-data=pkg", "--include-data-dir=" + (folder / "assets").string() + "=assets",
               file};
  EXPECT_EQ(rows("DATA-TABLE"), data);

  add_module("ADD-MODULE-NAME", follow_prompt, "a");
  add_module("NO-MODULE-NAME", nofollow_prompt, "a");
  // A row is selected first so that the next addition has a selection to clear; without it the
  // check below would pass whatever the addition did.
  select_rows("MODULE-TABLE", {0});
  add_module("ADD-MODULE-NAME", follow_prompt, "a");
  Rows modules = {"--follow-import-to=a", "--nofollow-import-to=a", "--follow-import-to=a"};
  EXPECT_EQ(rows("MODULE-TABLE"), modules);
  EXPECT_EQ(selected("MODULE-TABLE"), std::vector<int>{}) << "showing the new list clears the selection";
  EXPECT_EQ(app.data_entries(), data);
  EXPECT_EQ(app.module_entries(), modules);
}

TEST_F(EntryListTest, CancelledDialogsShowNoPromptAndChangeNothing) {
  add_module("ADD-MODULE-NAME", follow_prompt, "kept");
  // The selection shows more than the rows do: a table filled again with the same rows would look
  // alike but lose it.
  select_rows("MODULE-TABLE", {0});
  std::vector<PromptSeen> seen =
      press_and_answer("ADD-DATA-FILE", [](PopupWatch&) { testsupport::answer_window("Open", "", "Escape"); });
  EXPECT_EQ(seen.size(), 0u) << "no name prompt after a cancelled file dialog";
  seen = press_and_answer("ADD-DATA-DIR",
                          [](PopupWatch&) { testsupport::answer_window("Choose Directory", "", "Escape"); });
  EXPECT_EQ(seen.size(), 0u) << "no name prompt after a cancelled folder dialog";
  EXPECT_EQ(app.data_entries(), Rows{});
  EXPECT_EQ(rows("DATA-TABLE"), Rows{""});
  EXPECT_EQ(rows("MODULE-TABLE"), Rows{"--follow-import-to=kept"});
  EXPECT_EQ(selected("MODULE-TABLE"), std::vector<int>{0});
}

// Each way a prompt gives no text, on each button that opens one.
struct NoAnswer {
  const char* name;
  // Runs on the answering thread, once for each of the five buttons, so it works through keys,
  // clicks and the watch and does not ask Tk anything itself.
  std::function<void(PopupWatch&, const std::string& title)> answer;
};

void PrintTo(const NoAnswer& no, std::ostream* os) { *os << no.name; }

class EntryListNoAnswerTest : public EntryListTest, public testing::WithParamInterface<NoAnswer> {};

TEST_P(EntryListNoAnswerTest, ChangesNoListRowOrSelection) {
  const NoAnswer& no = GetParam();
  add_module("ADD-MODULE-NAME", follow_prompt, "m1");
  add_module("ADD-MODULE-NAME", follow_prompt, "m2");
  press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, "d1"); });
  press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, "d2"); });
  Rows data = app.data_entries(), modules = app.module_entries();
  // The two tables get different rows, 1 and 0, so a selection that was reset or mixed up between
  // them would show.
  select_rows("DATA-TABLE", {1});
  select_rows("MODULE-TABLE", {0});

  for (auto [key, title] : {std::pair{"ADD-MODULE-NAME", follow_prompt}, std::pair{"NO-MODULE-NAME", nofollow_prompt},
                            std::pair{"ADD-DATA-PACKAGE", package_prompt}}) {
    // A structured binding cannot be captured by a lambda before C++20, so the title is copied
    // into an ordinary variable.
    std::string t = title;
    press_and_answer(key, [&](PopupWatch& watch) { no.answer(watch, t); });
  }
  press_and_answer("ADD-DATA-FILE", [&](PopupWatch& watch) {
    testsupport::answer_window("Open", (folder / "logo.png").string(), "Return");
    no.answer(watch, data_file_prompt);
  });
  press_and_answer("ADD-DATA-DIR", [&](PopupWatch& watch) {
    choose_folder((folder / "assets").string());
    no.answer(watch, data_dir_prompt);
  });
  EXPECT_EQ(app.data_entries(), data);
  EXPECT_EQ(app.module_entries(), modules);
  EXPECT_EQ(rows("DATA-TABLE"), data);
  EXPECT_EQ(rows("MODULE-TABLE"), modules);
  toolkit::Values v = quiet_values();
  EXPECT_EQ(selection_of(v, "DATA-TABLE"), std::vector<int>{1});
  EXPECT_EQ(selection_of(v, "MODULE-TABLE"), std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(
    EntryListPrompt, EntryListNoAnswerTest,
    testing::Values(NoAnswer{"CancelClicked",
                             [](PopupWatch& watch, const std::string& title) {
                               testsupport::wait_for_window(title);
                               std::this_thread::sleep_for(std::chrono::milliseconds(150));
                               // Text is typed first so that Cancel has something to discard;
                               // otherwise the case would look the same as confirming an empty
                               // field.
                               type_text("typed");
                               click_at(watch.cancel_of(title));
                             }},
                    NoAnswer{"CancelReachedWithTabAndPressedWithSpace",
                             [](PopupWatch&, const std::string& title) {
                               // The typing leaves the focus in the field, the two Tabs move it on
                               // to Cancel, and the space bar presses the button that has it.
                               testsupport::answer_window(title, "typed", "Tab Tab space");
                             }},
                    NoAnswer{"CloseBox",
                             [](PopupWatch&, const std::string& title) {
                               // With no keys given the prompt stays open with its text typed,
                               // ready for the close box. The title stands in single quotes for
                               // the shell, so it must not contain one itself.
                               testsupport::answer_window(title, "typed", "");
                               EXPECT_EQ(std::system((std::string(CLOSE_WINDOW) + " '" + title + "'").c_str()), 0);
                             }},
                    NoAnswer{"FieldEmptiedAndConfirmed",
                             [](PopupWatch&, const std::string& title) { confirm_emptied(title); }}),
    [](const testing::TestParamInfo<NoAnswer>& info) { return std::string(info.param.name); });

TEST_F(EntryListTest, DeleteRemovesOnlyTheTopmostSelectedRowAndClearsTheSelection) {
  for (const char* name : {"a", "b", "c", "d", "e"}) add_module("ADD-MODULE-NAME", follow_prompt, name);
  for (const char* name : {"p", "q", "r"})
    press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, name); });

  press_delete("DEL-MODULE-TABLE");  // nothing selected
  EXPECT_EQ(app.module_entries().size(), 5u);

  select_rows("MODULE-TABLE", {3, 1});  // clicked bottom first: the top one still goes
  press_delete("DEL-MODULE-TABLE");
  Rows modules = {"--follow-import-to=a", "--follow-import-to=c", "--follow-import-to=d", "--follow-import-to=e"};
  EXPECT_EQ(app.module_entries(), modules);
  EXPECT_EQ(rows("MODULE-TABLE"), modules);
  EXPECT_EQ(selected("MODULE-TABLE"), std::vector<int>{});
  press_delete("DEL-MODULE-TABLE");  // again at once: no selection left
  EXPECT_EQ(app.module_entries(), modules);

  select_rows("MODULE-TABLE", {0, 2, 0});  // the second Ctrl+click on the top row takes it out again
  EXPECT_EQ(selected("MODULE-TABLE"), std::vector<int>{2});
  press_delete("DEL-MODULE-TABLE");
  modules = {"--follow-import-to=a", "--follow-import-to=c", "--follow-import-to=e"};
  EXPECT_EQ(app.module_entries(), modules);

  // All three rows are selected, yet only "p" goes. The row selected in the other table must
  // survive, as a deletion shows only its own table anew.
  select_rows("DATA-TABLE", {0, 1, 2});
  select_rows("MODULE-TABLE", {2});
  press_delete("DEL-DATA-TABLE");
  Rows data = {"--include-package-data=q", "--include-package-data=r"};
  EXPECT_EQ(app.data_entries(), data);
  EXPECT_EQ(rows("DATA-TABLE"), data);
  toolkit::Values v = quiet_values();
  EXPECT_EQ(selection_of(v, "DATA-TABLE"), std::vector<int>{});
  EXPECT_EQ(selection_of(v, "MODULE-TABLE"), std::vector<int>{2}) << "the other table is left alone";
  EXPECT_EQ(app.module_entries(), modules);

  select_rows("DATA-TABLE", {1});
  press_delete("DEL-DATA-TABLE");
  EXPECT_EQ(rows("DATA-TABLE"), Rows{"--include-package-data=q"});
}

// The empty row stands for no entry, as both lists are empty. There is nothing to delete, so the
// table is left as it is and the row keeps its selection.
TEST_F(EntryListTest, DeleteOnTheInitialEmptyRowLeavesItSelected) {
  for (const char* table : {"DATA-TABLE", "MODULE-TABLE"}) {
    SCOPED_TRACE(table);
    select_rows(table, {0});
    press_delete(std::string(table) == "DATA-TABLE" ? "DEL-DATA-TABLE" : "DEL-MODULE-TABLE");
    EXPECT_EQ(rows(table), Rows{""});
    EXPECT_EQ(selected(table), std::vector<int>{0});
  }
  EXPECT_EQ(app.data_entries(), Rows{});
  EXPECT_EQ(app.module_entries(), Rows{});
}

TEST_F(EntryListTest, DeletingTheOnlyEntryLeavesATableWithoutRows) {
  add_module("NO-MODULE-NAME", nofollow_prompt, "only");
  press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, "only"); });
  for (auto [table, button] : {std::pair{"DATA-TABLE", "DEL-DATA-TABLE"}, std::pair{"MODULE-TABLE", "DEL-MODULE-TABLE"}}) {
    SCOPED_TRACE(table);
    select_rows(table, {0});
    press_delete(button);
    EXPECT_EQ(rows(table), Rows{}) << "the initial empty row does not come back";
    // The second press meets a table with no rows and no selection, and must change nothing.
    press_delete(button);
    EXPECT_EQ(rows(table), Rows{});
  }
  EXPECT_EQ(app.data_entries(), Rows{});
  EXPECT_EQ(app.module_entries(), Rows{});

  add_module("ADD-MODULE-NAME", follow_prompt, "again");
  EXPECT_EQ(rows("MODULE-TABLE"), Rows{"--follow-import-to=again"});
}

TEST_F(EntryListTest, ComposedLineHasModulesThenDataInListOrderQuotedWhereNeeded) {
  // Data is added before any module, so the expected line, with the modules first, cannot come
  // from the order of adding alone. An entry with a space is quoted as a whole, option name
  // included.
  press_and_answer("ADD-DATA-PACKAGE", [&](PopupWatch&) { confirm_typed(package_prompt, "my pkg"); });
  add_file(folder / "logo.png");
  add_module("ADD-MODULE-NAME", follow_prompt, "a");
  add_module("NO-MODULE-NAME", nofollow_prompt, "b c");
  add_module("ADD-MODULE-NAME", follow_prompt, "d");
  std::string expected = " --follow-import-to=a '--nofollow-import-to=b c' --follow-import-to=d "
                         "'--include-package-data=my pkg' --include-data-files=" +
                         (folder / "logo.png").string() + "=logo.png --assume-yes-for-downloads ";
  std::string line = composed_line();
  EXPECT_NE(line.find(expected), std::string::npos) << line;
  EXPECT_EQ(line, app.composed_command());

  select_rows("MODULE-TABLE", {0});
  press_delete("DEL-MODULE-TABLE");
  EXPECT_EQ(app.composed_command(), line) << "a deletion waits for the next composition";
  line = composed_line();
  // The space at the end keeps the search to the complete entry, and the two dashes keep it from
  // matching within "--nofollow-import-to".
  EXPECT_EQ(line.find("--follow-import-to=a "), std::string::npos) << line;
  EXPECT_NE(line.find(" '--nofollow-import-to=b c' --follow-import-to=d '--include-package-data=my pkg' "),
            std::string::npos)
      << line;
}
