// Which shell the Windows runner starts and what it hands it: COMSPEC only as an absolute path of an
// existing file, the system's cmd.exe otherwise, and /d so that no AutoRun command runs first. Wine's
// cmd.exe ignores AutoRun, so the command line is where /d shows.
#include "runbuildcommand_shell_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runbuildcommand.h"
#include "sh_arguments.h"
#include "stdout_capture.h"

namespace {

using vesmora::detail::shell_program;
using vesmora::detail::shell_start;
using vesmora::detail::system_folder;

std::filesystem::path own_folder() {
  wchar_t own_path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  return std::filesystem::path(std::wstring(own_path, length)).parent_path();
}

std::optional<std::wstring> comspec() {
  wchar_t value[32768];
  const DWORD length = ::GetEnvironmentVariableW(L"COMSPEC", value, 32768);
  if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::wstring(value, length);
}

void set_comspec(const std::optional<std::wstring>& value) {
  ::SetEnvironmentVariableW(L"COMSPEC", value ? value->c_str() : nullptr);
}

std::wstring replaced(std::wstring text, const std::wstring& marker, const std::wstring& by) {
  for (std::size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + by.size()))
    text.replace(at, marker.size(), by);
  return text;
}

// A shell of its own for each test: the argument printer copied to "cmd.exe" in a folder with blanks and
// parentheses, which prints every argument it gets as one line of hex. COMSPEC is put back afterwards.
class ShellChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = comspec();
    folder_ = std::filesystem::temp_directory_path() /
              ("vesmora shell (x86) " + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    own_shell_ = folder_ / "cmd.exe";
    std::filesystem::copy_file(own_folder() / "argv_printer.exe", own_shell_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    set_comspec(saved_);
    std::filesystem::remove_all(folder_);
  }

  // A COMSPEC text with {shell} standing for the copy's path, {rooted} for that path without its drive and
  // {folder} for the copy's folder.
  std::wstring with_own_shell(const std::wstring& text) const {
    const std::wstring shell = own_shell_.wstring();
    return replaced(replaced(replaced(text, L"{shell}", shell), L"{rooted}", shell.substr(2)), L"{folder}",
                    folder_.wstring());
  }

  std::wstring system_cmd() const { return system_folder() + L"\\cmd.exe"; }

  std::optional<std::wstring> saved_;
  std::filesystem::path folder_;
  std::filesystem::path own_shell_;
};

struct ComspecCase {
  const char* what;
  std::optional<std::wstring> comspec;  // no value: unset
  bool own_shell_expected;              // else the system's cmd.exe
};

TEST_F(ShellChoice, ComspecCountsOnlyAsTheAbsolutePathOfAnExistingFile) {
  const ComspecCase cases[] = {
      {"unset", std::nullopt, false},
      {"empty", L"", false},
      {"absolute", L"{shell}", true},
      {"absolute_in_quotes", L"\"{shell}\"", true},
      {"forward_slashes", replaced(L"{shell}", L"\\", L"/"), true},
      {"naming_nothing", L"{folder}\\no_such_shell.exe", false},
      {"naming_nothing_in_quotes", L"\"C:\\no such folder\\cmd.exe\"", false},
      {"a_folder", L"{folder}", false},
      {"bare_name", L"cmd.exe", false},
      {"root_without_drive", L"{rooted}", false},
      {"one_quote", L"\"", false},
      {"quote_inside", L"\"{shell}\" /k", false},
  };
  for (const ComspecCase& c : cases) {
    set_comspec(c.comspec ? std::optional(with_own_shell(*c.comspec)) : std::nullopt);
    EXPECT_EQ(shell_program(), c.own_shell_expected ? own_shell_.wstring() : system_cmd()) << c.what;
  }
}

TEST_F(ShellChoice, CommandLineTurnsAutoRunOffAndHandsTheLineOnWhole) {
  set_comspec(L"\"" + own_shell_.wstring() + L"\"");
  const vesmora::detail::ShellStart start = shell_start(L"echo \"a b\" %PATH%");
  EXPECT_EQ(start.program, own_shell_.wstring());
  EXPECT_EQ(start.command_line, L"\"" + own_shell_.wstring() + L"\" /d /s /v:off /c \"echo \"a b\" %PATH%\"");
}

// What the shell really gets: the runner starts the copy named by a quoted COMSPEC, which writes down its
// arguments as the C runtime splits them.
TEST_F(ShellChoice, TheShellStartedGetsAutoRunTurnedOffBeforeTheLine) {
  set_comspec(L"\"" + own_shell_.wstring() + L"\"");
  vesmora::testing::StdoutCapture capture;
  const vesmora::BuildResult result = vesmora::runbuildcommand("echo hello");
  capture.finish();
  std::vector<std::string> arguments;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    arguments.push_back(vesmora::testing_support::decode_hex(line));
  }
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(arguments, (std::vector<std::string>{"/d", "/s", "/v:off", "/c", "echo hello"})) << result.output;
}

// The real cmd.exe runs the line whatever COMSPEC holds.
TEST_F(ShellChoice, SystemShellRunsTheLineWhenComspecIsUnsetQuotedOrNamesNothing) {
  const std::optional<std::wstring> settings[] = {std::nullopt, L"", L"\"" + system_cmd() + L"\"",
                                                  with_own_shell(L"{folder}\\no_such_shell.exe"), L"cmd.exe"};
  for (const std::optional<std::wstring>& setting : settings) {
    set_comspec(setting);
    vesmora::testing::StdoutCapture capture;
    const vesmora::BuildResult result = vesmora::runbuildcommand("echo ran& exit /b 5");
    capture.finish();
    EXPECT_EQ(result.exit_status, 5);
    EXPECT_EQ(result.output, "ran\r\n");
  }
}

}  // namespace
