// The environment that a build's shell inherits on Windows: PYTHONPATH and PYTHONHOME.
#include "buildenvironment_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>

#include "paths.h"
#include "pythonenvironment.h"
#include "widetext_win32.h"

namespace vesmora {
namespace {

bool is_file(const std::string& utf8) {
  const DWORD attributes = ::GetFileAttributesW(to_wide(utf8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

void set_environment_variable(const wchar_t* name, std::string_view value) {
  const std::wstring wide = to_wide(value);
  ::SetEnvironmentVariableW(name, wide.empty() ? nullptr : wide.c_str());
  _wputenv_s(name, wide.c_str());
}

void set_python_environment(const std::string& interpreter_text) {
  const PythonEnvironment environment = python_environment_for(
      absolute_path(interpreter_text, current_directory(), PathFlavour::windows), PathFlavour::windows, is_file);
  set_environment_variable(L"PYTHONPATH", environment.pythonpath);
  set_environment_variable(L"PYTHONHOME", environment.pythonhome.value_or(""));
}

}  // namespace vesmora
