// PYTHONPATH and PYTHONHOME for an interpreter: its folder, but no
// PYTHONHOME for a virtual environment's interpreter.
#include "pythonenvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace vesmora {
namespace {

struct EnvironmentCase {
  const char* interpreter;
  std::set<std::string> files;
  const char* pythonpath;
  std::optional<std::string> pythonhome;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << '"' << c.interpreter << '"'; }

class PythonEnvironmentFor : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(PythonEnvironmentFor, NamesTheFolderAndLeavesPythonHomeOutOfAVirtualEnvironment) {
  const EnvironmentCase& c = GetParam();
  PythonEnvironment environment = python_environment_for(
      c.interpreter, PathFlavour::windows, [&](const std::string& path) { return c.files.count(path) > 0; });
  EXPECT_EQ(environment.pythonpath, c.pythonpath);
  EXPECT_EQ(environment.pythonhome, c.pythonhome);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PythonEnvironmentFor,
    testing::Values(
        EnvironmentCase{"C:\\Py312\\python.exe", {}, "C:\\Py312", "C:\\Py312"},
        EnvironmentCase{"C:\\Program Files (x86)\\Py 3\\python.exe", {}, "C:\\Program Files (x86)\\Py 3",
                        "C:\\Program Files (x86)\\Py 3"},
        // A venv made by python -m venv: Scripts\python.exe, the file one folder up.
        EnvironmentCase{"C:\\proj\\.venv\\Scripts\\python.exe", {"C:\\proj\\.venv\\pyvenv.cfg"},
                        "C:\\proj\\.venv\\Scripts", std::nullopt},
        // Some tools put the interpreter beside the file.
        EnvironmentCase{"C:\\env\\python.exe", {"C:\\env\\pyvenv.cfg"}, "C:\\env", std::nullopt},
        // Two folders up is no venv of this interpreter, nor is a file of another name.
        EnvironmentCase{"C:\\a\\b\\c\\python.exe", {"C:\\a\\pyvenv.cfg", "C:\\a\\b\\c\\pyvenv.txt"}, "C:\\a\\b\\c",
                        "C:\\a\\b\\c"},
        // At a drive's root the folder above is the root again.
        EnvironmentCase{"C:\\python.exe", {"C:\\pyvenv.cfg"}, "C:\\", std::nullopt},
        EnvironmentCase{"C:\\python.exe", {}, "C:\\", "C:\\"}));

}  // namespace
}  // namespace vesmora
