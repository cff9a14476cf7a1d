// The output pane is standard output and standard error: what any thread
// writes, through stdio, iostreams or the descriptors, lands at its end.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "main_window_fixture.h"
#include "runbuildcommand.h"
#include "toolkit/terminaltext.h"

using testsupport::tk;

// Compares the pane's whole text with what was written. Written text reaches the widget only as
// the event loop turns, so tests wait through pane_shows instead of reading straight after a
// write.
class OutputPaneTest : public MainWindowTest {
 protected:
  // Tk's text widget keeps a line end of its own after the last character; "end-1c" leaves it out,
  // so an empty pane reads as "".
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
  // Joined before the next write; otherwise "worker " could land after "no line end".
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
  EXPECT_TRUE(pane_shows("a\nb\nc\ne\n")) << "a lone CR goes back over its line: " << pane();
}

TEST_F(OutputPaneTest, EscapeCodesAreNotDrawnEvenWhenAWriteCutsThemInTwo) {
  std::fputs("    More information can be found at \x1b[9", stdout);
  ASSERT_TRUE(pane_shows("    More information can be found at ")) << pane();
  std::fputs("4mhttps://nuitka.net/info/pyqt5.html\x1b[0m \x1b]0;title\x1b", stdout);
  ASSERT_TRUE(pane_shows("    More information can be found at https://nuitka.net/info/pyqt5.html ")) << pane();
  std::fputs("\\done\n", stdout);
  EXPECT_TRUE(pane_shows("    More information can be found at https://nuitka.net/info/pyqt5.html done\n")) << pane();
}

// A progress bar of one width, as the runner gets it from a tool: 20,000
// updates after CRs on a line of 1.3 MB that ends only at the end.
TEST_F(OutputPaneTest, ProgressBarLineReadsAsItsLastState) {
  vesmora::BuildResult result{};
  std::thread build([&] {
    result = vesmora::runbuildcommand(
        "python3 -c \"import sys\n"
        "for i in range(20001): n = i * 50 // 20000; sys.stdout.write('\\r%5d/20000 [%s%s]' % (i, '#' * n, '-' * (50 - n)))\n"
        "print()\"",
        &window());
  });
  const std::string last = "20000/20000 [" + std::string(50, '#') + "]\n";
  const bool shown = turn_until([&] { return pane() == last; }, std::chrono::seconds(30));
  build.join();
  EXPECT_TRUE(shown) << pane().substr(0, 200);
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\r'), 20001) << "the result keeps every byte";
  EXPECT_TRUE(result.output.ends_with("\r" + last));
}

TEST_F(OutputPaneTest, ACarriageReturnDoesNotWriteOverTypedText) {
  std::fputs("50%", stdout);
  ASSERT_TRUE(pane_shows("50%"));
  testsupport::click(path("BUILD-OUTPUT"));
  testsupport::type_text("typed");
  ASSERT_TRUE(pane_shows("50%typed")) << pane();
  std::fputs("\r60%\n", stdout);
  EXPECT_TRUE(pane_shows("50%typed60%\n")) << pane();
}

// A line of 5 MB without a break in it: the window answers a click while it
// is drawn, and the pane shows all of it, cut into rows a text widget lays out
// quickly.
TEST_F(OutputPaneTest, AFiveMegabyteLineIsDrawnInRowsWhileTheWindowAnswers) {
  std::string line;
  for (int i = 0; line.size() < 5'000'000; ++i) line += std::to_string(i) + ",";
  std::thread writer([&] { std::fputs((line + "\n").c_str(), stdout); });
  const std::string widget = path("BUILD-OUTPUT");
  ASSERT_TRUE(turn_until([&] { return tk({widget, "compare", "end-1c", ">", "1.0"}) == "1"; }));
  const auto clicked = std::chrono::steady_clock::now();
  testsupport::click(path("ONEFILE"));
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() - clicked < std::chrono::seconds(20)) {
    toolkit::ReadResult r = read();
    answered = r.values && toolkit::is_chosen(*r.values, "ONEFILE");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  EXPECT_TRUE(answered);
  EXPECT_LT(seconds, 5.0) << "the click's answer took that long";

  const std::size_t rows = (line.size() + toolkit::TerminalText::kRowColumns - 1) / toolkit::TerminalText::kRowColumns;
  const bool drawn = turn_until(
      [&] { return tk({widget, "count", "-lines", "1.0", "end-1c"}) == std::to_string(rows); }, std::chrono::seconds(60));
  writer.join();
  ASSERT_TRUE(drawn) << tk({widget, "count", "-lines", "1.0", "end-1c"}) << " rows";
  std::string text = pane();
  EXPECT_EQ(tk({widget, "count", "-chars", "1.0", "2.0"}), std::to_string(toolkit::TerminalText::kRowColumns + 1))
      << "a full row and its break";
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  EXPECT_TRUE(text == line) << "not all of the line is in the pane, in order: " << text.size() << " characters";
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
  // Waited for before writing, so that the output cannot overtake the keys still on their way.
  ASSERT_TRUE(pane_shows("typed\n"));
  std::fputs("written", stdout);
  EXPECT_TRUE(pane_shows("typed\nwritten")) << pane();
}

TEST_F(OutputPaneTest, OutputScrollsBackToTheEnd) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\n";
  std::fputs(lines.c_str(), stdout);
  ASSERT_TRUE(pane_shows(lines));
  // Puts the last line out of view, so only the new write can bring it back.
  tk({path("BUILD-OUTPUT"), "yview", "moveto", "0"});
  testsupport::settle(50);
  std::fputs("last", stdout);
  ASSERT_TRUE(pane_shows(lines + "last"));
  testsupport::settle(50);
  // yview gives the visible part as two fractions, top and bottom; bottom is 1.0 when the last
  // line shows.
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
