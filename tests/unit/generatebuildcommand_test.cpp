// Composition of the compiler's command line from the window's values.
#include "generatebuildcommand.h"

#include <gtest/gtest.h>

#include "sh_arguments.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vesmora {
namespace {

using testing_support::arguments_through_sh;

using Pieces = std::vector<std::string>;
using Overrides = std::vector<std::pair<std::string, toolkit::Value>>;

// The window as it opens: "MingW64", console enabled, the toolchain left to
// the compiler, no plugin, every field empty.
toolkit::Values window_defaults() {
  // The two table keys hold row numbers, not entry texts. The entries reach the composition as
  // separate arguments, so MODULE-TABLE with row 0 selected still adds no piece. BUILD-CMD is
  // filled on purpose: if the composition ever read the box it is shown in, "typed into the box"
  // would turn up in the expected pieces.
  toolkit::Values values = {
      {"PYTHON-PATH", std::string()},   {"PY-PATH", std::string()},
      {"OUTPUT-DIR", std::string()},    {"OUTPUT-FILENAME", std::string()},
      {"MINGW64", true},                {"CLANG", false},
      {"MSVC", false},                  {"ONEFILE", false},
      {"ENABLE-CONSOLE", true},         {"DISABLE-CONSOLE", false},
      {"NUITKATOOLCHAIN", true},        {"SYSTEMTOOLCHAIN", false},
      {"LOCALTOOLCHAIN", false},
      {"BUILD-CMD", std::string("typed into the box")},
      {"DATA-TABLE", std::vector<int>{}}, {"MODULE-TABLE", std::vector<int>{0}},
  };
  // The [] inserts the plugin keys, which the list above leaves out. They have to exist here
  // because with() and the plugin test reach them through at().
  for (std::string_view name : plugin_list) values[plugin_key(name)] = false;
  return values;
}

// Starts from the opened window and replaces just the named values, so a choice that excludes
// another has to switch the other off itself. Selecting MSVC, for example, takes both MINGW64
// false and MSVC true.
toolkit::Values with(const Overrides& overrides) {
  toolkit::Values values = window_defaults();
  // at() accepts only a key that window_defaults() has set, so a misspelt key in a case fails
  // instead of adding a value nobody reads.
  for (const auto& [key, value] : overrides) values.at(key) = value;
  return values;
}

// One row of the composition tables, filled by position: name, overrides, module entries, data
// entries, expected pieces. The rows leave the flavour out and under() writes it, so a new field
// belongs after the existing ones or every row shifts.
struct CompositionCase {
  // Becomes part of the test's name through case_name(), so it may hold only letters, digits and
  // underscores and must be unique within its instantiation. "defaults" can appear under both
  // Windows and Posix because the prefix tells them apart.
  const char* name;
  Overrides overrides;
  Pieces module_table;
  Pieces data_table;
  Pieces expected;
  PathFlavour flavour = PathFlavour::windows;
};

// The cases of one flavour; each runs against that flavour's current
// directory, C:\work or /home/me.
std::vector<CompositionCase> under(PathFlavour flavour, std::vector<CompositionCase> cases) {
  for (CompositionCase& c : cases) c.flavour = flavour;
  return cases;
}

// Serves as the expected text for empty interpreter and script fields as well, so changing either
// directory means changing the literals in that flavour's cases.
std::string current_dir_for(PathFlavour flavour) {
  return flavour == PathFlavour::windows ? "C:\\work" : "/home/me";
}

std::string case_name(const testing::TestParamInfo<CompositionCase>& info) {
  return info.param.name;
}

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, so it has to
// stay in the namespace of CompositionCase. Without it a failure would show the struct as raw
// bytes.
void PrintTo(const CompositionCase& c, std::ostream* os) { *os << c.name; }

// The opposite choice in each group: compiler, console, toolchain. The defaults of each group are
// turned off explicitly because with() would keep them. Compared with the defaults, --clang
// replaces --mingw64, --onefile and --disable-console appear, and --assume-yes-for-downloads goes
// away along with NUITKATOOLCHAIN.
const Overrides clang_onefile_disable_system = {
    {"MINGW64", false},        {"CLANG", true},          {"ONEFILE", true},
    {"ENABLE-CONSOLE", false}, {"DISABLE-CONSOLE", true}, {"NUITKATOOLCHAIN", false},
    {"SYSTEMTOOLCHAIN", true}};

class Composition : public testing::TestWithParam<CompositionCase> {};

// The order the cases pin down is interpreter, -m nuitka, compiler, --onefile, --standalone,
// --disable-console, module entries, data entries, plugins, --assume-yes-for-downloads,
// --output-filename, --output-dir, script. Options not chosen are left out without a gap. An empty
// interpreter or script field still gives a piece, the current directory, while an empty output
// field gives none.
TEST_P(Composition, GivesThePiecesInTheirFixedOrder) {
  const CompositionCase& c = GetParam();
  EXPECT_EQ(buildcommandpieces(with(c.overrides), c.module_table, c.data_table,
                               current_dir_for(c.flavour), c.flavour),
            c.expected);
}

// Paths are rewritten and the file name is not: "C:/a//b/./c.py" becomes C:\a\b\c.py, yet " my
// app/x.exe" keeps its leading blank and its slash. A file name of three blanks is not empty, so
// its option appears. A value counts as chosen only if it holds the boolean true; the string
// "true" in MINGW64 selects no compiler. With both CLANG and MSVC set, only --clang is given.
INSTANTIATE_TEST_SUITE_P(
    Windows, Composition,
    testing::ValuesIn(under(PathFlavour::windows, {
        CompositionCase{"defaults",
                        {},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "C:\\work"}},
        CompositionCase{"clang_onefile_disable_system",
                        clang_onefile_disable_system,
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--clang", "--onefile", "--standalone",
                         "--disable-console", "C:\\work"}},
        CompositionCase{"msvc_takes_the_newest_version",
                        {{"MINGW64", false}, {"MSVC", true}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--msvc=latest", "--standalone",
                         "--assume-yes-for-downloads", "C:\\work"}},
        CompositionCase{"first_chosen_compiler_wins",
                        {{"MINGW64", false}, {"CLANG", true}, {"MSVC", true}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--clang", "--standalone",
                         "--assume-yes-for-downloads", "C:\\work"}},
        CompositionCase{"no_compiler_chosen",
                        {{"MINGW64", false}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--standalone", "--assume-yes-for-downloads",
                         "C:\\work"}},
        CompositionCase{"only_the_boolean_true_counts",
                        {{"MINGW64", std::string("true")}, {"ONEFILE", std::vector<int>{1}}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--standalone", "--assume-yes-for-downloads",
                         "C:\\work"}},
        CompositionCase{"plugins_in_table_order_by_name",
                        {{"UPX", true}, {"EVENTLET", true}, {"KIVY", true}, {"NO-QT", true}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--enable-plugin=eventlet", "--enable-plugin=kivy",
                         "--enable-plugin=no-qt", "--enable-plugin=upx",
                         "--assume-yes-for-downloads", "C:\\work"}},
        CompositionCase{"paths_made_absolute",
                        {{"PYTHON-PATH", std::string("C:/Py39/python.exe")},
                         {"PY-PATH", std::string("app.py")},
                         {"OUTPUT-DIR", std::string("dist")}},
                        {},
                        {},
                        {"C:\\Py39\\python.exe", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "--output-dir=C:\\work\\dist",
                         "C:\\work\\app.py"}},
        CompositionCase{"dot_dot_kept",
                        {{"PY-PATH", std::string("..\\x.py")}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "C:\\work\\..\\x.py"}},
        CompositionCase{"doubled_separators_and_dots_dropped",
                        {{"PY-PATH", std::string("C:/a//b/./c.py")}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "C:\\a\\b\\c.py"}},
        CompositionCase{"file_name_as_typed_before_the_directory",
                        {{"OUTPUT-FILENAME", std::string(" my app/x.exe")},
                         {"OUTPUT-DIR", std::string("C:/out dir")}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "--output-filename= my app/x.exe",
                         "--output-dir=C:\\out dir", "C:\\work"}},
        CompositionCase{"blank_file_name_counts_as_filled_in",
                        {{"OUTPUT-FILENAME", std::string("   ")}},
                        {},
                        {},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "--output-filename=   ", "C:\\work"}},
        CompositionCase{"entries_modules_first_then_data_then_plugins",
                        {{"GEVENT", true}},
                        {"--follow-import-to=a", "--nofollow-import-to=b c",
                         "--follow-import-to=d"},
                        {"--include-data-files=C:\\d\\x.txt=x.txt",
                         "--include-data-dir=C:\\My Data=data", "--include-package-data=pkg"},
                        {"C:\\work", "-m", "nuitka", "--mingw64", "--standalone",
                         "--follow-import-to=a", "--nofollow-import-to=b c",
                         "--follow-import-to=d", "--include-data-files=C:\\d\\x.txt=x.txt",
                         "--include-data-dir=C:\\My Data=data", "--include-package-data=pkg",
                         "--enable-plugin=gevent", "--assume-yes-for-downloads", "C:\\work"}}})),
    case_name);

// Ticks all boxes at once, so a plugin whose key or name is mixed up with another's shows as a
// wrong or repeated piece.
TEST(CommandLine, EveryPluginBoxGivesItsOwnNameInTableOrder) {
  toolkit::Values values = window_defaults();
  for (std::string_view name : plugin_list) values.at(plugin_key(name)) = true;
  Pieces pieces = buildcommandpieces(values, {}, {}, "C:\\work", PathFlavour::windows);
  // Five pieces come before the plugins with these values: the interpreter, -m, nuitka, --mingw64
  // and --standalone. The twenty plugins therefore fill positions 5 to 24. A new plugin moves the
  // upper bound, and a new earlier option moves both.
  Pieces plugins(pieces.begin() + 5, pieces.begin() + 25);
  // Written out instead of built from plugin_list, so that renaming or reordering an entry there
  // fails here. The keys are upper case, such as NO-QT, while the pieces carry the lower-case
  // name.
  EXPECT_EQ(plugins, (Pieces{"--enable-plugin=eventlet", "--enable-plugin=gevent",
                             "--enable-plugin=gi", "--enable-plugin=glfw",
                             "--enable-plugin=kivy", "--enable-plugin=matplotlib",
                             "--enable-plugin=no-qt", "--enable-plugin=numpy",
                             "--enable-plugin=pmw-freezer", "--enable-plugin=pylint-warnings",
                             "--enable-plugin=pyqt5", "--enable-plugin=pyqt6",
                             "--enable-plugin=pyside2", "--enable-plugin=pyside6",
                             "--enable-plugin=pywebview", "--enable-plugin=tensorflow",
                             "--enable-plugin=tk-inter", "--enable-plugin=torch",
                             "--enable-plugin=trio", "--enable-plugin=upx"}));
  // 5 pieces before the plugins, 20 plugins, then --assume-yes-for-downloads and the script make
  // 27. This catches an extra piece outside the range compared above.
  EXPECT_EQ(pieces.size(), 27u);
}

TEST(CommandLine, WindowsLineReadsAsComposedAndQuotesOnlyWhatNeedsIt) {
  toolkit::Values values = with({{"PYTHON-PATH", std::string("C:/Py39/python.exe")},
                                 {"PY-PATH", std::string("C:/My Scripts/app.py")},
                                 {"OUTPUT-FILENAME", std::string("my app.exe")},
                                 {"NO-QT", true}});
  Pieces data = {"--include-data-files=C:\\d\\x.txt=x.txt"};
  // A blank is what brings on the quotes here; backslashes, colons and equals signs do not. The
  // quotes enclose the whole piece, option name included, so --output-filename=my app.exe stays
  // one argument.
  EXPECT_EQ(generatebuildcommand(values, {}, data, "C:\\work", PathFlavour::windows,
                                 ShellFlavour::windows_cmd),
            "C:\\Py39\\python.exe -m nuitka --mingw64 --standalone "
            "--include-data-files=C:\\d\\x.txt=x.txt --enable-plugin=no-qt "
            "--assume-yes-for-downloads \"--output-filename=my app.exe\" "
            "\"C:\\My Scripts\\app.py\"");
}

// Composes twice from the same arguments, to show that nothing from the first call is carried into
// the second.
TEST(CommandLine, RepeatedCompositionGivesTheSameLine) {
  toolkit::Values values = with(clang_onefile_disable_system);
  Pieces modules = {"--follow-import-to=a"};
  Pieces data = {"--include-package-data=pkg"};
  std::string first = generatebuildcommand(values, modules, data, "C:\\work",
                                           PathFlavour::windows, ShellFlavour::windows_cmd);
  std::string second = generatebuildcommand(values, modules, data, "C:\\work",
                                            PathFlavour::windows, ShellFlavour::windows_cmd);
  EXPECT_EQ(first, second);
  // Pins the text as well, since two equally wrong lines would pass the comparison above.
  EXPECT_EQ(first, "C:\\work -m nuitka --clang --onefile --standalone --disable-console "
                   "--follow-import-to=a --include-package-data=pkg C:\\work");
}

// Only the answer for cmd varies from row to row. For sh the test expects true throughout, so
// there is no field for it.
struct LineBreakCase {
  const char* what;
  Overrides overrides;
  Pieces module_table;
  Pieces data_table;
  bool carried_by_cmd;
};

// cmd.exe would end the command at a CR or LF in any field the composition
// reads or in any entry; sh carries both.
TEST(LineBreaks, StopTheCompositionForCmdInAnyFieldOrEntryButNotForSh) {
  // The last two breaking-looking rows mark the limits of the check. A line feed in BUILD-CMD does
  // not matter because the composition does not read that value, and tab, vertical tab and form
  // feed do not end a line for cmd. A CR or LF counts wherever it stands: at the start, in the
  // middle or at the end.
  const LineBreakCase cases[] = {
      {"none", {{"PY-PATH", std::string("C:/My Scripts/app.py")}}, {"--follow-import-to=a"}, {}, true},
      {"lf_in_interpreter", {{"PYTHON-PATH", std::string("C:\\Py\\python.exe\n")}}, {}, {}, false},
      {"crlf_in_script", {{"PY-PATH", std::string("C:\\app.py\r\n")}}, {}, {}, false},
      {"cr_in_output_dir", {{"OUTPUT-DIR", std::string("dist\rx")}}, {}, {}, false},
      {"lf_at_start_of_file_name", {{"OUTPUT-FILENAME", std::string("\napp")}}, {}, {}, false},
      {"lf_in_module_entry", {}, {"--follow-import-to=a", "--nofollow-import-to=b\n"}, {}, false},
      {"cr_in_data_entry", {}, {}, {"--include-package-data=pkg", "--include-data-dir=C:\\d\r=d"}, false},
      {"lf_in_command_box", {{"BUILD-CMD", std::string("typed\nover")}}, {}, {}, true},
      {"other_control_characters", {{"PY-PATH", std::string("a\tb\x0b\x0c.py")}}, {}, {}, true},
  };
  for (const LineBreakCase& c : cases) {
    const toolkit::Values values = with(c.overrides);
    EXPECT_EQ(shell_carries_every_piece(values, c.module_table, c.data_table, ShellFlavour::windows_cmd),
              c.carried_by_cmd)
        << c.what;
    EXPECT_TRUE(shell_carries_every_piece(values, c.module_table, c.data_table, ShellFlavour::posix_sh))
        << c.what;
  }
}

// The same test body under the other flavour. "build//out/" loses its doubled and its trailing
// slash, ".." stays, and the backslash in "a\b.py" is an ordinary character of the name. --mingw64
// still appears because the compiler comes from the window's values and not from the flavour.
INSTANTIATE_TEST_SUITE_P(
    Posix, Composition,
    testing::ValuesIn(under(PathFlavour::posix, {
        CompositionCase{"defaults",
                        {},
                        {},
                        {},
                        {"/home/me", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "/home/me"}},
        CompositionCase{"paths_made_absolute",
                        {{"PYTHON-PATH", std::string("/usr/bin/python3")},
                         {"PY-PATH", std::string("../x.py")},
                         {"OUTPUT-DIR", std::string("build//out/")}},
                        {},
                        {},
                        {"/usr/bin/python3", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "--output-dir=/home/me/build/out",
                         "/home/me/../x.py"}},
        CompositionCase{"backslash_is_no_separator",
                        {{"PY-PATH", std::string("a\\b.py")}},
                        {},
                        {},
                        {"/home/me", "-m", "nuitka", "--mingw64", "--standalone",
                         "--assume-yes-for-downloads", "/home/me/a\\b.py"}}})),
    case_name);

TEST(CommandLine, PosixLineReadsAsComposedAndQuotesOnlyWhatNeedsIt) {
  toolkit::Values values = with({{"PYTHON-PATH", std::string("/usr/bin/python3")},
                                 {"PY-PATH", std::string("My Scripts/app.py")},
                                 {"TK-INTER", true}});
  Pieces modules = {"--nofollow-import-to=tests"};
  // The relative script is made absolute first and quoted afterwards, so the single quotes enclose
  // /home/me/My Scripts/app.py as a whole.
  EXPECT_EQ(generatebuildcommand(values, modules, {}, "/home/me", PathFlavour::posix,
                                 ShellFlavour::posix_sh),
            "/usr/bin/python3 -m nuitka --mingw64 --standalone --nofollow-import-to=tests "
            "--enable-plugin=tk-inter --assume-yes-for-downloads '/home/me/My Scripts/app.py'");
}

#ifndef _WIN32  // there is no sh on Windows
// The composed line, run by a real shell with the argument printer standing
// in for the interpreter, hands every other piece over unchanged.
TEST(CommandLine, ShellHandsTheCompilerExactlyThePieces) {
  // Each value holds something sh would act on if it were left bare: blanks split a word, $HOME
  // expands, ; and & end a command, and backquotes run one. The apostrophe in "it's" is the hard
  // case, since a single-quoted sh string cannot contain one.
  toolkit::Values values = with({{"PYTHON-PATH", std::string(ARGV_PRINTER)},
                                 {"PY-PATH", std::string("My Scripts/it's $HOME.py")},
                                 {"OUTPUT-FILENAME", std::string("a;b & `c`")},
                                 {"OUTPUT-DIR", std::string("out dir")}});
  Pieces modules = {"--follow-import-to=a b", "--nofollow-import-to=$(x)"};
  Pieces data = {"--include-data-files=/d/x y.txt=x y.txt", "--include-data-dir=\"q\"=q"};
  // The unquoted pieces serve as the expectation, so they must be composed from exactly the same
  // arguments as the line.
  Pieces pieces = buildcommandpieces(values, modules, data, "/tmp/w", PathFlavour::posix);
  std::string line =
      generatebuildcommand(values, modules, data, "/tmp/w", PathFlavour::posix,
                           ShellFlavour::posix_sh);
  // The first piece is the program sh starts, not an argument it hands over, so the comparison
  // begins at the second.
  EXPECT_EQ(arguments_through_sh(line), Pieces(pieces.begin() + 1, pieces.end())) << line;
}
#endif

// The three-argument form takes no directory and no flavours. The expectation is therefore built
// at run time from the process's directory and the native shell.
TEST(CommandLine, NativeFormUsesTheProcessCurrentDirectory) {
  toolkit::Values values = with({{"PY-PATH", std::string("app.py")}});
  std::string line = generatebuildcommand(values, {}, {});
  // Quoted with the function under the native flavour because the directory the tests run in may
  // itself contain blanks.
  std::string script = quote_for_shell((std::filesystem::current_path() / "app.py").string(),
                                       native_shell_flavour());
  // Only the end of the line is compared: the script is the last piece, and what precedes it is
  // covered by the tests above.
  EXPECT_EQ(line.substr(line.size() - script.size()), script) << line;
}

}  // namespace
}  // namespace vesmora
