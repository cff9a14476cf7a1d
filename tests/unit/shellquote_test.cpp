// Quoting for sh (checked through a real /bin/sh) and for cmd.exe (checked
// against models of how Windows' and Wine's cmd.exe and the C runtime read
// a line).
#include "shellquote.h"

#include <gtest/gtest.h>

#include "sh_arguments.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "runbuildcommand.h"
#endif

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesmora {
namespace {

using testing_support::arguments_through_sh;

struct QuoteCase {
  ShellFlavour flavour;
  const char* piece;
  const char* expected;
};

QuoteCase sh(const char* piece, const char* expected) {
  return {ShellFlavour::posix_sh, piece, expected};
}

QuoteCase cmd(const char* piece, const char* expected) {
  return {ShellFlavour::windows_cmd, piece, expected};
}

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << '"' << c.piece << '"'; }

class QuoteForShell : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForShell, WritesTheExpectedForm) {
  EXPECT_EQ(quote_for_shell(GetParam().piece, GetParam().flavour), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Posix, QuoteForShell,
    testing::Values(
        // Ordinary pieces stay bare, so the usual line reads as composed.
        sh("/usr/bin/python3", "/usr/bin/python3"),
        sh("--enable-plugin=no-qt", "--enable-plugin=no-qt"),
        sh("--include-data-files=/a/b=c", "--include-data-files=/a/b=c"),
        sh("--follow-import-to=pkg.mod_1", "--follow-import-to=pkg.mod_1"),
        sh("/home/me/\xe5\x90\x8d\xe5\xad\x97.py", "/home/me/\xe5\x90\x8d\xe5\xad\x97.py"),
        sh("a@b%c+d,e:f", "a@b%c+d,e:f"),
        // Anything else goes in single quotes.
        sh("", "''"),
        sh("/home/me/My Scripts/app.py", "'/home/me/My Scripts/app.py'"),
        sh("it's", "'it'\\''s'"),
        sh("'", "''\\'''"),
        sh("$HOME", "'$HOME'"),
        sh("~", "'~'"),
        sh("a\\", "'a\\'"),
        sh("a\nb", "'a\nb'")));

INSTANTIATE_TEST_SUITE_P(
    Windows, QuoteForShell,
    testing::Values(
        cmd("C:\\work\\app.py", "C:\\work\\app.py"),
        cmd("--enable-plugin=no-qt", "--enable-plugin=no-qt"),
        cmd("--include-data-files=C:\\a\\b=c", "--include-data-files=C:\\a\\b=c"),
        cmd("\\\\server\\share\\a.py", "\\\\server\\share\\a.py"),
        // Blanks: the runtime's double quotes, nothing for cmd to see.
        cmd("C:\\My Scripts\\app.py", "\"C:\\My Scripts\\app.py\""),
        cmd("a\tb", "\"a\tb\""),
        cmd("", "\"\""),
        // Backslashes double only before a quote, here the closing one.
        cmd("C:\\My Dir\\", "\"C:\\My Dir\\\\\""),
        // Metacharacters: every one of them, quotes included, gets a caret.
        cmd("a&b", "a^&b"),
        cmd("(x)|<y>", "^(x^)^|^<y^>"),
        cmd("!v!^,", "^!v^!^^^,"),
        cmd("a\"b", "^\"a\\^\"b^\""),
        cmd("a\\\"b", "^\"a\\\\\\^\"b^\""),
        cmd("Tom & Jerry\\", "^\"Tom ^& Jerry\\\\^\""),
        // Each percent sign stands between two quoted stretches.
        cmd("%PATH%", "^\"^\"^%^\"PATH^\"^%^\"^\""),
        cmd("C:\\100%\\", "^\"C:\\100^\"^%^\"\\\\^\"")));

struct ProgramCase {
  const char* program;
  const char* expected;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << '"' << c.program << '"'; }

class QuoteProgramForCmd : public testing::TestWithParam<ProgramCase> {};

TEST_P(QuoteProgramForCmd, WritesTheExpectedForm) {
  EXPECT_EQ(quote_program_for_shell(GetParam().program, ShellFlavour::windows_cmd), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, QuoteProgramForCmd,
    testing::Values(
        ProgramCase{"C:\\Python312\\python.exe", "C:\\Python312\\python.exe"},
        // Plain quotes, no carets: cmd takes a quoted stretch as the name.
        ProgramCase{"C:\\Program Files (x86)\\Py 3\\python.exe", "\"C:\\Program Files (x86)\\Py 3\\python.exe\""},
        ProgramCase{"C:\\a&b^c,d;e=f!g\\python.exe", "\"C:\\a&b^c,d;e=f!g\\python.exe\""},
        ProgramCase{"C:\\100% py\\python.exe", "\"C:\\100\"%\" py\\python.exe\""},
        ProgramCase{"", "\"\""},
        // A quote names no file: written as an argument, nothing becomes syntax.
        ProgramCase{"C:\\x\" & calc & \"", "^\"C:\\x\\^\" ^& calc ^& \\^\"^\""}));

// The two readings of a line by cmd.exe that matter here, after "cmd /s /c"
// has taken its outer quotes off. Windows' cmd first replaces %NAME% of a
// set variable anywhere (an unset one is left as it is, and the scan goes on
// after its first "%"), then, outside quoted stretches, a caret makes the
// next character literal and an unescaped & | < > ( ) would be syntax.
// Wine's cmd takes the carets off first and replaces the names after, so
// ^%NAME^% is expanded there. Both take the line's first word, up to a blank
// outside a quoted stretch, as the program's name; Windows' counts only
// quotes without a caret, Wine's all of them.
enum class CmdReader { windows, wine };

struct CmdReading {
  std::string program;  // the name cmd looks for, quotes taken out
  std::string passed;   // the command line the program gets
};

void PrintTo(CmdReader r, std::ostream* os) { *os << (r == CmdReader::windows ? "windows" : "wine"); }

std::string expand_variables(const std::string& line) {
  const std::map<std::string, std::string> environment = {{"PATH", "C:\\Windows"}, {"A", "[a]"},
                                                           {"B", "[b]"}, {"1", "[one]"},
                                                           {"HOME", "C:\\Users\\me"}};
  std::string expanded;
  for (std::size_t i = 0; i < line.size(); ++i) {
    std::size_t close = line[i] == '%' ? line.find('%', i + 1) : std::string::npos;
    auto variable = close == std::string::npos
                        ? environment.end()
                        : environment.find(line.substr(i + 1, close - i - 1));
    if (variable == environment.end()) {
      expanded += line[i];
      continue;
    }
    expanded += variable->second;
    i = close;
  }
  return expanded;
}

// Carets and syntax, outside quoted stretches. `program_end` is where the
// first blank outside a stretch opened by an unescaped quote falls.
std::optional<std::string> take_carets(const std::string& line, std::size_t& program_end) {
  std::string passed;
  bool quoted = false;
  program_end = std::string::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (!quoted && c == '^') {
      if (++i == line.size()) return std::nullopt;
      passed += line[i];
      continue;
    }
    if (!quoted && std::string_view("&|<>()").find(c) != std::string_view::npos) return std::nullopt;
    if (!quoted && (c == ' ' || c == '\t') && program_end == std::string::npos) program_end = passed.size();
    if (c == '"') quoted = !quoted;
    passed += c;
  }
  return passed;
}

std::size_t first_blank_outside_quotes(const std::string& text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && (text[i] == ' ' || text[i] == '\t')) return i;
  }
  return std::string::npos;
}

std::string without_quotes(std::string text) {
  std::erase(text, '"');
  return text;
}

// No value: the line would not run as one command.
std::optional<CmdReading> as_cmd_reads_it(const std::string& line, CmdReader reader) {
  std::size_t program_end = 0;
  std::optional<std::string> passed;
  if (reader == CmdReader::windows) {
    passed = take_carets(expand_variables(line), program_end);
  } else {
    passed = take_carets(line, program_end);
    if (passed) passed = expand_variables(*passed);
    if (passed) program_end = first_blank_outside_quotes(*passed);
  }
  if (!passed) return std::nullopt;
  return CmdReading{without_quotes(passed->substr(0, program_end)), *passed};
}

// The C runtime's split of a command line into arguments. The program's
// name comes first: it runs to a blank or tab outside quotes, each quote
// opens or closes, backslashes are plain. Then blanks and tabs separate
// outside quotes; 2n backslashes before a quote give n and the quote opens
// or closes, 2n+1 give n and a literal quote; "" inside quotes is a
// literal quote.
std::vector<std::string> as_runtime_splits_it(const std::string& line) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  std::size_t i = 0;
  for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      current += line[i];
  }
  arguments.push_back(current);
  current.clear();
  bool in_argument = false;
  quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_argument) arguments.push_back(current);
      current.clear();
      in_argument = false;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      std::size_t end = std::min(line.find_first_not_of('\\', i), line.size());
      std::size_t run = end - i;
      bool before_quote = end < line.size() && line[end] == '"';
      current.append(before_quote ? run / 2 : run, '\\');
      bool escapes_the_quote = before_quote && run % 2 == 1;
      if (escapes_the_quote) current += '"';
      // Go on with the quote itself, unless it was taken as a literal.
      i = escapes_the_quote ? end : end - 1;
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else {
      current += c;
    }
  }
  if (in_argument) arguments.push_back(current);
  return arguments;
}

const std::vector<std::string> nasty_pieces = {
    "C:\\Program Files\\Python312\\python.exe",
    "a b",
    "three   blanks",
    "tab\there",
    "",
    "say \"hi\"",
    "\"",
    "\\\"",
    "\"quoted & spaced\"",
    "trailing\\",
    "My Dir\\",
    "back\\\\slashes\\\\",
    "\\\\server\\share\\a b\\",
    "%PATH%",
    "%A%B%",
    "100% sure",
    "%%",
    "%1",
    "%%PATH%%",
    "C:\\100%\\",
    "\"%PATH%\"",
    "a&b",
    "x | y",
    "<in>",
    "(a)",
    "a^b",
    "^",
    "a,b",
    "a;b",
    "!A!",
    "$HOME `cmd` ; * ? ~",
    "it's",
    "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe5\x90\x8d.py",
    "\xf0\x9f\x98\x80 %A% (x86)",
};

const std::vector<std::string> program_names = {
    "prog",
    "C:\\Program Files (x86)\\Py 3\\python.exe",
    "C:\\a&b^c(d) e!f,g;h=i'j\\python.exe",
    "C:\\100% %PATH%\\python.exe",
    "C:\\\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80\\python.exe",
};

class WindowsRoundTrip : public testing::TestWithParam<CmdReader> {};

TEST_P(WindowsRoundTrip, EveryPieceReachesTheProgramUnchanged) {
  for (const std::string& piece : nasty_pieces) {
    std::vector<std::string> pieces = {"prog", piece, "next"};
    std::string line = join_command_line(pieces, ShellFlavour::windows_cmd);
    std::optional<CmdReading> reading = as_cmd_reads_it(line, GetParam());
    ASSERT_TRUE(reading.has_value()) << line;
    EXPECT_EQ(as_runtime_splits_it(reading->passed), pieces) << line;
  }
}

TEST_P(WindowsRoundTrip, EveryProgramNameStartsAsItself) {
  for (const std::string& program : program_names) {
    std::vector<std::string> pieces = {program, "-m", "nuitka", "a b"};
    std::string line = join_command_line(pieces, ShellFlavour::windows_cmd);
    std::optional<CmdReading> reading = as_cmd_reads_it(line, GetParam());
    ASSERT_TRUE(reading.has_value()) << line;
    EXPECT_EQ(reading->program, program) << line;
    EXPECT_EQ(as_runtime_splits_it(reading->passed), pieces) << line;
  }
}

TEST_P(WindowsRoundTrip, AWholeLineOfThemSplitsBackIntoItsPieces) {
  std::vector<std::string> pieces = {program_names[1]};
  pieces.insert(pieces.end(), nasty_pieces.begin(), nasty_pieces.end());
  std::string line = join_command_line(pieces, ShellFlavour::windows_cmd);
  std::optional<CmdReading> reading = as_cmd_reads_it(line, GetParam());
  ASSERT_TRUE(reading.has_value()) << line;
  EXPECT_EQ(as_runtime_splits_it(reading->passed), pieces) << line;
}

INSTANTIATE_TEST_SUITE_P(BothCmds, WindowsRoundTrip, testing::Values(CmdReader::windows, CmdReader::wine));

#ifdef _WIN32
// The arguments the stand-in python.exe beside this test wrote to its record:
// "arg HEX" lines, HEX the UTF-8 bytes of one argument.
std::vector<std::string> recorded_arguments(const std::filesystem::path& record) {
  std::vector<std::string> arguments;
  std::ifstream in(record, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("arg ", 0) == 0) arguments.push_back(testing_support::decode_hex(line.substr(4)));
  return arguments;
}

std::filesystem::path own_folder() {
  wchar_t own_path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  return std::filesystem::path(std::wstring(own_path, length)).parent_path();
}

// The same line through the system's own cmd.exe (Wine's in the test runs)
// and the runner, to a program that writes down what it got.
TEST(WindowsRoundTrip, EveryPieceArrivesThroughTheRealCmdAsOneArgument) {
  const std::filesystem::path standin = own_folder() / "standin_python.exe";
  const std::u8string standin_utf8 = standin.u8string();
  std::vector<std::string> pieces = {std::string(standin_utf8.begin(), standin_utf8.end())};
  pieces.insert(pieces.end(), nasty_pieces.begin(), nasty_pieces.end());
  std::filesystem::remove(own_folder() / "record.txt");
  BuildResult result = runbuildcommand(join_command_line(pieces, ShellFlavour::windows_cmd), nullptr, 60);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(recorded_arguments(own_folder() / "record.txt"), pieces);
}
#endif

// The readings themselves, on the forms that tell them apart: a quoted name
// behind carets, and a variable name behind carets.
TEST(CmdReadings, DifferWhereWindowsAndWineDo) {
  const std::string caret_quoted = "^\"C:\\Program Files\\p.exe^\" x";
  EXPECT_EQ(as_cmd_reads_it(caret_quoted, CmdReader::windows)->program, "C:\\Program");
  EXPECT_EQ(as_cmd_reads_it(caret_quoted, CmdReader::wine)->program, "C:\\Program Files\\p.exe");
  EXPECT_EQ(as_cmd_reads_it("p ^%PATH^%", CmdReader::windows)->passed, "p %PATH%");
  EXPECT_EQ(as_cmd_reads_it("p ^%PATH^%", CmdReader::wine)->passed, "p C:\\Windows");
  EXPECT_FALSE(as_cmd_reads_it("p a&b", CmdReader::windows).has_value());
  EXPECT_FALSE(as_cmd_reads_it("p a&b", CmdReader::wine).has_value());
}

const std::vector<std::string> nasty_for_sh = {
    "a b",
    "three   blanks",
    "tab\there",
    "",
    "it's",
    "'",
    "''",
    "say \"hi\"",
    "$HOME",
    "${HOME}x",
    "`id`",
    "$(id)",
    ";",
    "a;b",
    "&",
    "a && b",
    "|",
    "<",
    ">out",
    "*",
    "?",
    "[ab]",
    "{a,b}",
    "~",
    "~root",
    "#not a comment",
    "!",
    "trailing\\",
    "\\",
    "\\n",
    "line\nbreak",
    "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe5\x90\x8d.py",
    "--include-data-files=/a b/c=d e",
    "--enable-plugin=no-qt",
};

#ifndef _WIN32  // there is no sh on Windows
TEST(PosixRoundTrip, EveryPieceArrivesThroughShAsOneArgument) {
  std::vector<std::string> line_pieces = {ARGV_PRINTER};
  line_pieces.insert(line_pieces.end(), nasty_for_sh.begin(), nasty_for_sh.end());
  std::string line = join_command_line(line_pieces, ShellFlavour::posix_sh);
  EXPECT_EQ(arguments_through_sh(line), nasty_for_sh) << line;
}
#endif

TEST(JoinCommandLine, SeparatesPiecesWithSingleBlanks) {
  std::vector<std::string> pieces = {"/usr/bin/python3", "-m", "nuitka", "a b", "/x.py"};
  EXPECT_EQ(join_command_line(pieces, ShellFlavour::posix_sh),
            "/usr/bin/python3 -m nuitka 'a b' /x.py");
  EXPECT_EQ(join_command_line(pieces, ShellFlavour::windows_cmd),
            "/usr/bin/python3 -m nuitka \"a b\" /x.py");
  EXPECT_EQ(join_command_line({}, ShellFlavour::posix_sh), "");
}

}  // namespace
}  // namespace vesmora
