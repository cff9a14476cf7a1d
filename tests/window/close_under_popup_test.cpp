// The main window's close box while one of its pop-ups is open: the loop ends
// at once as for any close, the pop-up goes with the window as if cancelled,
// nothing is added, and no handler reaches a widget that is gone.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "toolkit/tcl.h"

using testsupport::tk;

namespace {

struct OpenPopup {
  const char* name;
  const char* key;          // the button that opens it, or empty for a browse button
  const char* browse_text;  // the browse button's text, when key is empty
  const char* title;        // the pop-up's title
  bool choose_file_first;   // answer a file dialog before, so that the name prompt opens
};

void PrintTo(const OpenPopup& p, std::ostream* os) { *os << p.name; }

// Errors that reached Tcl's background error handler.
std::vector<std::string>* background_errors = nullptr;

void record_background_error(void*, const std::vector<toolkit::tcl::Obj>& args) {
  if (background_errors) background_errors->push_back(args.empty() ? "?" : args[0].text());
}

}  // namespace

class CloseUnderPopupTest : public MainWindowTest, public testing::WithParamInterface<OpenPopup> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    background_errors = &errors;
    toolkit::tcl::create_command("::record_background_error", record_background_error, nullptr);
    toolkit::tcl::call({"interp", "bgerror", "", "::record_background_error"});
    file = std::filesystem::temp_directory_path() / ("vesmora-close-" + std::to_string(getpid()) + ".txt");
    std::ofstream(file) << "";
  }
  void TearDown() override {
    background_errors = nullptr;
    std::filesystem::remove(file);
    MainWindowTest::TearDown();
  }

  std::vector<std::string> visible_toplevels() {
    std::vector<std::string> titles;
    for (const auto& child : toolkit::tcl::call({"winfo", "children", "."}).elements()) {
      std::string t = child.text();
      if (tk({"winfo", "class", t}) == "Toplevel" && tk({"winfo", "viewable", t}) == "1")
        titles.push_back(tk({"wm", "title", t}));
    }
    return titles;
  }

  std::vector<std::string> errors;
  std::filesystem::path file;
};

TEST_P(CloseUnderPopupTest, EndsTheLoopAtOnceAndAddsNothing) {
  const OpenPopup& p = GetParam();
  testsupport::Point button = testsupport::centre_of(*p.key ? path(p.key) : widget_with_text(p.browse_text));
  std::atomic<bool> finished{false}, closed{false};
  std::chrono::steady_clock::time_point closed_at;
  std::string close = std::string(CLOSE_WINDOW) + " vesmora";
  {
    testsupport::Later user([&] {
      testsupport::click_at(button);
      if (p.choose_file_first) testsupport::answer_window("Open", file.string(), "Return");
      testsupport::wait_for_window(p.title);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      closed_at = std::chrono::steady_clock::now();
      closed = std::system(close.c_str()) == 0;
      // Should the loop still wait in the pop-up, it is answered, so that the
      // test fails rather than hangs.
      for (int i = 0; i < 50 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!finished) std::system((std::string(CLOSE_WINDOW) + " '" + p.title + "'").c_str());
    });
    EXPECT_NO_THROW(app.run());
    finished = true;
  }
  ASSERT_TRUE(closed);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed_at);
  EXPECT_LT(took.count(), 3000) << "the loop ends soon after the close box";
  EXPECT_TRUE(window().closed());
  EXPECT_EQ(visible_toplevels(), std::vector<std::string>{}) << "the pop-up went with the window";
  EXPECT_EQ(tk({"grab", "current"}), "");
  EXPECT_EQ(app.data_entries(), std::vector<std::string>{});
  EXPECT_EQ(app.module_entries(), std::vector<std::string>{});
  testsupport::settle(200);  // what is left in the queue runs too
  EXPECT_EQ(errors, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    EachPopup, CloseUnderPopupTest,
    testing::Values(OpenPopup{"ModulePrompt", "ADD-MODULE-NAME", "", "希望导入的模块", false},
                    OpenPopup{"PackagePrompt", "ADD-DATA-PACKAGE", "", "添加指定模块数据", false},
                    OpenPopup{"FileDialog", "ADD-DATA-FILE", "", "Open", false},
                    OpenPopup{"NamePromptAfterTheFileDialog", "ADD-DATA-FILE", "", "添加的文件名为", true},
                    OpenPopup{"FolderDialog", "ADD-DATA-DIR", "", "Choose Directory", false},
                    OpenPopup{"BrowseFileDialog", "", "选择文件", "Open", false},
                    OpenPopup{"BrowseFolderDialog", "", "选择目录", "Choose Directory", false},
                    OpenPopup{"ErrorMessage", "BUILD", "", "出错了，请先生成构建命令", false}),
    [](const testing::TestParamInfo<OpenPopup>& info) { return std::string(info.param.name); });
