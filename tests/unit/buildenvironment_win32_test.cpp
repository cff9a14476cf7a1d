// The environment a build's shell inherits on Windows: PYTHONPATH and PYTHONHOME as the stand-in
// interpreter, started by the runner, records them, and the process's two copies of the environment
// (the system's and the C runtime's) agreeing with it, removal included.
#include "buildenvironment_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "runbuildcommand.h"
#include "sh_arguments.h"
#include "shellquote.h"
#include "stdout_capture.h"

namespace {

using vesmora::set_environment_variable;
using vesmora::set_python_environment;

std::filesystem::path own_folder() {
  wchar_t own_path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  return std::filesystem::path(std::wstring(own_path, length)).parent_path();
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The variable in the system's copy and in the C runtime's; no value where it is absent.
struct Copies {
  std::optional<std::wstring> system;
  std::optional<std::wstring> runtime;
};

Copies copies_of(const wchar_t* name) {
  Copies copies;
  wchar_t value[32768];
  const DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
  if (length != 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND) copies.system = std::wstring(value, length);
  if (const wchar_t* runtime = ::_wgetenv(name)) copies.runtime = runtime;
  return copies;
}

// The stand-in python.exe copied into a folder of this test's own, with blanks, parentheses and Chinese
// in its name; run, it records its environment in record.txt beside it. The variables are put back as
// they were afterwards.
class BuildEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = copies_of(L"PYTHONPATH").system;
    saved_home_ = copies_of(L"PYTHONHOME").system;
    folder_ = std::filesystem::temp_directory_path() / u8"Py 3 (环境) ";
    folder_ += std::to_string(::GetCurrentProcessId());
    std::filesystem::create_directories(folder_);
    interpreter_ = folder_ / "python.exe";
    std::filesystem::copy_file(own_folder() / "standin_python.exe", interpreter_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    set_environment_variable(L"PYTHONPATH", saved_path_ ? utf8_of(*saved_path_) : "");
    set_environment_variable(L"PYTHONHOME", saved_home_ ? utf8_of(*saved_home_) : "");
    std::filesystem::remove_all(folder_);
  }

  // Runs the stand-in through the runner; its record: "PYTHONPATH" and "PYTHONHOME", each the value or
  // "absent".
  std::map<std::string, std::string> environment_seen_by_the_build() const {
    std::filesystem::remove(folder_ / "record.txt");
    vesmora::testing::StdoutCapture capture;
    const vesmora::BuildResult result = vesmora::runbuildcommand(
        vesmora::quote_program_for_shell(utf8_of(interpreter_), vesmora::ShellFlavour::windows_cmd));
    capture.finish();
    EXPECT_EQ(result.exit_status, 0) << result.output;
    std::map<std::string, std::string> seen;
    std::ifstream record(folder_ / "record.txt", std::ios::binary);
    for (std::string line; std::getline(record, line);) {
      const std::size_t blank = line.find(' ');
      const std::string key = line.substr(0, blank);
      const std::string value = line.substr(blank + 1);
      if (key == "PYTHONPATH" || key == "PYTHONHOME")
        seen[key] = value == "absent" ? value : vesmora::testing_support::decode_hex(value);
    }
    return seen;
  }

  std::optional<std::wstring> saved_path_;
  std::optional<std::wstring> saved_home_;
  std::filesystem::path folder_;
  std::filesystem::path interpreter_;
};

TEST_F(BuildEnvironment, BothNameTheInterpretersFolderInTheBuildAndInBothCopies) {
  set_environment_variable(L"PYTHONHOME", "C:\\elsewhere");
  set_python_environment(utf8_of(interpreter_));
  const std::map<std::string, std::string> seen = environment_seen_by_the_build();
  EXPECT_EQ(seen.at("PYTHONPATH"), utf8_of(folder_));
  EXPECT_EQ(seen.at("PYTHONHOME"), utf8_of(folder_));
  for (const wchar_t* name : {L"PYTHONPATH", L"PYTHONHOME"}) {
    const Copies copies = copies_of(name);
    EXPECT_EQ(copies.system, folder_.wstring());
    EXPECT_EQ(copies.runtime, folder_.wstring());
  }
}

// A virtual environment's interpreter: PYTHONHOME is gone from the build and from both copies, whichever
// copy held it before.
TEST_F(BuildEnvironment, VirtualEnvironmentRemovesPythonHomeFromTheBuildAndBothCopies) {
  std::ofstream(folder_ / "pyvenv.cfg") << "home = C:\\Python312\r\n";
  const auto set_in_system_copy = [] { ::SetEnvironmentVariableW(L"PYTHONHOME", L"C:\\old home"); };
  const auto set_in_runtime_copy = [] { ::_wputenv_s(L"PYTHONHOME", L"C:\\old home"); };
  const auto set_in_both = [] { set_environment_variable(L"PYTHONHOME", "C:\\old home"); };
  for (void (*set_before)() : {+set_in_system_copy, +set_in_runtime_copy, +set_in_both}) {
    set_before();
    set_python_environment(utf8_of(interpreter_));
    const std::map<std::string, std::string> seen = environment_seen_by_the_build();
    EXPECT_EQ(seen.at("PYTHONPATH"), utf8_of(folder_));
    EXPECT_EQ(seen.at("PYTHONHOME"), "absent");
    const Copies copies = copies_of(L"PYTHONHOME");
    EXPECT_EQ(copies.system, std::nullopt);
    EXPECT_EQ(copies.runtime, std::nullopt);
  }
}

TEST(EnvironmentVariable, EmptyRemovesFromBothCopiesAndAValueComesBackInBoth) {
  const wchar_t* name = L"VESMORA_TEST_VARIABLE";
  set_environment_variable(name, "a b\xE4\xB8\xAD");
  EXPECT_EQ(copies_of(name).system, L"a b\u4e2d");
  EXPECT_EQ(copies_of(name).runtime, L"a b\u4e2d");
  set_environment_variable(name, "");
  EXPECT_EQ(copies_of(name).system, std::nullopt);
  EXPECT_EQ(copies_of(name).runtime, std::nullopt);
}

}  // namespace
