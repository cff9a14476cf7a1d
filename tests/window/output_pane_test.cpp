// The output pane is standard output and standard error: what any thread
// writes, through stdio, iostreams or the descriptors, lands at its end.
#include <unistd.h>

#include <iostream>
#include <thread>

#include "main_window_fixture.h"
#include "runbuildcommand.h"

using testsupport::tk;

class OutputPaneTest : public MainWindowTest {
 protected:
  std::string pane() { return tk({path("BUILD-OUTPUT"), "get", "1.0", "end-1c"}); }
  bool pane_shows(const std::string& text) {
    return turn_until([&] { return pane() == text; });
  }
};

TEST_F(OutputPaneTest, EveryWayOfWritingEndsUpInThePaneInOrder) {
  std::fputs("stdio out, ", stdout);
  std::fputs("stdio err, ", stderr);
  std::cout << "cout, " << std::flush;
  std::cerr << "cerr, ";
  ssize_t written = ::write(2, "descriptor 2, ", 14);
  EXPECT_EQ(written, 14);
  std::thread([] { std::fputs("worker ", stdout); }).join();
  std::fputs("no line end", stdout);
  std::fputs(" continues 中文\n", stdout);
  EXPECT_TRUE(pane_shows("stdio out, stdio err, cout, cerr, descriptor 2, worker no line end continues 中文\n"))
      << pane();
}

TEST_F(OutputPaneTest, CrlfLineEndsShowAsLineBreaksEvenWhenAWriteCutsThemInTwo) {
  std::fputs("a\r\nb\r\n", stdout);
  ASSERT_TRUE(pane_shows("a\nb\n")) << pane();
  std::fputs("c\r", stdout);
  ASSERT_TRUE(pane_shows("a\nb\nc")) << pane();
  std::fputs("\nd\re\r\n", stdout);
  EXPECT_TRUE(pane_shows("a\nb\nc\nd\re\n")) << "a CR inside a line is the writer's: " << pane();
}

TEST_F(OutputPaneTest, BuildOutputReachesThePaneWholeThroughANulAndACharacterBeyondTheBmp) {
  // One read of the runner, one draw: a cut at the NUL would lose all after it.
  using namespace std::string_literals;
  const std::string expected = "before\0after\nnext line \xF0\x9F\x98\x80\xE4\xB8\xAD\n"s;
  vesmora::BuildResult result{};
  std::thread([&] {
    result = vesmora::runbuildcommand("printf 'before\\000after\\nnext line \xF0\x9F\x98\x80\xE4\xB8\xAD\\n'",
                                      &window());
  }).join();
  EXPECT_EQ(result.output, expected) << "the result keeps the bytes as decoded";
  EXPECT_TRUE(pane_shows(expected)) << pane();
  EXPECT_EQ(tk({path("BUILD-OUTPUT"), "count", "-lines", "1.0", "end-1c"}), "2") << "both lines are in the pane";
}

TEST_F(OutputPaneTest, TypedTextStaysAndOutputFollowsIt) {
  testsupport::click(path("BUILD-OUTPUT"));
  testsupport::type_text("typed");
  testsupport::press("Return");
  ASSERT_TRUE(pane_shows("typed\n"));
  std::fputs("written", stdout);
  EXPECT_TRUE(pane_shows("typed\nwritten")) << pane();
}

TEST_F(OutputPaneTest, OutputScrollsBackToTheEnd) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\n";
  std::fputs(lines.c_str(), stdout);
  ASSERT_TRUE(pane_shows(lines));
  tk({path("BUILD-OUTPUT"), "yview", "moveto", "0"});
  testsupport::settle(50);
  std::fputs("last", stdout);
  ASSERT_TRUE(pane_shows(lines + "last"));
  testsupport::settle(50);
  auto view = toolkit::tcl::call({path("BUILD-OUTPUT"), "yview"}).elements();
  EXPECT_DOUBLE_EQ(view.at(1).number(), 1.0) << "the end is in view";
}

TEST_F(OutputPaneTest, WritesAfterTheWindowHasGoneAreDroppedQuietly) {
  window().close();
  std::fputs("nobody reads this\n", stdout);
  std::cerr << "nor this" << std::endl;
  window().request_redraw();
  testsupport::settle(50);
  EXPECT_TRUE(read().closed);
}
