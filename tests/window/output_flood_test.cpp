// A compiler that prints as fast as it can, through the real runner and pane:
// the window stays in use, a prompt opens at once, the compiler is slowed to
// what the pane draws instead of filling memory, and the result box comes
// soon after the compiler's end.
#include <chrono>
#include <fstream>
#include <string>

#include "build_fixture.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::tk;

namespace {

// The process's resident memory now, in bytes.
long resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

class OutputFloodTest : public BuildTest {
 protected:
  static constexpr long kLineBytes = 100;

  // Prints lines of kLineBytes until the stop file exists, then writes how
  // many bytes it printed to the count file.
  void start_flood() {
    compose(script("line = b'f' * " + std::to_string(kLineBytes - 1) + " + b'\\n'\n"
                   "block = line * 1000\n"
                   "printed = 0\n"
                   "while not os.path.exists('" + stop_file() + "'):\n"
                   "    sys.stdout.buffer.write(block)\n"
                   "    printed += len(block)\n"
                   "sys.stdout.buffer.flush()\n"
                   "open('" + count_file() + "', 'w').write(str(printed))\n"));
    testsupport::click(path("BUILD"));
    ASSERT_TRUE(turn_until([&] { return state_of_build_button() == "disabled"; }));
  }
  std::string count_file() { return (folder / "count").string(); }
  std::string stop_file() { return (folder / "stop").string(); }

  // Turns the loop for a while, keeping the highest resident memory seen.
  void turn_for(std::chrono::milliseconds how_long) {
    const Clock::time_point end = Clock::now() + how_long;
    while (Clock::now() < end) {
      app.turn();
      peak_bytes = std::max(peak_bytes, resident_bytes());
    }
  }

  // The bytes of the flood that the pane holds, from its line count: the
  // stand-in's first line, then lines of kLineBytes, and after the last line
  // end the empty line and the end that Tk adds.
  long pane_bytes() {
    const std::string end = tk({path("BUILD-OUTPUT"), "index", "end"});
    return (std::stol(end.substr(0, end.find('.'))) - 3) * kLineBytes;
  }

  long peak_bytes = 0;
};

TEST_F(OutputFloodTest, APromptOpensAtOnceTheCompilerIsSlowedToTheDrawingAndTheResultComesSoon) {
  const long memory_before = resident_bytes();
  start_flood();
  turn_for(700ms);  // the flood is in full swing

  const Clock::time_point clicked = Clock::now();
  Clock::time_point shown{};
  testsupport::click(path("ADD-MODULE-NAME"));
  {
    testsupport::Later answer([&] {
      testsupport::wait_for_window("希望导入的模块");
      shown = Clock::now();
      testsupport::type_text("flooded");
      testsupport::press("Return");
    });
    ASSERT_TRUE(turn_until([&] { return !app.module_entries().empty(); }));
  }
  EXPECT_LT(seconds_between(clicked, shown), 5.0) << "the prompt waited for the queued output";
  EXPECT_EQ(app.module_entries(), std::vector<std::string>{"--follow-import-to=flooded"});
  const std::string row = tk({path("MODULE-TABLE"), "children", ""});
  EXPECT_EQ(tk({path("MODULE-TABLE"), "item", row, "-values"}), "--follow-import-to=flooded");

  turn_for(800ms);
  const long drawn = pane_bytes();
  std::ofstream(stop_file()) << "";
  const Clock::time_point stopped = Clock::now();
  Clock::time_point box{};
  {
    testsupport::Later dismiss([&] {
      testsupport::wait_for_window("处理完毕，用时[0-9.]+s");
      box = Clock::now();
      testsupport::press("Return");
    });
    const Clock::time_point limit = Clock::now() + 30s;
    while (state_of_build_button() == "disabled" && Clock::now() < limit) app.turn();
  }
  ASSERT_EQ(state_of_build_button(), "normal");
  EXPECT_LT(seconds_between(stopped, box), 3.0) << "the result box waited for the queued output";

  long printed = 0;
  std::ifstream(count_file()) >> printed;
  EXPECT_GT(drawn, 10L << 20) << "the pane drew the flood";
  // Between the compiler and the pane wait a few MB at most: the compiler
  // was held while the pane drew.
  EXPECT_LT(printed - drawn, 32L << 20) << "printed " << printed << ", drawn " << drawn;
  // The box may come while the last few MB are still being drawn.
  EXPECT_TRUE(turn_until([&] { return pane_bytes() == printed; })) << "every line reaches the pane";
  // The pane's text and the runner's copy grow with what was drawn, and
  // nothing else does (loosely: a text widget takes several bytes a byte, and
  // a sanitizer's allocator more).
  EXPECT_LT(peak_bytes - memory_before, 10 * drawn + (512L << 20)) << "drawn " << drawn;
}
