// Composing and building through the real window, with a stand-in for the
// compiler: the command box, the output pane filling while the window stays
// usable, the build button, and the message at the end.
#include <regex>

#include "build_fixture.h"
#include "process_state.h"

using testsupport::click;
using testsupport::tk;
using toolkit::is_chosen;

namespace {

// The elapsed seconds a result box's title gives.
double seconds_shown(const PopupSeen& seen) {
  return std::stod(seen.title.substr(seen.title.find("用时") + std::string("用时").size()));
}

}  // namespace

TEST_F(BuildTest, ComposingShowsTheLineInTheCommandBoxAndReplacesTypedText) {
  type_into("PYTHON-PATH", "/usr/bin/python3");
  type_into("PY-PATH", "My Scripts/app.py");
  type_into("OUTPUT-DIR", "dist");
  type_into("OUTPUT-FILENAME", "app");
  // The clicks are in another order than the options in the expected line: UPX comes before
  // EVENTLET here and after it there. The --mingw64 that an untouched window composes is gone
  // after these clicks.
  for (const char* key : {"CLANG", "ONEFILE", "DISABLE-CONSOLE", "SYSTEMTOOLCHAIN", "UPX", "EVENTLET"})
    click(path(key));
  click(path("BUILD-CMD"));
  testsupport::type_text("typed over");
  click(path("GENERATE-CMD"));
  ASSERT_TRUE(turn_until([&] { return !app.composed_command().empty(); }));

  // Relative paths are expected to be resolved against the current directory. Only the script path
  // is expected in quotes, so this directory's own path must not need any.
  std::string cwd = std::filesystem::current_path().string();
  std::string expected = "/usr/bin/python3 -m nuitka --clang --onefile --standalone --disable-console "
                         "--enable-plugin=eventlet --enable-plugin=upx --output-filename=app --output-dir=" +
                         cwd + "/dist '" + cwd + "/My Scripts/app.py'";
  EXPECT_EQ(app.composed_command(), expected);
  EXPECT_EQ(tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}), expected);

  tk({path("BUILD-CMD"), "insert", "end", " more"});
  click(path("GENERATE-CMD"));  // again, nothing else changed: the same line
  // The composed command is the same before and after, so only the text box can show that the
  // second click has been handled.
  ASSERT_TRUE(turn_until([&] { return tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}) == expected; }));
  EXPECT_EQ(app.composed_command(), expected);
  EXPECT_EQ(tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}), expected);
}

// sh takes a line break inside quotes as any other byte: a name pasted with
// its line end composes as usual here, with no error box.
TEST_F(BuildTest, LineBreakPastedIntoAFieldComposesTheQuotedLine) {
  type_into("PYTHON-PATH", "/usr/bin/python3");
  click(path("PY-PATH"));
  tk({"clipboard", "clear"});
  tk({"clipboard", "append", "--", "app.py\n"});
  testsupport::press("ctrl+v");
  click(path("GENERATE-CMD"));
  ASSERT_TRUE(turn_until([&] { return !app.composed_command().empty(); }));

  std::string expected = "/usr/bin/python3 -m nuitka --mingw64 --standalone --assume-yes-for-downloads '" +
                         std::filesystem::current_path().string() + "/app.py\n'";
  EXPECT_EQ(app.composed_command(), expected);
  EXPECT_EQ(tk({path("BUILD-CMD"), "get", "1.0", "end-1c"}), expected);
  EXPECT_EQ(testsupport::toplevel_titled("出错了，输入中含有换行符，请删除后重新生成构建命令"), "");
}

TEST_F(BuildTest, BuildBeforeComposingShowsTheErrorBoxAndChangesNothing) {
  // Text printed to stdout ends up in the pane, so the last check would notice a refused build
  // that emptied it.
  std::fputs("kept", stdout);
  testsupport::settle(100);
  click(path("BUILD"));
  PopupSeen seen;
  std::function<void()> look = [&] {
    std::string top = testsupport::toplevel_titled("出错了，请先生成构建命令");
    if (top.empty()) return testsupport::in_event_loop(50, look);
    seen.button = tk({top + ".r1.b", "cget", "-text"});
    seen.background = tk({top + ".r1.b", "cget", "-background"});
  };
  testsupport::in_event_loop(50, look);
  testsupport::Later dismiss([] { testsupport::answer_window("出错了，请先生成构建命令", "", "Return"); });
  // One turn runs the click's handler, which waits in the error box; both the look and the answer
  // must therefore be arranged beforehand.
  app.turn();
  EXPECT_EQ(seen.button, "Error");
  EXPECT_EQ(seen.background, "#FF0000");
  EXPECT_EQ(state_of_build_button(), "normal");
  EXPECT_EQ(pane(), "kept");
}

TEST_F(BuildTest, SuccessfulBuildStreamsIntoThePaneAndReportsTheTime) {
  std::string go = (folder / "go").string();
  compose(script("print('first line', flush=True)\n"
                 "while not os.path.exists('" + go + "'): time.sleep(0.01)\n"
                 "print('second line\\r')\n"
                 "print('no line end', end='')\n"));
  std::fputs("old output", stdout);
  click(path("BUILD"));
  ASSERT_TRUE(turn_until([&] { return pane().find("first line") != std::string::npos; }));
  EXPECT_EQ(pane().find("old output"), std::string::npos) << "the build start empties the pane";
  EXPECT_EQ(pane().rfind("nuitka -m", 0), std::string::npos);
  EXPECT_NE(pane().find("nuitka --mingw64 --standalone --assume-yes-for-downloads"), std::string::npos);
  EXPECT_EQ(state_of_build_button(), "disabled");

  // The window stays in use while the compiler runs.
  click(path("ONEFILE"));
  click(path("GENERATE-CMD"));
  std::string first_line = app.composed_command();
  ASSERT_TRUE(turn_until([&] { return app.composed_command() != first_line; }));

  click(path("ADD-MODULE-NAME"));  // and an entry can be added meanwhile
  {
    testsupport::Later answer([] { testsupport::answer_window("希望导入的模块", "late", "Return"); });
    app.turn();
  }
  EXPECT_EQ(app.module_entries(), std::vector<std::string>{"--follow-import-to=late"});

  std::ofstream(go) << "";
  PopupSeen seen = finish_build("处理完毕，用时[0-9]+\\.[0-9]+s");
  EXPECT_TRUE(std::regex_match(seen.title, std::regex("处理完毕，用时[0-9]+\\.[0-9]+s"))) << seen.title;
  EXPECT_EQ(seen.button, "OK");
  EXPECT_EQ(seen.background, "#405559");
  EXPECT_EQ(seen.foreground, "#FFFFFF");
  EXPECT_EQ(seen.font_size, "14");
  EXPECT_EQ(state_of_build_button(), "normal");
  std::string text = pane();
  EXPECT_NE(text.find("first line\nsecond line\nno line end"), std::string::npos)
      << "a CRLF shows as a line break: " << text;
  EXPECT_EQ(text.find("--onefile"), std::string::npos) << "the running build kept its own line";
  EXPECT_EQ(text.find("late"), std::string::npos);
}

TEST_F(BuildTest, FailingBuildShowsTheErrorBoxAndEnablesTheButton) {
  compose(script("print('compiler says no')\nsys.exit(3)\n"));
  click(path("BUILD"));
  PopupSeen seen = finish_build("出错了，请对照输出检查信息，用时[0-9]+\\.[0-9]+s");
  EXPECT_FALSE(seen.title.empty());
  EXPECT_EQ(seen.button, "Error");
  EXPECT_EQ(seen.foreground, "#FFFFFF");
  EXPECT_EQ(seen.background, "#FF0000");
  EXPECT_EQ(state_of_build_button(), "normal");
  EXPECT_NE(pane().find("compiler says no"), std::string::npos);
}

TEST_F(BuildTest, MissingInterpreterIsAFailedBuildWithTheShellsMessage) {
  type_into("PYTHON-PATH", (folder / "no-such-python").string());
  // This script is never created; the shell already fails at the interpreter.
  type_into("PY-PATH", "app.py");
  click(path("GENERATE-CMD"));
  ASSERT_TRUE(turn_until([&] { return !app.composed_command().empty(); }));
  click(path("BUILD"));
  PopupSeen seen = finish_build("出错了，请对照输出检查信息，用时[0-9]+\\.[0-9]+s");
  EXPECT_EQ(seen.button, "Error");
  EXPECT_NE(pane().find("no-such-python"), std::string::npos) << pane();
}

TEST_F(BuildTest, BuildEndingWhileAPromptIsOpenIsReportedAfterTheHandlerReturns) {
  compose(script("print('quick')\n"));
  click(path("BUILD"));
  ASSERT_TRUE(turn_until([&] { return state_of_build_button() == "disabled"; }));
  click(path("ADD-MODULE-NAME"));
  {
    testsupport::Later answer([] {
      testsupport::wait_for_window("希望导入的模块");
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the build ends meanwhile
      testsupport::type_text("mod");
      testsupport::press("Return");
    });
    app.turn();  // the prompt's handler
  }
  EXPECT_EQ(app.module_entries(), std::vector<std::string>{"--follow-import-to=mod"});
  EXPECT_EQ(state_of_build_button(), "disabled") << "the completion waited in the queue";
  PopupSeen seen = finish_build("处理完毕，用时[0-9]+\\.[0-9]+s");
  ASSERT_FALSE(seen.title.empty());
  EXPECT_GE(seconds_shown(seen), 1.2) << "the elapsed time runs until the loop takes the completion";
}

// A helper the compiler left behind holds the output open: the result still
// comes a moment after the compiler's exit, and the helper lives on.
TEST_F(BuildTest, HelperHoldingTheOutputDoesNotHoldBackTheResult) {
  const std::string pid_file = (folder / "helper.pid").string();
  compose(script("import subprocess\n"
                 "helper = subprocess.Popen(['sleep', '10'])\n"
                 "open('" + pid_file + "', 'w').write(str(helper.pid))\n"
                 "print('compiled')\n"));
  click(path("BUILD"));
  PopupSeen seen = finish_build("处理完毕，用时[0-9]+\\.[0-9]+s");
  ASSERT_FALSE(seen.title.empty()) << "no result box within 20 s";
  int pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  const testsupport::LeftBehind helper(pid);
  EXPECT_TRUE(helper.alive());
  EXPECT_LT(seconds_shown(seen), 3.5);
  EXPECT_NE(pane().find("compiled"), std::string::npos) << pane();
}
