// Quoting for /bin/sh and for cmd.exe followed by the C runtime's argument parser.
#include "shellquote.h"

namespace vesmora {
namespace {

// Bytes that sh never acts on in a word. Bytes from 0x80 up (the parts of
// non-ASCII names) are not shell syntax either, so names in any script stay
// readable.
bool is_plain_for_sh(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  std::string_view plain = "_@%+=:,./-";
  return plain.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_plain_for_sh(std::string_view piece) {
  if (piece.empty()) return false;
  for (char c : piece)
    if (!is_plain_for_sh(static_cast<unsigned char>(c))) return false;
  return true;
}

// Inside single quotes sh takes every byte literally, newlines included;
// only the single quote itself cannot appear, so it closes the quote, comes
// as \' and the quote opens again.
std::string quote_for_sh(std::string_view piece) {
  if (is_plain_for_sh(piece)) return std::string(piece);
  std::string quoted = "'";
  for (char c : piece) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

bool needs_runtime_quotes(std::string_view piece) {
  return piece.empty() || piece.find_first_of(" \t\"") != std::string_view::npos;
}

// The C runtime (and CommandLineToArgvW) splits its command line at blanks
// and tabs outside double quotes. In a quoted piece, backslashes are literal
// except right before a quote: there 2n backslashes give n, and 2n+1 give n
// and a literal quote. So backslashes before an inner quote or before the
// closing quote are doubled, and an inner quote gets one more.
std::string in_runtime_quotes(std::string_view piece) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : piece) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      quoted.append(2 * backslashes + 1, '\\');
    else
      quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

// cmd.exe replaces %NAME% of a set variable anywhere in the line, inside
// quotes too, and a caret does not stop that in every cmd: Windows' cmd looks
// names up before it takes carets away, Wine's after, so Wine's expands
// ^%NAME^%. So each "%" is put between quoted stretches: the runtime joins
// "a"%"b" into a%b, and every text between two percent signs then starts and
// ends with a quote, which no variable's name does, whichever order a cmd
// reads the line in. The quoted stretches never touch ("" inside quotes is a
// literal quote to the runtime).
std::string quote_for_runtime(std::string_view piece) {
  if (piece.find('%') == std::string_view::npos)
    return needs_runtime_quotes(piece) ? in_runtime_quotes(piece) : std::string(piece);
  std::string quoted;
  std::size_t start = 0;
  for (std::size_t percent = piece.find('%'); percent != std::string_view::npos;
       percent = piece.find('%', start)) {
    quoted += in_runtime_quotes(piece.substr(start, percent - start));
    quoted += '%';
    start = percent + 1;
  }
  quoted += in_runtime_quotes(piece.substr(start));
  return quoted;
}

constexpr std::string_view cmd_metacharacters = "()%!^\"<>&|,";

bool holds_cmd_metacharacter(std::string_view text) {
  return text.find_first_of(cmd_metacharacters) != std::string_view::npos;
}

// cmd.exe reads the line before the program does: & | < > ( ) run as syntax
// outside quotes. A caret before a character makes cmd take it literally and
// drop the caret. Escaping every quote as well keeps cmd outside any quoted
// stretch, where carets work, and hands the quotes on to the runtime's
// parser unchanged. (The runner turns delayed expansion off, so "!" is
// literal already; its caret is harmless.)
std::string escape_for_cmd(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (cmd_metacharacters.find(c) != std::string_view::npos) escaped += '^';
    escaped += c;
  }
  return escaped;
}

// A piece that only needed the runtime's quotes keeps them bare: cmd reads
// the quoted stretch as one and passes it on, and with no metacharacter in
// it there is nothing for cmd to act on.
std::string quote_for_cmd(std::string_view piece) {
  std::string for_runtime = quote_for_runtime(piece);
  if (!holds_cmd_metacharacter(piece)) return for_runtime;
  return escape_for_cmd(for_runtime);
}

// cmd.exe takes the line's first word as the program, and a name with
// blanks or ( ) only as a quoted stretch: a quote with a caret before it
// starts none, so the name would end at its first blank. Inside real quotes
// cmd takes & | < > ( ) ^ , ; = literally, and the runtime reads the
// program's name from quote to quote with no backslash rule, so the name
// goes in plain quotes, each "%" between two stretches as for any piece. A
// quote is no part of a Windows file name: such a text is written as an
// argument is, so nothing in it becomes syntax.
std::string quote_program_for_cmd(std::string_view program) {
  if (program.find('"') != std::string_view::npos) return quote_for_cmd(program);
  if (!program.empty() && program.find_first_of(" \t&|<>()^%!,;=") == std::string_view::npos)
    return std::string(program);
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '%')
      quoted += "\"%\"";
    else
      quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

ShellFlavour native_shell_flavour() {
#ifdef _WIN32
  return ShellFlavour::windows_cmd;
#else
  return ShellFlavour::posix_sh;
#endif
}

bool shell_carries(std::string_view piece, ShellFlavour flavour) {
  return flavour == ShellFlavour::posix_sh || piece.find_first_of("\r\n") == std::string_view::npos;
}

std::string quote_for_shell(std::string_view piece, ShellFlavour flavour) {
  return flavour == ShellFlavour::windows_cmd ? quote_for_cmd(piece) : quote_for_sh(piece);
}

std::string quote_program_for_shell(std::string_view program, ShellFlavour flavour) {
  return flavour == ShellFlavour::windows_cmd ? quote_program_for_cmd(program) : quote_for_sh(program);
}

std::string join_command_line(const std::vector<std::string>& pieces, ShellFlavour flavour) {
  std::string line;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i != 0) line += ' ';
    line += i == 0 ? quote_program_for_shell(pieces[i], flavour) : quote_for_shell(pieces[i], flavour);
  }
  return line;
}

}  // namespace vesmora
