// A build that goes on writing after the main window has been closed and the
// front end destroyed: its worker reaches only what it shares, never the
// window (the sanitizer build catches a touch of freed memory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "vesmora.h"
#include "x11_support.h"

namespace {

bool appears_within(const std::filesystem::path& file, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(file);
}

// Turns the loop of `app` until `done` holds or ten seconds pass.
template <typename Done>
bool turn_until(vesmora::FrontEnd& app, Done done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < end) app.turn();
  return done();
}

}  // namespace

TEST(BuildAfterTheWindowIsGone, GoesOnWritingWithoutReachingTheWindow) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vesmora-gone-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  setenv("PYTHONPATH", STANDIN_DIR, 1);  // the stand-in compiler
  std::filesystem::path script = folder / "app.py", started = folder / "started", go = folder / "go",
                        done = folder / "done";
  std::ofstream(script) << "import os, time\n"
                        << "open(" << started << ", 'w').close()\n"
                        << "while not os.path.exists(" << go << "): time.sleep(0.02)\n"
                        << "for i in range(200):\n    print('line', i, flush=True)\n    time.sleep(0.002)\n"
                        << "open(" << done << ", 'w').close()\n";

  auto app = std::make_unique<vesmora::FrontEnd>();
  toolkit::Window& window = app->main_window();
  window.read(10, "--TIMEOUT--");
  testsupport::settle(150);
  testsupport::click(window.widget_path("PYTHON-PATH"));
  testsupport::type_text("/usr/bin/python3");  // Debian's interpreter
  testsupport::click(window.widget_path("PY-PATH"));
  testsupport::type_text(script.string());
  testsupport::click(window.widget_path("GENERATE-CMD"));
  ASSERT_TRUE(turn_until(*app, [&] { return !app->composed_command().empty(); }));
  testsupport::click(window.widget_path("BUILD"));
  ASSERT_TRUE(turn_until(*app, [&] { return std::filesystem::exists(started); })) << "the build did not start";

  ASSERT_EQ(std::system((std::string(CLOSE_WINDOW) + " vesmora").c_str()), 0);
  EXPECT_TRUE(turn_until(*app, [&] { return window.closed(); }));
  app.reset();

  std::ofstream(go) << "";
  EXPECT_TRUE(appears_within(done, std::chrono::seconds(20))) << "the build went on to its end";
  testsupport::settle(300);  // the worker's last requests and its result reach the loop
  std::filesystem::remove_all(folder);
}
