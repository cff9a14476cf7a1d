// Modal pop-ups in the current theme, and the system's file and folder dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/theme.h"

namespace toolkit {

// Asks for one line of text. The text as typed on "Ok" (or Enter), no value on
// "Cancel" or the close box.
std::optional<std::string> popup_get_text(std::string_view message, std::string_view default_text,
                                          const Font& font, bool keep_on_top);

// Shows a message until dismissed with "OK", Enter or the close box.
void popup_message(std::string_view message, const Font& font, bool keep_on_top);

// The same with an "Error" button in white on red.
void popup_error(std::string_view message, const Font& font, bool keep_on_top);

// The system's dialogs, owned by a hidden window of their own. The chosen path
// as the bytes that name the file (tcl::Obj::file_name), with "/" separators,
// or empty text when cancelled.
std::string popup_get_file(const std::vector<FileType>& types);
std::string popup_get_folder();

// Breaks a message into lines of at most `width` characters, at blanks where
// it can; used for the message boxes.
std::string wrap_text(std::string_view text, size_t width);

}  // namespace toolkit
