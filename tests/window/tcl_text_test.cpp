// Text through the seam to Tcl and back: what C++ hands over as UTF-8 comes
// back as the same bytes from a variable and from a widget, whatever Tcl keeps
// inside: a NUL is a character there, not the end of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/tcl.h"

namespace {

using namespace std::string_literals;
using toolkit::tcl::call;

TEST(TclTextTest, TextComesBackAsTheSameBytes) {
  toolkit::tcl::interp();
  call({"entry", ".roundtrip"});
  for (const std::string& text : std::vector<std::string>{
           "plain", "a\0b"s, "中文", "\xF0\x9F\x98\x80", "mixed \0 中 \xF0\x9F\x98\x80 end"s, "[x] {y} $z \\"}) {
    toolkit::tcl::set_var("roundtrip", "", text);
    EXPECT_EQ(toolkit::tcl::get_var("roundtrip", ""), text) << "variable";
    call({".roundtrip", "delete", 0, "end"});
    call({".roundtrip", "insert", 0, text});
    EXPECT_EQ(call({".roundtrip", "get"}).text(), text) << "entry";
  }
  call({"destroy", ".roundtrip"});
}

}  // namespace
