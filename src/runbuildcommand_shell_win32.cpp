// Which program the Windows runner starts as its shell, and the command line it hands that program.
#include "runbuildcommand_shell_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <utility>

#include "runbuildcommand.h"

namespace vesmora::detail {
namespace {

std::wstring environment_variable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // too small: length is the size needed, terminator included
  }
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A drive with its root ("C:\"), or a network share ("\\server\share"): a path that names the same file
// whatever the current drive and folder.
bool is_absolute(std::wstring_view path) {
  if (path.size() < 3) return false;
  const wchar_t drive = path[0];
  const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
  if (letter && path[1] == L':' && is_separator(path[2])) return true;
  return is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2]);
}

bool is_existing_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A path with blanks is often written into COMSPEC in double quotes; no file name holds a quote.
std::wstring without_surrounding_quotes(std::wstring text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

std::wstring system_folder() {
  const UINT size = ::GetSystemDirectoryW(nullptr, 0);  // the terminator included
  std::wstring folder(size, L'\0');
  const UINT length = size == 0 ? 0 : ::GetSystemDirectoryW(folder.data(), size);
  if (length == 0 || length >= size) throw ShellStartError("cannot find the system folder");
  folder.resize(length);
  return folder;
}

std::wstring shell_program() {
  const std::wstring comspec = without_surrounding_quotes(environment_variable(L"COMSPEC"));
  if (is_absolute(comspec) && is_existing_file(comspec)) return comspec;
  return system_folder() + L"\\cmd.exe";
}

// /d keeps the AutoRun commands of the registry from running first: their output would land among the
// compiler's, and one that changes the folder would move the compiler's output. With /s cmd.exe always takes
// off just the first and the last quote of what follows /c, whatever it holds, and /v:off keeps "!" literal
// whatever the registry asks for: the quoting of the line relies on both.
ShellStart shell_start(std::wstring_view command) {
  std::wstring program = shell_program();
  std::wstring command_line = L"\"" + program + L"\" /d /s /v:off /c \"";
  command_line += command;
  command_line += L"\"";
  return {std::move(program), std::move(command_line)};
}

}  // namespace vesmora::detail
