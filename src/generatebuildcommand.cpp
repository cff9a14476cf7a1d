// The compiler's command line, piece by piece, in its fixed order.
#include "generatebuildcommand.h"

#include <algorithm>

namespace vesmora {
namespace {

using toolkit::is_chosen;
using toolkit::text_of;

// The fields whose texts go into the line; every other piece is fixed text.
constexpr std::array<const char*, 4> text_fields = {"PYTHON-PATH", "PY-PATH", "OUTPUT-DIR", "OUTPUT-FILENAME"};

// One radio of the group wins, the first chosen in this order. The compiler
// knows no "--MSVC": its MSVC option takes a version, and "latest" asks for
// the newest one installed.
const char* c_compiler_option(const toolkit::Values& values) {
  if (is_chosen(values, "MINGW64")) return "--mingw64";
  if (is_chosen(values, "CLANG")) return "--clang";
  if (is_chosen(values, "MSVC")) return "--msvc=latest";
  // No radio chosen: the caller adds no compiler option at all.
  return nullptr;
}

// Entries go in unchanged and in table order, each as one piece, with duplicates kept. They must
// already be complete options.
void append_all(std::vector<std::string>& cmd, const std::vector<std::string>& entries) {
  cmd.insert(cmd.end(), entries.begin(), entries.end());
}

// Walking plugin_list rather than the values fixes the order of the options. The upper-case key
// serves only for the lookup: "tk-inter" is looked up as "TK-INTER" but yields
// "--enable-plugin=tk-inter".
void append_plugins(std::vector<std::string>& cmd, const toolkit::Values& values) {
  for (std::string_view name : plugin_list)
    if (is_chosen(values, plugin_key(name))) cmd.push_back("--enable-plugin=" + std::string(name));
}

// The file name goes in as typed; the directory is made absolute.
void append_output_options(std::vector<std::string>& cmd, const toolkit::Values& values,
                           std::string_view current_dir, PathFlavour flavour) {
  const std::string& filename = text_of(values, "OUTPUT-FILENAME");
  if (!filename.empty()) cmd.push_back("--output-filename=" + filename);
  const std::string& directory = text_of(values, "OUTPUT-DIR");
  // The test has to come before the path is made absolute, since absolute_path turns an empty text
  // into the current directory and the option would then always appear.
  if (!directory.empty())
    cmd.push_back("--output-dir=" + absolute_path(directory, current_dir, flavour));
}

}  // namespace

std::string plugin_key(std::string_view name) {
  std::string key(name);
  // Only ASCII letters change, whatever the locale; digits and hyphens stay, so "pyqt5" gives
  // "PYQT5".
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// Reads nothing but its arguments, so the same state, directory and flavour give the same pieces.
// Each element is one argument for the program, and a space inside a path needs no care at this
// stage.
std::vector<std::string> buildcommandpieces(const toolkit::Values& values,
                                            const std::vector<std::string>& module_table,
                                            const std::vector<std::string>& data_table,
                                            std::string_view current_dir, PathFlavour flavour) {
  std::vector<std::string> cmd;
  // A bare name is anchored as well: "python" with the current directory "/work" becomes
  // "/work/python", so it is not searched for on PATH.
  cmd.push_back(absolute_path(text_of(values, "PYTHON-PATH"), current_dir, flavour));
  cmd.push_back("-m");
  cmd.push_back("nuitka");
  if (const char* compiler = c_compiler_option(values)) cmd.push_back(compiler);
  if (is_chosen(values, "ONEFILE")) cmd.push_back("--onefile");
  cmd.push_back("--standalone");
  if (is_chosen(values, "DISABLE-CONSOLE")) cmd.push_back("--disable-console");
  append_all(cmd, module_table);
  append_all(cmd, data_table);
  append_plugins(cmd, values);
  if (is_chosen(values, "NUITKATOOLCHAIN")) cmd.push_back("--assume-yes-for-downloads");
  append_output_options(cmd, values, current_dir, flavour);
  // The script follows all the options, including those from the two tables.
  cmd.push_back(absolute_path(text_of(values, "PY-PATH"), current_dir, flavour));
  return cmd;
}

bool shell_carries_every_piece(const toolkit::Values& values,
                               const std::vector<std::string>& module_table,
                               const std::vector<std::string>& data_table, ShellFlavour flavour) {
  const auto carried = [flavour](std::string_view text) { return shell_carries(text, flavour); };
  for (const char* key : text_fields)
    if (!carried(text_of(values, key))) return false;
  return std::all_of(module_table.begin(), module_table.end(), carried) &&
         std::all_of(data_table.begin(), data_table.end(), carried);
}

std::string generatebuildcommand(const toolkit::Values& values,
                                 const std::vector<std::string>& module_table,
                                 const std::vector<std::string>& data_table,
                                 std::string_view current_dir, PathFlavour path_flavour,
                                 ShellFlavour shell_flavour) {
  // Quoting happens here alone, so the pieces must arrive unquoted; quotes added earlier would be
  // taken as part of the argument.
  return join_command_line(
      buildcommandpieces(values, module_table, data_table, current_dir, path_flavour),
      shell_flavour);
}

std::string generatebuildcommand(const toolkit::Values& values,
                                 const std::vector<std::string>& module_table,
                                 const std::vector<std::string>& data_table) {
  // The directory is read on each call, so relative paths follow the process's current directory
  // at that moment.
  return generatebuildcommand(values, module_table, data_table, current_directory(),
                              native_path_flavour(), native_shell_flavour());
}

}  // namespace vesmora
