// CRLF line ends become LF on the way into a text element, also when a
// write cuts one in two; other CRs stay.
#include "toolkit/lineends.h"

#include <gtest/gtest.h>

#include <vector>

namespace toolkit {
namespace {

struct LineEndCase {
  std::vector<std::string> chunks;  // written one after another
  std::string shown;                // everything drawn from them
  bool held_at_end;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
  for (const std::string& chunk : c.chunks) *os << testing::PrintToString(chunk) << ' ';
}

class WithoutLineEndCrs : public testing::TestWithParam<LineEndCase> {};

TEST_P(WithoutLineEndCrs, DrawsLineBreaksForCrlf) {
  bool held_cr = false;
  std::string shown;
  for (const std::string& chunk : GetParam().chunks) shown += without_line_end_crs(chunk, held_cr);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(held_cr, GetParam().held_at_end);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, WithoutLineEndCrs,
    testing::Values(
        LineEndCase{{"a\r\nb\r\n"}, "a\nb\n", false},
        LineEndCase{{"no line end"}, "no line end", false},
        LineEndCase{{"a\nb\n"}, "a\nb\n", false},
        // A CR that ends no line is the writer's: it stays.
        LineEndCase{{"50%\r60%\r\n"}, "50%\r60%\n", false},
        LineEndCase{{"\r\r\n"}, "\r\n", false},
        // Cut between two writes: the CR waits for what follows it.
        LineEndCase{{"a\r", "\nb"}, "a\nb", false},
        LineEndCase{{"a\r", "b"}, "a\rb", false},
        LineEndCase{{"a\r", "\r", "\n"}, "a\r\n", false},
        LineEndCase{{"a\r", "", "\nb"}, "a\nb", false},
        LineEndCase{{"a\r"}, "a", true},
        LineEndCase{{"\r"}, "", true},
        // Multi-byte text on both sides is left whole.
        LineEndCase{{"\xe4\xb8\xad\r", "\n\xe6\x96\x87\r\n"}, "\xe4\xb8\xad\n\xe6\x96\x87\n", false}));

}  // namespace
}  // namespace toolkit
