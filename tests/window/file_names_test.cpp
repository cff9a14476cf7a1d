// Names beyond ASCII through the real window, in the locale the process runs
// in (ctest runs this suite under C.UTF-8 and under C): typed into the fields
// and picked in Tk's file dialog, they reach the compiler, an argv printer
// here, as the bytes that name the files.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "main_window_fixture.h"

using testsupport::click;
using testsupport::tk;
using toolkit::text_of;

namespace {

// Chinese and a character beyond the Basic Multilingual Plane.
const std::string kName = "中文😀";

std::string hex_of(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// The code points of UTF-8 text.
std::vector<unsigned> code_points(const std::string& text) {
  std::vector<unsigned> points;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

void xmodmap(const std::string& expression) {
  EXPECT_EQ(std::system(("xmodmap -e '" + expression + "' >/dev/null 2>&1").c_str()), 0) << expression;
}

// Puts each character of `text` beyond ASCII on a spare keycode of its own
// while it lives. xdotool maps a missing character only for the moment it
// types it, and Tk takes a new mapping too late for that key.
class KeyMapping {
 public:
  explicit KeyMapping(const std::string& text) {
    std::string table = output_of("xmodmap -pke");
    int keycode = kFirstKeycode;
    for (unsigned point : code_points(text)) {
      if (point < 0x80) continue;
      std::string line = "keycode " + std::to_string(keycode) + " =";
      size_t at = table.find(line);
      saved_.push_back(at == std::string::npos ? line : table.substr(at, table.find('\n', at) - at));
      char keysym[16];
      std::snprintf(keysym, sizeof keysym, "U%04X", point);
      xmodmap(line + " " + keysym + " " + keysym);
      ++keycode;
    }
    testsupport::settle(300);  // Tk reads the new mapping on its MappingNotify
  }
  ~KeyMapping() {
    for (const std::string& line : saved_) xmodmap(line);
  }
  KeyMapping(const KeyMapping&) = delete;
  KeyMapping& operator=(const KeyMapping&) = delete;

 private:
  static constexpr int kFirstKeycode = 248;  // keys no test presses otherwise
  std::vector<std::string> saved_;
};

}  // namespace

class FileNamesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("vesmora-names-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "pick");
    std::filesystem::create_symlink(ARGV_PRINTER, folder / kName);  // the "interpreter"
    std::ofstream(folder / "pick" / (kName + ".py")) << "";          // the only name the dialog offers
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    MainWindowTest::TearDown();
  }

  void turn_for(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) app.turn();
  }

  // In Tk's open dialog: the folder typed into its entry and Enter, then, once
  // the dialog shows that folder, Tab completes the one name there (as the
  // dialog knows it in this locale), and Enter opens it.
  void pick_script(const std::filesystem::path& in_folder) {
    auto shown = std::make_shared<FolderShown>();
    shown->folder = in_folder.string();
    watch(shown);
    click(widget_with_text("选择文件", 1));
    std::atomic<bool> answered{false};
    {
      testsupport::Later later([&] {
        testsupport::answer_window("Open", in_folder.string() + "/", "Return");
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!shown->there && std::chrono::steady_clock::now() < give_up)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        testsupport::press("Tab Return");
        answered = true;
      });
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!answered && std::chrono::steady_clock::now() < give_up) app.turn();
    }
    turn_for(400);  // the last key reaches Tk after xdotool has returned
  }

  // Whether Tk's open dialog shows the folder; looked at on Tk's thread.
  struct FolderShown {
    std::string folder;
    std::atomic<bool> there{false};
  };
  static void watch(std::shared_ptr<FolderShown> shown) {
    testsupport::in_event_loop(30, [shown] {
      shown->there = toolkit::tcl::get_var("::tk::dialog::file::__tk_filedialog", "selectPath") == shown->folder;
      if (!shown->there) watch(shown);
    });
  }

  // Turns the loop until the build's result box has come, dismisses it with
  // Enter and returns its title.
  std::string finish_build() {
    std::string title;
    std::function<void()> look = [&] {
      std::string grabbing = tk({"grab", "current"});
      if (grabbing.empty() || grabbing == top()) return testsupport::in_event_loop(50, look);
      title = tk({"wm", "title", grabbing});
      testsupport::press("Return");
    };
    testsupport::in_event_loop(50, look);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (title.empty() && std::chrono::steady_clock::now() < give_up) app.turn();
    turn_for(400);
    return title;
  }

  std::filesystem::path folder;
};

TEST_F(FileNamesTest, TypedAndPickedNamesReachTheCompilerByteForByte) {
  const std::string interpreter = (folder / kName).string();
  const std::string script = (folder / "pick" / (kName + ".py")).string();
  {
    KeyMapping keys(kName);
    click(path("PYTHON-PATH"));
    testsupport::type_text(interpreter);
    click(path("OUTPUT-FILENAME"));
    testsupport::type_text(kName);
    testsupport::settle(200);
  }
  pick_script(folder / "pick");
  toolkit::Values values = quiet_values();
  EXPECT_EQ(hex_of(text_of(values, "PYTHON-PATH")), hex_of(interpreter)) << "typed";
  EXPECT_EQ(hex_of(text_of(values, "OUTPUT-FILENAME")), hex_of(kName)) << "typed";
  EXPECT_EQ(hex_of(text_of(values, "PY-PATH")), hex_of(script)) << "picked";

  click(path("GENERATE-CMD"));
  ASSERT_TRUE(turn_until([&] { return !app.composed_command().empty(); }));
  click(path("BUILD"));
  std::string title = finish_build();
  EXPECT_EQ(title.rfind("处理完毕", 0), 0u) << "the shell ran the typed interpreter: " << title;
  std::string pane = tk({path("BUILD-OUTPUT"), "get", "1.0", "end-1c"});
  EXPECT_NE(pane.find("\n" + hex_of("--output-filename=" + kName) + "\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find("\n" + hex_of(script) + "\n"), std::string::npos) << pane;
}
