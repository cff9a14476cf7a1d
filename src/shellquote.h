// Quoting of command-line pieces for the shell that runs the build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesmora {

// posix_sh: the line is run by /bin/sh -c.
// windows_cmd: the line is run by cmd.exe /d /s /v:off /c "line" and the
// program parses its own arguments by the Microsoft C runtime's rules.
enum class ShellFlavour { posix_sh, windows_cmd };

ShellFlavour native_shell_flavour();

// Whether the shell can hand `piece` to the program whole, however it is
// quoted: cmd.exe ends a command at a line break (CR or LF), and no quoting
// carries one past it; sh carries every byte.
bool shell_carries(std::string_view piece, ShellFlavour flavour);

// `piece` written so that the shell hands it to the program as exactly one
// argument, unchanged. A piece that holds nothing the shell would act on
// comes back bare.
std::string quote_for_shell(std::string_view piece, ShellFlavour flavour);

// `program` written so that the shell starts it: for cmd.exe a name that
// needs quotes gets plain ones, which cmd reads as one program name.
std::string quote_program_for_shell(std::string_view program, ShellFlavour flavour);

// The pieces quoted and joined with single blanks; the first is the program.
std::string join_command_line(const std::vector<std::string>& pieces, ShellFlavour flavour);

}  // namespace vesmora
