// Tests of the build runner on Windows against the real command interpreter (cmd.exe under Wine in
// the test runs): streaming, line ends, exit status, decoding from a code page.
#include "runbuildcommand.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "collectinfomation.h"
#include "stdout_capture.h"

namespace {

using vesmora::runbuildcommand;
using vesmora::testing::redraws_follow_whole_lines;
using vesmora::testing::RecordingWindow;
using vesmora::testing::StdoutCapture;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

std::filesystem::path own_folder() {
  wchar_t own_path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  return std::filesystem::path(std::wstring(own_path, length)).parent_path();
}

// The line that makes a program write exactly these bytes (the shell's own type command decodes and
// re-encodes what it shows).
std::string writing(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return "\"" + (own_folder() / "write_bytes.exe").string() + "\" " + (hex.empty() ? "\"\"" : hex);
}

struct RunCase {
  const char* what;
  std::string command;  // for the shell; %s in it stands for the line that writes the bytes
  std::string bytes;
  std::optional<std::string> encoding;
  std::string expected_output;
  int expected_status;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

// Whole lines must reach standard output, flushed, before the redraw request
// that follows them, and the result must hold exactly what was written.
class WindowsRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(WindowsRun, WritesWholeLinesFlushedBeforeEachRedrawAndReturnsTheSameText) {
  const RunCase& c = GetParam();
  std::string command = c.command;
  if (const std::size_t at = command.find("%s"); at != std::string::npos) command.replace(at, 2, writing(c.bytes));
  StdoutCapture capture;
  RecordingWindow window(capture);
  const vesmora::BuildResult result = runbuildcommand(command, &window, std::nullopt, c.encoding);
  const std::string written = capture.finish();

  EXPECT_EQ(result.exit_status, c.expected_status);
  EXPECT_EQ(result.output, c.expected_output);
  EXPECT_EQ(written, c.expected_output);
  EXPECT_TRUE(redraws_follow_whole_lines(window.flushed_at_redraw, c.expected_output));
}

std::string case_name(const ::testing::TestParamInfo<RunCase>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowsRun,
    ::testing::Values(
        RunCase{"nothing_written", "rem", "", std::nullopt, "", 0},
        RunCase{"carriage_returns_kept", "echo one& echo two", "", std::nullopt, "one\r\ntwo\r\n", 0},
        RunCase{"stderr_and_stdout_in_order", "echo out1& echo err1>&2& echo out2", "", std::nullopt,
                "out1\r\nerr1\r\nout2\r\n", 0},
        RunCase{"non_zero_exit_status", "echo failing& exit /b 3", "", std::nullopt, "failing\r\n", 3},
        RunCase{"last_line_without_line_end", "%s", "one\r\ntwo", std::nullopt, "one\r\ntwo", 0}),
    case_name);

// A byte the code page rejects costs one character; later lines and the exit status survive.
INSTANTIATE_TEST_SUITE_P(
    CodePages, WindowsRun,
    ::testing::Values(
        RunCase{"gbk", "%s& exit /b 4", "\xD6\xD0\r\n\xFFx\r\nlast\xD6", "cp936",
                std::string("\xE4\xB8\xAD\r\n") + kReplacement + "x\r\nlast" + kReplacement, 4},
        RunCase{"gbk_lead_byte_before_ascii", "%s", "\x81 ok\r\n", "cp936",
                std::string(kReplacement) + " ok\r\n", 0},
        RunCase{"latin1", "%s", "caf\xE9\r\n", "cp1252", "caf\xC3\xA9\r\n", 0},
        RunCase{"utf8_when_not_named", "%s", "x\xC0\xAFy\r\n", std::nullopt,
                std::string("x") + kReplacement + kReplacement + "y\r\n", 0},
        RunCase{"utf8_code_page", "%s", "\xE4\xB8\xAD \xF0\x9F\x98\x80\r\n", "cp65001",
                "\xE4\xB8\xAD \xF0\x9F\x98\x80\r\n", 0}),
    case_name);

TEST(WindowsRunner, LinesLongerThanOneReadAndLinesAcrossReadsArriveWhole) {
  std::string text = std::string(3000000, 'a') + "\r\n";
  for (int i = 1; i <= 50000; ++i) text += std::to_string(i) + "\r\n";
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vesmora_lines_" + std::to_string(::GetCurrentProcessId()));
  std::ofstream(file, std::ios::binary) << text;
  StdoutCapture capture;
  RecordingWindow window(capture);
  const auto result = runbuildcommand(
      "\"" + (own_folder() / "write_bytes.exe").string() + "\" \"@" + file.string() + "\"", &window);
  std::filesystem::remove(file);
  capture.finish();

  EXPECT_EQ(result.output, text);
  EXPECT_TRUE(redraws_follow_whole_lines(window.flushed_at_redraw, text));
}

// The locale query names the ANSI code page in a form the runner decodes: text the system wrote in
// that code page reads back as the same characters.
TEST(WindowsRunner, TextInTheAnsiCodePageReadsBackUnderTheLocalesEncoding) {
  const std::wstring chinese = L"\u4e2d\u6587";
  char bytes[16];
  BOOL lossy = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, 0, chinese.data(), static_cast<int>(chinese.size()), bytes,
                                         sizeof bytes, nullptr, &lossy);
  if (size <= 0 || lossy) GTEST_SKIP() << "the ANSI code page " << ::GetACP() << " has no Chinese";
  StdoutCapture capture;
  const auto result = runbuildcommand(writing(std::string(bytes, static_cast<std::size_t>(size)) + "\r\n"),
                                      nullptr, std::nullopt, vesmora::collectinfomation().language_code);
  capture.finish();
  EXPECT_EQ(result.output, "\xE4\xB8\xAD\xE6\x96\x87\r\n");
}

TEST(WindowsRunner, MissingProgramIsAResultWithTheShellsMessage) {
  StdoutCapture capture;
  const auto result = runbuildcommand("vesmora_no_such_program_here --version", nullptr, std::nullopt,
                                      vesmora::collectinfomation().language_code);
  capture.finish();
  EXPECT_NE(result.exit_status, 0);
  EXPECT_NE(result.output.find("vesmora_no_such_program_here"), std::string::npos) << result.output;
}

TEST(WindowsRunner, UnknownEncodingThrowsBeforeAnythingRuns) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("vesmora_marker_" + std::to_string(::GetCurrentProcessId()));
  for (const char* encoding : {"NO-SUCH-CODESET", "cp99999", "cp"}) {
    std::filesystem::remove(marker);
    StdoutCapture capture;
    EXPECT_THROW(runbuildcommand("type nul > \"" + marker.string() + "\"", nullptr, std::nullopt, encoding),
                 vesmora::UnknownEncodingError)
        << encoding;
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(std::filesystem::exists(marker)) << encoding;
  }
}

// Standard input is the null device: a program that reads it ends at once instead of waiting.
TEST(WindowsRunner, StandardInputIsTheNullDevice) {
  StdoutCapture capture;
  const auto result = runbuildcommand("set /p answer=& echo read:%answer%.", nullptr, std::nullopt, std::nullopt);
  capture.finish();
  EXPECT_EQ(result.output, "read:%answer%.\r\n");
}

}  // namespace
