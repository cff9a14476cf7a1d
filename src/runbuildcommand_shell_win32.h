// Which program the Windows runner starts as its shell, and the command line it hands that program.
#pragma once

#include <string>
#include <string_view>

namespace vesmora::detail {

// The folder of the system's own programs, such as C:\Windows\System32.
std::wstring system_folder();

// The file that COMSPEC names, without double quotes around it, when that is an absolute path of an existing
// file; otherwise the cmd.exe of the system folder. Never a search: a bare "cmd.exe" would be looked for in
// the program's own folder and in the current folder before the system folder.
std::wstring shell_program();

struct ShellStart {
  std::wstring program;       // the application name for CreateProcessW: nothing is searched for
  std::wstring command_line;  // the program's own command line, which runs `command`
};

ShellStart shell_start(std::wstring_view command);

}  // namespace vesmora::detail
