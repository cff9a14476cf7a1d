// Text written for a terminal, drawn into a text element the way a terminal
// shows it: escape sequences are not drawn, a carriage return goes back to the
// start of the row, and a line too long to lay out is drawn as rows of a
// bounded length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// One per text element. It knows the element's last row, the one a carriage
// return may write over, and nothing more, so what it holds stays within one
// row whatever comes; everything before that row is the element's.
class TerminalText {
 public:
  // A text element lays a long line out in time that grows faster than the
  // line: a line is cut into rows of this many characters. Long enough that
  // the lines a compiler prints are never cut, short enough that a row costs
  // well under a millisecond to lay out.
  static constexpr std::size_t kRowColumns = 16384;

  TerminalText() : TerminalText(kRowColumns) {}
  explicit TerminalText(std::size_t row_columns);

  // What to do to the element for one chunk: first, when `replace_row` is set,
  // delete the last row as it was drawn (from its start to the end); then
  // append `text`. The last row now starts at `row_start` in `text`, or, when
  // that is npos, where it started before.
  struct Edit {
    bool replace_row = false;
    std::string text;
    std::size_t row_start = std::string::npos;
  };
  // The edit that draws `chunk`, UTF-8 text that continues what came before.
  Edit take(std::string_view chunk);

  // Whether the element ends with a drawn row that a carriage return may
  // write over.
  bool row_drawn() const { return !row_.empty(); }
  // Something else was put after the last row (the user typed there): that
  // row is left as it is, and what follows starts a row of its own.
  void end_row();
  // The element was emptied.
  void reset();

 private:
  // One character's bytes: one column.
  struct Cell {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
  };
  enum class Escape : std::uint8_t { none, started, intermediate, control, string, string_escape };

  void append_plain(std::string_view text, bool line_ends, Edit& edit);
  void feed(char byte, Edit& edit);
  bool escape(char byte);  // true when `byte` belongs to an escape sequence
  bool end_escape(char byte, int first_final);
  void character_byte(char byte, Edit& edit);
  void put(const Cell& cell, Edit& edit);
  void end_line(Edit& edit);
  void flush_row(Edit& edit);

  std::size_t row_columns_;
  std::vector<Cell> row_;        // the last row's characters
  std::size_t column_ = 0;       // where the next character goes in it
  std::size_t unwritten_ = 0;    // the first of them not yet in the element or in the edit
  Cell pending_;                 // a character whose bytes have not all come yet
  std::size_t pending_needed_ = 0;
  Escape escape_ = Escape::none;
};

}  // namespace toolkit
