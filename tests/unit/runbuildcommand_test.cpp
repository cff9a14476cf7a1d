// Tests of the build runner against a real /bin/sh: streaming, decoding, exit status, limits, what the child inherits.
#include "runbuildcommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "process_state.h"
#include "stdout_capture.h"

namespace {

using vesmora::runbuildcommand;
using vesmora::testing::redraws_follow_whole_lines;
using vesmora::testing::RecordingWindow;
using vesmora::testing::StdoutCapture;
using testsupport::LeftBehind;

// Being a plain pointer, this needs a std::string on one side of each +, which is why the expected
// texts below wrap their first literal.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

struct StreamCase {
  // Doubles as the test's name suffix through case_name, so it may hold only letters, digits and
  // underscores and must be unique within its instantiation.
  const char* what;
  const char* command;
  std::string expected_output;
  int expected_status;
  // An empty optional is passed on as it is, so a case can also cover a call that names no
  // encoding.
  std::optional<std::string> encoding = "UTF-8";
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

// Whole lines must reach standard output, flushed, before the redraw request
// that follows them, and the result must hold exactly what was written.
class StreamingTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamingTest, WritesWholeLinesFlushedBeforeEachRedrawAndReturnsTheSameText) {
  const StreamCase& c = GetParam();
  StdoutCapture capture;
  RecordingWindow window(capture);
  const vesmora::BuildResult result = runbuildcommand(c.command, &window, std::nullopt, c.encoding);
  const std::string written = capture.finish();

  EXPECT_EQ(result.exit_status, c.expected_status);
  EXPECT_EQ(result.output, c.expected_output);
  EXPECT_EQ(written, c.expected_output);
  EXPECT_TRUE(redraws_follow_whole_lines(window.flushed_at_redraw, c.expected_output));
}

std::string case_name(const ::testing::TestParamInfo<StreamCase>& info) { return info.param.what; }

// Backslashes are doubled so that the shell's printf, not the C++ compiler, interprets the
// escapes: octal \344\270\255 comes out as the bytes E4 B8 AD. In the signal case $$ makes the
// shell kill itself, so no exit code exists and the expected status is 128 plus 15 for SIGTERM,
// 143.
INSTANTIATE_TEST_SUITE_P(
    Shapes, StreamingTest,
    ::testing::Values(
        StreamCase{"nothing_written", "true", "", 0},
        StreamCase{"last_line_without_line_feed", "printf 'one\\ntwo'", "one\ntwo", 0},
        StreamCase{"carriage_returns_kept", "printf 'a\\r\\nb\\r\\n'", "a\r\nb\r\n", 0},
        StreamCase{"empty_lines_kept", "printf '\\n\\nz\\n\\n'", "\n\nz\n\n", 0},
        StreamCase{"stderr_and_stdout_in_order", "echo out1; echo err1 >&2; echo out2; echo err2 >&2",
                   "out1\nerr1\nout2\nerr2\n", 0},
        StreamCase{"non_zero_exit_status", "echo failing; exit 3", "failing\n", 3},
        StreamCase{"killed_by_a_signal", "echo dying; kill -TERM $$", "dying\n", 128 + 15},
        StreamCase{"multibyte_utf8_kept", "printf '\\344\\270\\255 \\360\\237\\230\\200\\n'",
                   "\xE4\xB8\xAD \xF0\x9F\x98\x80\n", 0}),
    case_name);

// A bad byte costs one character; later lines and the exit status survive.
INSTANTIATE_TEST_SUITE_P(
    InvalidBytes, StreamingTest,
    ::testing::Values(
        StreamCase{"utf8", "printf 'ok\\n\\377bad\\n\\344\\270end\\nafter\\n'; exit 4",
                   std::string("ok\n") + kReplacement + "bad\n" + kReplacement + "end\nafter\n", 4},
        StreamCase{"utf8_when_not_named", "printf 'x\\300\\257y\\n'; exit 4",
                   std::string("x") + kReplacement + kReplacement + "y\n", 4, std::nullopt},
        StreamCase{"gbk", "printf '\\326\\320\\n\\377x\\nlast\\326'; exit 4",
                   std::string("\xE4\xB8\xAD\n") + kReplacement + "x\nlast" + kReplacement, 4, "GBK"},
        StreamCase{"latin1", "printf 'caf\\351\\n'; exit 4", "caf\xC3\xA9\n", 4, "ISO-8859-1"}),
    case_name);

// The first line of 3,000,000 letters has its line feed supplied by the bare echo. The numbers
// after it vary from one to five digits, so read boundaries can fall in the middle of a line.
TEST(RunBuildCommand, LinesLongerThanOneReadAndLinesAcrossReadsArriveWhole) {
  const std::string long_line = std::string(3000000, 'a') + "\n";
  std::string counted;
  for (int i = 1; i <= 50000; ++i) counted += std::to_string(i) + "\n";

  StdoutCapture capture;
  RecordingWindow window(capture);
  const auto result = runbuildcommand("head -c 3000000 /dev/zero | tr '\\0' a; echo; seq 1 50000", &window);
  capture.finish();

  EXPECT_EQ(result.output, long_line + counted);
  EXPECT_TRUE(redraws_follow_whole_lines(window.flushed_at_redraw, long_line + counted));
}

// A line is handed on when it arrives, not when the child ends.
TEST(RunBuildCommand, EachLineIsShownBeforeTheNextArrives) {
  StdoutCapture capture;
  RecordingWindow window(capture);
  runbuildcommand("echo one; sleep 0.3; echo two; sleep 0.3; printf three", &window);
  capture.finish();
  // Running byte totals at each redraw: "one\n" makes 4, "two\n" 8, and "three" 13, so a last line
  // without a line feed gets its redraw too. The sleeps keep the lines from arriving together.
  EXPECT_EQ(window.flushed_at_redraw, (std::vector<long>{4, 8, 13}));
}

TEST(RunBuildCommand, WithoutWindowStillWritesAndReturns) {
  StdoutCapture capture;
  const auto result = runbuildcommand("echo hello; exit 0");
  EXPECT_EQ(capture.finish(), "hello\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "hello\n");
}

TEST(RunBuildCommand, MissingProgramIsAResultWithTheShellsMessage) {
  StdoutCapture capture;
  const auto result = runbuildcommand("vesmora_no_such_program_here --version");
  capture.finish();
  // Shells word this message differently, so only the program's name and "not found" are looked
  // for. Finding them in the output also shows that standard error is collected.
  EXPECT_NE(result.exit_status, 0);
  EXPECT_NE(result.output.find("vesmora_no_such_program_here"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("not found"), std::string::npos) << result.output;
}

TEST(RunBuildCommand, UnknownEncodingThrowsBeforeAnythingRuns) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("vesmora_marker_" + std::to_string(::getpid()));
  // A marker left by an earlier process with the same id would make the final check fail although
  // nothing ran.
  std::filesystem::remove(marker);
  StdoutCapture capture;
  EXPECT_THROW(runbuildcommand("touch '" + marker.string() + "'", nullptr, std::nullopt, "NO-SUCH-CODESET"),
               vesmora::UnknownEncodingError);
  EXPECT_EQ(capture.finish(), "");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// --- Output that outlives the shell: a helper left behind holds it open.

struct HeldOutputCase {
  const char* what;
  const char* command;  // its first line is the helper's pid
  const char* expected_after_pid;
  int expected_status;
};

void PrintTo(const HeldOutputCase& c, std::ostream* os) { *os << c.what; }

class HeldOutputTest : public ::testing::TestWithParam<HeldOutputCase> {};

// The build ends a second of silence after the shell's exit, with the
// shell's status, and the helper lives on.
TEST_P(HeldOutputTest, BuildEndsSoonAfterTheShellWhileTheHelperLivesOn) {
  const HeldOutputCase& c = GetParam();
  StdoutCapture capture;
  const auto start = std::chrono::steady_clock::now();
  const auto result = runbuildcommand(c.command);
  const double took = seconds_since(start);
  capture.finish();

  const std::size_t pid_end = result.output.find('\n');
  ASSERT_NE(pid_end, std::string::npos) << result.output;
  const LeftBehind helper(std::stoi(result.output.substr(0, pid_end)));
  EXPECT_TRUE(helper.alive());
  EXPECT_EQ(result.output.substr(pid_end + 1), c.expected_after_pid);
  EXPECT_EQ(result.exit_status, c.expected_status);
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, HeldOutputTest,
    ::testing::Values(HeldOutputCase{"silent_helper", "sleep 6 & echo $!; echo done", "done\n", 0},
                      HeldOutputCase{"failing_shell", "sleep 6 & echo $!; echo failed; exit 7", "failed\n", 7},
                      HeldOutputCase{"helper_printing_soon_after_the_exit",
                                     "(sleep 0.3; echo late; exec sleep 6) & echo $!; echo early", "early\nlate\n",
                                     0}),
    [](const ::testing::TestParamInfo<HeldOutputCase>& info) { return std::string(info.param.what); });

// Each line after the shell's exit starts the silence anew, but not for ever;
// the helper's later lines are still read, so printing does not kill it.
TEST(RunBuildCommandHeldOutput, HelperThatKeepsPrintingIsReadForThreeSecondsAtMostAndLivesOn) {
  StdoutCapture capture;
  const auto start = std::chrono::steady_clock::now();
  const auto result = runbuildcommand("(while :; do echo tick; sleep 0.2; done) & echo $!");
  const double took = seconds_since(start);
  capture.finish();

  const std::size_t pid_end = result.output.find('\n');
  ASSERT_NE(pid_end, std::string::npos);
  const LeftBehind helper(std::stoi(result.output.substr(0, pid_end)));
  EXPECT_GE(took, 2.9);
  EXPECT_LT(took, 4.0);
  EXPECT_GE(result.output.size() - pid_end - 1, 10 * std::string("tick\n").size()) << result.output;
  EXPECT_EQ(result.exit_status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // three more ticks after the cut
  EXPECT_TRUE(helper.alive());
}

// The grace starts with the shell's exit: a compiler that is silent for
// longer than it, but still running, loses nothing.
TEST(RunBuildCommandHeldOutput, RunningShellSilentForLongerThanTheGraceIsNotCut) {
  StdoutCapture capture;
  const auto result = runbuildcommand("for i in 1 2; do echo $i; sleep 1.4; done; echo end; exit 4");
  capture.finish();
  EXPECT_EQ(result.output, "1\n2\nend\n");
  EXPECT_EQ(result.exit_status, 4);
}

// --- The limit bounds only the wait after the output has ended.

// The shell that did not exit in time is killed and reaped, not left running.
TEST(RunBuildCommandLimit, ShellThatOutlivesItsOutputByMoreThanTheLimitThrowsAndIsReaped) {
  StdoutCapture capture;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(runbuildcommand("echo $$; exec >/dev/null 2>&1; exec sleep 30", nullptr, 1),
               vesmora::BuildTimeoutError);
  const double took = seconds_since(start);
  const std::string written = capture.finish();  // all output written before the failure
  ASSERT_FALSE(written.empty());
  const pid_t shell = std::stoi(written);
  EXPECT_FALSE(process_exists(shell)) << "neither running nor a zombie";
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
}

TEST(RunBuildCommandLimit, SlowOutputLongerThanTheLimitIsNoFailure) {
  StdoutCapture capture;
  // The output takes about 1.8 seconds, beyond the limit of 1, but the shell holds its output open
  // until it exits, so hardly any waiting is left to be limited.
  const auto result =
      runbuildcommand("for i in 1 2 3; do echo $i; sleep 0.6; done; exit 5", nullptr, 1);
  capture.finish();
  EXPECT_EQ(result.output, "1\n2\n3\n");
  EXPECT_EQ(result.exit_status, 5);
}

TEST(RunBuildCommandLimit, WithoutLimitTheWaitLastsAsLongAsTheShell) {
  StdoutCapture capture;
  // The output ends at once, so nearly all of the 1.2 seconds is waiting, and status 6 can only
  // come from having waited for the real exit.
  const auto result = runbuildcommand("exec >/dev/null 2>&1; sleep 1.2; exit 6");
  capture.finish();
  EXPECT_EQ(result.exit_status, 6);
  EXPECT_EQ(result.output, "");
}

// --- What the shell inherits.

// Puts data on this process's standard input for the length of one test.
class StdinReplacement {
 public:
  explicit StdinReplacement(const std::string& data) : saved_(::dup(STDIN_FILENO)) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    // Nothing reads the pipe yet, so the data must fit in its buffer or this write would block for
    // good. Closing the write end afterwards lets a reader reach end of file once the data is used
    // up.
    if (::write(fds[1], data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
    ::close(fds[1]);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  // A copy would restore standard input and close saved_ a second time.
  StdinReplacement(const StdinReplacement&) = delete;
  StdinReplacement& operator=(const StdinReplacement&) = delete;
  ~StdinReplacement() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  // Owned duplicate of the original standard input, held until the destructor puts it back.
  int saved_;
};

TEST(RunBuildCommandInheritance, StandardInputIsTheNullDeviceNotOurs) {
  StdinReplacement stdin_with_data("leaked\n");
  StdoutCapture capture;
  // On the null device read meets end of file at once and leaves answer empty. Had the shell
  // inherited our input, the first line would be "got:leaked". The readlink then names the device
  // behind the shell's descriptor 0.
  const auto result = runbuildcommand("read answer; echo \"got:$answer\"; readlink /proc/$$/fd/0");
  capture.finish();
  EXPECT_EQ(result.output, "got:\n/dev/null\n");
}

TEST(RunBuildCommandInheritance, ShellHoldsOnlyItsThreeStandardDescriptors) {
  const int stray = ::open("/dev/null", O_RDONLY);  // no close-on-exec, as a careless library would
  // Without an open stray descriptor the test would pass without proving anything.
  ASSERT_GE(stray, 0);
  StdoutCapture capture;
  const auto result = runbuildcommand("ls /proc/$$/fd");
  capture.finish();
  ::close(stray);
  // The listing is sorted, one name per line, so an inherited stray would show up as an extra
  // number.
  EXPECT_EQ(result.output, "0\n1\n2\n");
}

}  // namespace
