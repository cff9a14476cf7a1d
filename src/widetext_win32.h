// UTF-8 text in the UTF-16 form that Windows' wide functions take.
#pragma once

#include <string>
#include <string_view>

namespace vesmora {

// Throws std::length_error for a text longer than Windows can convert in one piece.
std::wstring to_wide(std::string_view utf8);

}  // namespace vesmora
