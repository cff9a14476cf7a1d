// Line ends of text on its way into a text element.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// `chunk` without the CR of each CRLF: Tk draws a CR as a box, and a line
// break is what the writer meant. Other CRs stay. A CR that ends the chunk
// may be the first half of a CRLF cut between two writes, so it is held back
// (`held_cr` set) and comes out at the start of the next chunk, unless that
// starts with the LF. `held_cr` is the caller's, one per element.
std::string without_line_end_crs(std::string_view chunk, bool& held_cr);

}  // namespace toolkit
