// Quoting for sh (checked through a real /bin/sh) and for cmd.exe (checked
// against a model of how cmd.exe and the C runtime read a line).
#include "shellquote.h"

#include <gtest/gtest.h>

#include "sh_arguments.h"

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
        cmd("%PATH%", "^%PATH^%"),
        cmd("(x)|<y>", "^(x^)^|^<y^>"),
        cmd("!v!^,", "^!v^!^^^,"),
        cmd("a\"b", "^\"a\\^\"b^\""),
        cmd("a\\\"b", "^\"a\\\\\\^\"b^\""),
        cmd("Tom & Jerry\\", "^\"Tom ^& Jerry\\\\^\"")));

// What cmd.exe makes of the line after "cmd /c" has taken its outer quotes
// off: %NAME% of a set variable is replaced anywhere (an unset one is left
// as it is, and the scan goes on after its first "%"), then outside quoted
// stretches a caret makes the next character literal and an unescaped
// & | < > ( ) would be syntax. No value: the line would not run as one command.
std::optional<std::string> as_cmd_passes_it(const std::string& line) {
  const std::map<std::string, std::string> environment = {
      {"PATH", "C:\\Windows"}, {"A", "[a]"}, {"B", "[b]"}, {"HOME", "C:\\Users\\me"}};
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
  std::string passed;
  bool quoted = false;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    char c = expanded[i];
    if (!quoted && c == '^') {
      if (++i == expanded.size()) return std::nullopt;
      passed += expanded[i];
      continue;
    }
    if (!quoted && std::string_view("&|<>()").find(c) != std::string_view::npos)
      return std::nullopt;
    if (c == '"') quoted = !quoted;
    passed += c;
  }
  return passed;
}

// The C runtime's split of a command line into arguments: blanks and tabs
// separate outside quotes; 2n backslashes before a quote give n and the
// quote opens or closes, 2n+1 give n and a literal quote; "" inside quotes
// is a literal quote.
std::vector<std::string> as_runtime_splits_it(const std::string& line) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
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
    "a&b",
    "x | y",
    "<in>",
    "(a)",
    "a^b",
    "^",
    "a,b",
    "!A!",
    "$HOME `cmd` ; * ? ~",
    "it's",
    "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe5\x90\x8d.py",
};

TEST(WindowsRoundTrip, EveryPieceReachesTheProgramUnchanged) {
  for (const std::string& piece : nasty_pieces) {
    std::vector<std::string> pieces = {"prog", piece, "next"};
    std::string line = join_command_line(pieces, ShellFlavour::windows_cmd);
    std::optional<std::string> passed = as_cmd_passes_it(line);
    ASSERT_TRUE(passed.has_value()) << line;
    EXPECT_EQ(as_runtime_splits_it(*passed), pieces) << line;
  }
}

TEST(WindowsRoundTrip, AWholeLineOfThemSplitsBackIntoItsPieces) {
  std::string line = join_command_line(nasty_pieces, ShellFlavour::windows_cmd);
  std::optional<std::string> passed = as_cmd_passes_it(line);
  ASSERT_TRUE(passed.has_value()) << line;
  EXPECT_EQ(as_runtime_splits_it(*passed), nasty_pieces) << line;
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
