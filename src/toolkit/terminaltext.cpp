// Terminal output as a text element draws it.
#include "toolkit/terminaltext.h"

#include <cstring>

namespace toolkit {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\a';

bool in(char byte, int first, int last) {
  const int value = static_cast<unsigned char>(byte);
  return value >= first && value <= last;
}

// The bytes of a UTF-8 sequence that starts with `lead`; 1 for a byte that
// starts none, which then stands for a character of its own.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 1;
}

// Where the first `count` characters of `text` end, as the cells count them;
// the end of `text` when it has fewer.
std::size_t after_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; count > 0 && at < text.size(); --count) {
    const std::size_t end = at + sequence_length(static_cast<unsigned char>(text[at]));
    for (++at; at < end && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;) ++at;
  }
  return at;
}

bool contains(std::string_view text, char byte) { return std::memchr(text.data(), byte, text.size()) != nullptr; }

}  // namespace

TerminalText::TerminalText(std::size_t row_columns) : row_columns_(row_columns) {}

void TerminalText::end_row() {
  row_.clear();
  column_ = 0;
  unwritten_ = 0;
}

void TerminalText::reset() { *this = TerminalText(row_columns_); }

TerminalText::Edit TerminalText::take(std::string_view chunk) {
  Edit edit;
  if (row_.empty()) edit.row_start = 0;
  edit.text.reserve(chunk.size());
  while (!chunk.empty()) {
    const std::size_t line_end = chunk.find('\n');
    const bool ended = line_end != std::string_view::npos;
    const std::string_view line = chunk.substr(0, line_end);
    // Most text is plain and goes on at the end of the row: it goes in as it
    // is, with no look at each character but for where rows end.
    if (escape_ == Escape::none && pending_needed_ == 0 && column_ == row_.size() && !contains(line, '\r') &&
        !contains(line, kEscape)) {
      append_plain(line, ended, edit);
      if (ended) end_line(edit);
      chunk.remove_prefix(ended ? line_end + 1 : chunk.size());
      continue;
    }
    const std::string_view bytes = chunk.substr(0, ended ? line_end + 1 : chunk.size());
    for (char byte : bytes) feed(byte, edit);
    chunk.remove_prefix(bytes.size());
  }
  flush_row(edit);
  return edit;
}

// Text with no line end, CR or ESC in it, written at the end of the row.
// Rows it fills, with more of it after them, are the element's at once; what
// is left (at most a row) is the row a CR may come back to, unless the line
// ends with it.
void TerminalText::append_plain(std::string_view text, bool line_ends, Edit& edit) {
  // Text of no more bytes than the row has room for characters fills no row.
  while (text.size() > row_columns_ - column_) {
    const std::size_t row_end = after_characters(text, row_columns_ - column_);
    if (row_end == text.size()) break;
    flush_row(edit);
    edit.text.append(text.substr(0, row_end));
    end_line(edit);
    text.remove_prefix(row_end);
  }
  if (line_ends) {
    flush_row(edit);
    edit.text.append(text);
    return;
  }
  for (char byte : text) character_byte(byte, edit);
}

void TerminalText::feed(char byte, Edit& edit) {
  if (!escape(byte)) character_byte(byte, edit);
}

// Escape sequences as ECMA-48 has them: a control sequence (ESC [, parameter
// and intermediate bytes, a final byte), a control string (ESC ], up to BEL
// or ESC \), and the two-byte escapes (ESC, intermediates, a final byte). A
// byte that may not come where it came ends the sequence and is text. A line
// end ends a control string too, so that a stray ESC ] hides no more than the
// rest of its line.
bool TerminalText::escape(char byte) {
  switch (escape_) {
    case Escape::none:
      if (byte != kEscape) return false;
      escape_ = Escape::started;
      return true;
    case Escape::started:
      if (byte == '[') {
        escape_ = Escape::control;
        return true;
      }
      if (byte == ']') {
        escape_ = Escape::string;
        return true;
      }
      if (in(byte, 0x20, 0x2F)) {
        escape_ = Escape::intermediate;
        return true;
      }
      return end_escape(byte, 0x30);
    case Escape::intermediate:
      return in(byte, 0x20, 0x2F) || end_escape(byte, 0x30);
    case Escape::control:
      return in(byte, 0x20, 0x3F) || end_escape(byte, 0x40);
    case Escape::string:
      if (byte == '\n') {
        escape_ = Escape::none;
        return false;
      }
      if (byte == kBell) escape_ = Escape::none;
      if (byte == kEscape) escape_ = Escape::string_escape;
      return true;
    case Escape::string_escape:
      if (byte == '\\') {
        escape_ = Escape::none;
        return true;
      }
      escape_ = Escape::started;  // the ESC ended the string and starts a sequence of its own
      return escape(byte);
  }
  return false;
}

// A byte that ends an escape sequence: a final byte, from `first_final` on,
// belongs to it; another ESC starts the next one; anything else is text.
bool TerminalText::end_escape(char byte, int first_final) {
  if (byte == kEscape) {
    escape_ = Escape::started;
    return true;
  }
  escape_ = Escape::none;
  return in(byte, first_final, 0x7E);
}

void TerminalText::character_byte(char byte, Edit& edit) {
  const auto value = static_cast<unsigned char>(byte);
  if (pending_needed_ != 0) {
    if ((value & 0xC0) == 0x80) {
      pending_.bytes[pending_.size++] = byte;
      if (pending_.size == pending_needed_) {
        pending_needed_ = 0;
        put(pending_, edit);
      }
      return;
    }
    // Cut short: what came of it is drawn as it is.
    pending_needed_ = 0;
    put(pending_, edit);
  }
  if (byte == '\n') return end_line(edit);
  if (byte == '\r') {
    column_ = 0;
    return;
  }
  Cell cell;
  cell.bytes[0] = byte;
  cell.size = 1;
  const std::size_t needed = sequence_length(value);
  if (needed == 1) return put(cell, edit);
  pending_ = cell;
  pending_needed_ = needed;
}

void TerminalText::put(const Cell& cell, Edit& edit) {
  if (column_ == row_columns_) end_line(edit);  // the line goes on in a row of its own
  if (column_ < unwritten_) {
    // Over what the element shows: the row is drawn again from its start.
    edit.replace_row = true;
    unwritten_ = 0;
  }
  if (column_ < row_.size())
    row_[column_] = cell;
  else
    row_.push_back(cell);
  ++column_;
}

void TerminalText::end_line(Edit& edit) {
  flush_row(edit);
  edit.text += '\n';
  end_row();
  edit.row_start = edit.text.size();
}

void TerminalText::flush_row(Edit& edit) {
  for (std::size_t i = unwritten_; i < row_.size(); ++i) edit.text.append(row_[i].bytes.data(), row_[i].size);
  unwritten_ = row_.size();
}

}  // namespace toolkit
