// A main window with a stand-in for the compiler: composing a build of a
// "script" that tells the stand-in what to print, and the result box at its end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "main_window_fixture.h"

namespace buildtest {

inline std::string on_path(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::filesystem::path candidate = std::filesystem::path(path.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return program;
}

// What a pop-up showed: its title, its one button, the button's colours.
struct PopupSeen {
  std::string title, button, foreground, background, font_size;
};

}  // namespace buildtest

using buildtest::on_path;
using buildtest::PopupSeen;

class BuildTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("vesmora-build-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The stand-in compiler is a package on the interpreter's module path.
    setenv("PYTHONPATH", STANDIN_DIR, 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    MainWindowTest::TearDown();
  }

  void type_into(const std::string& key, const std::string& text) {
    testsupport::click(path(key));
    testsupport::type_text(text);
  }

  // The "script" tells the stand-in what to print and how to end.
  std::string script(const std::string& body) {
    std::filesystem::path file = folder / "app.py";
    std::ofstream(file) << "import os, sys, time\n" << body;
    return file.string();
  }

  void compose(const std::string& script_path) {
    type_into("PYTHON-PATH", on_path("python3"));
    type_into("PY-PATH", script_path);
    testsupport::click(path("GENERATE-CMD"));
    ASSERT_TRUE(turn_until([&] { return !app.composed_command().empty(); }));
  }

  std::string pane() { return testsupport::tk({path("BUILD-OUTPUT"), "get", "1.0", "end-1c"}); }
  std::string state_of_build_button() { return testsupport::tk({path("BUILD"), "cget", "-state"}); }

  // Turns the loop until the result pop-up has come and gone; says what it showed.
  PopupSeen finish_build(const std::string& title_pattern) {
    PopupSeen seen;
    std::function<void()> look = [&] {
      for (const auto& child : toolkit::tcl::call({"winfo", "children", "."}).elements()) {
        std::string top = child.text();
        if (testsupport::tk({"winfo", "class", top}) != "Toplevel" ||
            !std::regex_match(testsupport::tk({"wm", "title", top}), std::regex(title_pattern)))
          continue;
        seen.title = testsupport::tk({"wm", "title", top});
        std::string button = top + ".r1.b";
        seen.button = testsupport::tk({button, "cget", "-text"});
        seen.foreground = testsupport::tk({button, "cget", "-foreground"});
        seen.background = testsupport::tk({button, "cget", "-background"});
        seen.font_size = testsupport::tk({"font", "actual", testsupport::tk({button, "cget", "-font"}), "-size"});
        return;
      }
      testsupport::in_event_loop(50, look);  // not open yet
    };
    testsupport::in_event_loop(50, look);
    testsupport::Later dismiss([&] {
      testsupport::wait_for_window(title_pattern);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      testsupport::press("Return");
    });
    EXPECT_TRUE(turn_until([&] { return state_of_build_button() == "disabled"; })) << "the build did not start";
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state_of_build_button() == "disabled" && std::chrono::steady_clock::now() < end) app.turn();
    return seen;
  }

  std::filesystem::path folder;
};

