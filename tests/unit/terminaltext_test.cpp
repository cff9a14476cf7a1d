// Terminal output drawn into a text element: no escape sequences, a carriage
// return writes over its row, long lines come in rows of bounded length; all
// of it also when a write cuts a sequence, a CRLF or a row in two.
#include "toolkit/terminaltext.h"

#include <gtest/gtest.h>

#include <vector>

namespace toolkit {
namespace {

// A text element as the edits leave it: its text, and where its last row
// starts (a mark that stays before text appended at it).
struct Element {
  std::string text;
  std::size_t row_mark = 0;

  void apply(const TerminalText::Edit& edit) {
    if (edit.replace_row) text.erase(row_mark);
    if (edit.row_start == std::string::npos) {
      text += edit.text;
      return;
    }
    text += edit.text.substr(0, edit.row_start);
    row_mark = text.size();
    text += edit.text.substr(edit.row_start);
  }
};

std::string drawn(TerminalText& terminal, const std::vector<std::string>& chunks) {
  Element element;
  for (const std::string& chunk : chunks) element.apply(terminal.take(chunk));
  return element.text;
}

struct DrawCase {
  std::string name;
  std::vector<std::string> chunks;  // written one after another
  std::string shown;                // what the element holds then
  std::size_t row_columns = TerminalText::kRowColumns;
};

class TerminalTextDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(TerminalTextDraws, WhatATerminalShows) {
  TerminalText terminal(GetParam().row_columns);
  EXPECT_EQ(drawn(terminal, GetParam().chunks), GetParam().shown);
}

const std::string kEsc = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Chunks, TerminalTextDraws,
    testing::Values(
        DrawCase{"plain_lines_as_they_are", {"a\nb\n", "no line end", " goes on\n"}, "a\nb\nno line end goes on\n"},
        DrawCase{"nul_tab_and_invalid_bytes_as_they_are", {std::string("a\0b\tc\xff\x80\n", 8)},
                 std::string("a\0b\tc\xff\x80\n", 8)},
        // Carriage returns and line ends.
        DrawCase{"crlf_is_a_line_end", {"a\r\nb\r\n"}, "a\nb\n"},
        DrawCase{"crlf_cut_in_two", {"a\r", "\nb\r", "", "\n"}, "a\nb\n"},
        DrawCase{"cr_goes_back_over_the_row", {"50%\r60%\r\n"}, "60%\n"},
        DrawCase{"shorter_text_leaves_the_rest", {"abcdef\rxy"}, "xycdef"},
        DrawCase{"longer_text_writes_past_the_end", {"ab\rwxyz\n"}, "wxyz\n"},
        DrawCase{"cr_after_a_drawn_row", {"abc\r", "x"}, "xbc"},
        DrawCase{"updates_over_several_draws", {"10%", "\r20%", "\r30%", "\r100%\ndone\n"}, "100%\ndone\n"},
        DrawCase{"cr_writes_over_the_last_row_only", {"one\ntwo", "\rTWO\nthree\r3"}, "one\nTWO\n3hree"},
        DrawCase{"lone_cr_then_line_end_keeps_the_row", {"abc\r", "\n", "\r\n"}, "abc\n\n"},
        DrawCase{"columns_are_characters", {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\r", "ab\n"},
                 "ab\xe5\xad\x97\n"},
        DrawCase{"a_wide_character_over_narrow_ones", {"abc\r\xf0\x9f\x98\x80\n"}, "\xf0\x9f\x98\x80" "bc\n"},
        DrawCase{"a_character_cut_between_writes", {"x\xe4\xb8", "\xad\ry\n"}, "y\xe4\xb8\xad\n"},
        // Escape sequences.
        DrawCase{"colour", {"More at " + kEsc + "[94mhttps://x" + kEsc + "[0m\n"}, "More at https://x\n"},
        DrawCase{"control_sequence_cut_between_writes", {"a" + kEsc, "[9", "4", ";1mb\n"}, "ab\n"},
        DrawCase{"private_parameters_and_intermediates", {kEsc + "[?25l" + kEsc + "[1 qa" + kEsc + "[2K\n"}, "a\n"},
        DrawCase{"title_ended_by_bel", {kEsc + "]0;title\axy\n"}, "xy\n"},
        DrawCase{"link_ended_by_string_terminator",
                 {kEsc + "]8;;http://x/\xe4\xb8\xad" + kEsc + "\\link" + kEsc + "]8;;" + kEsc + "\\\n"}, "link\n"},
        DrawCase{"string_terminator_cut_between_writes", {kEsc + "]0;t" + kEsc, "\\x\n"}, "x\n"},
        DrawCase{"esc_in_a_string_starts_a_sequence", {kEsc + "]0;t" + kEsc + "[31mx\n"}, "x\n"},
        DrawCase{"two_byte_escapes", {kEsc + "(B" + kEsc + "=a" + kEsc + "7b\n"}, "ab\n"},
        DrawCase{"an_unfinished_string_ends_with_its_line", {kEsc + "]0;no end\nnext\n"}, "\nnext\n"},
        DrawCase{"a_byte_that_cannot_be_in_a_sequence_is_text", {kEsc + "[1\xe4\xb8\xad\n"}, "\xe4\xb8\xad\n"},
        DrawCase{"lone_escapes_are_not_drawn", {kEsc + kEsc + "[1mx" + kEsc + "\n"}, "x\n"},
        DrawCase{"sequences_between_updates", {"1%" + kEsc + "[K\r" + kEsc + "[32m2%" + kEsc + "[0m\n"}, "2%\n"},
        // Long lines come in rows of a bounded length.
        DrawCase{"a_long_line_in_rows", {"abcdefghij\n"}, "abcd\nefgh\nij\n", 4},
        DrawCase{"a_full_row_then_its_line_end", {"abcd", "\nefgh\n"}, "abcd\nefgh\n", 4},
        DrawCase{"rows_over_several_writes", {"ab", "cdef", "ghi"}, "abcd\nefgh\ni", 4},
        DrawCase{"cr_goes_back_to_the_start_of_the_row", {"abcdefg\rX\n"}, "abcd\nXfg\n", 4},
        DrawCase{"cr_on_a_full_row", {"abcd\rX"}, "Xbcd", 4},
        DrawCase{"rows_count_characters", {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xb8\xad\xe6\x96\x87\n"},
                 "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xb8\xad\n\xe6\x96\x87\n", 4},
        DrawCase{"rows_count_characters_after_a_cr", {"\r\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xb8\xad\xe6\x96\x87\n"},
                 "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xb8\xad\n\xe6\x96\x87\n", 4},
        DrawCase{"a_cut_short_sequence_is_one_character", {"\xe4\xb8" "abcd\n"}, "\xe4\xb8" "abc\nd\n", 4},
        DrawCase{"a_cut_short_sequence_is_one_character_after_a_cr", {"\r\xe4\xb8" "abcd\n"}, "\xe4\xb8" "abc\nd\n", 4},
        DrawCase{"a_character_cut_between_writes_in_a_long_line", {"abcde\xe4\xb8", "\xad\n"}, "abcd\ne\xe4\xb8\xad\n", 4},
        DrawCase{"escapes_take_no_columns", {"ab" + kEsc + "[1mcd" + kEsc + "[0m\n"}, "abcd\n", 4}),
    [](const testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

// A progress bar: updates of one width, each after a CR.
std::string bar(int done) {
  const int filled = done * 50 / 20000;
  std::string count = std::to_string(done);
  return std::string(5 - count.size(), ' ') + count + "/20000 [" + std::string(filled, '#') +
         std::string(50 - filled, '-') + "]";
}

TEST(TerminalText, ManyUpdatesInOneChunkAreOneEditOfTheLastState) {
  TerminalText terminal;
  terminal.take(bar(0));
  std::string updates;
  for (int i = 1; i <= 20000; ++i) updates += "\r" + bar(i);
  const TerminalText::Edit edit = terminal.take(updates);
  EXPECT_TRUE(edit.replace_row);
  EXPECT_EQ(edit.text, bar(20000));
  EXPECT_EQ(edit.row_start, std::string::npos);
}

TEST(TerminalText, AppendingToTheRowLeavesWhatIsDrawn) {
  TerminalText terminal;
  EXPECT_EQ(terminal.take("ab").row_start, 0u) << "the first row starts with the first text";
  const TerminalText::Edit more = terminal.take("cd\ne");
  EXPECT_FALSE(more.replace_row);
  EXPECT_EQ(more.text, "cd\ne");
  EXPECT_EQ(more.row_start, 3u);
  EXPECT_TRUE(terminal.row_drawn());
  EXPECT_FALSE(terminal.take("\n").replace_row);
  EXPECT_FALSE(terminal.row_drawn());
}

TEST(TerminalText, AnEndedRowIsNotWrittenOver) {
  TerminalText terminal;
  Element element;
  element.apply(terminal.take("50%"));
  element.text += "typed";
  terminal.end_row();
  element.apply(terminal.take("\r60%"));
  EXPECT_EQ(element.text, "50%typed60%");
}

TEST(TerminalText, ResetForgetsTheRowAndAnUnfinishedSequence) {
  TerminalText terminal;
  terminal.take("50%" + kEsc + "[3");
  terminal.reset();
  EXPECT_FALSE(terminal.row_drawn());
  const TerminalText::Edit edit = terminal.take("1m\rx");
  EXPECT_FALSE(edit.replace_row);
  EXPECT_EQ(edit.text, "xm");
}

}  // namespace
}  // namespace toolkit
