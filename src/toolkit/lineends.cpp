// Line ends of text on its way into a text element.
#include "toolkit/lineends.h"

namespace toolkit {

std::string without_line_end_crs(std::string_view chunk, bool& held_cr) {
  if (chunk.empty()) return {};
  std::string text;
  text.reserve(chunk.size() + 1);
  if (held_cr && chunk.front() != '\n') text += '\r';
  held_cr = false;
  std::size_t start = 0;
  for (std::size_t cr = chunk.find('\r'); cr != std::string_view::npos; cr = chunk.find('\r', start)) {
    text.append(chunk.substr(start, cr - start));
    start = cr + 1;
    if (start == chunk.size())
      held_cr = true;
    else if (chunk[start] != '\n')
      text += '\r';
  }
  text.append(chunk.substr(start));
  return text;
}

}  // namespace toolkit
