// Composition of the compiler's command line from the main window's state.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "paths.h"
#include "shellquote.h"
#include "toolkit/values.h"

namespace vesmora {

// The compiler plugins that can be enabled, in the order their options go
// into the command line. Each one's check box is keyed by plugin_key(name).
inline constexpr std::array<std::string_view, 20> plugin_list = {
    "eventlet", "gevent", "gi", "glfw", "kivy",
    "matplotlib", "no-qt", "numpy", "pmw-freezer", "pylint-warnings",
    "pyqt5", "pyqt6", "pyside2", "pyside6", "pywebview",
    "tensorflow", "tk-inter", "torch", "trio", "upx"};

// The name with its letters in upper case.
std::string plugin_key(std::string_view name);

// The command line as separate, unquoted pieces: the interpreter, "-m",
// "nuitka", the chosen options in their fixed order, and the script.
std::vector<std::string> buildcommandpieces(const toolkit::Values& values,
                                            const std::vector<std::string>& module_table,
                                            const std::vector<std::string>& data_table,
                                            std::string_view current_dir, PathFlavour flavour);

// Whether the shell hands the compiler every piece that the composition
// would make from these values and entries whole (shell_carries). On Windows
// a line break in one of the fields the composition reads, or in an entry,
// would end cmd.exe's command early, so that a shorter command than the line
// shown ran, without the script.
bool shell_carries_every_piece(const toolkit::Values& values,
                               const std::vector<std::string>& module_table,
                               const std::vector<std::string>& data_table, ShellFlavour flavour);

// The pieces joined into one line that the shell splits back into exactly
// those pieces.
std::string generatebuildcommand(const toolkit::Values& values,
                                 const std::vector<std::string>& module_table,
                                 const std::vector<std::string>& data_table,
                                 std::string_view current_dir, PathFlavour path_flavour,
                                 ShellFlavour shell_flavour);

// The same against the process's current directory, by this platform's rules.
std::string generatebuildcommand(const toolkit::Values& values,
                                 const std::vector<std::string>& module_table,
                                 const std::vector<std::string>& data_table);

}  // namespace vesmora
