// Tk widgets in the colours of the current theme, shared by windows and pop-ups.
#pragma once

#include <string>
#include <string_view>

#include <vector>

#include "toolkit/layout.h"
#include "toolkit/tcl.h"
#include "toolkit/theme.h"

namespace toolkit::widgets {

tcl::Obj font_obj(const Font& font);

// The -filetypes value of Tk's file dialogs.
tcl::Obj file_types_obj(const std::vector<FileType>& types);

// A fresh top-level window, withdrawn until shown, titled and themed; its
// widgets default to `font` when one is given.
std::string new_toplevel(std::string_view title, const Font* font = nullptr);

void make_label(const std::string& path, std::string_view text, const Font& font);
void make_entry(const std::string& path, int width_chars, const Font& font);
// `command` is a Tcl list naming a command of ours, never user text.
void make_button(const std::string& path, std::string_view text, const Font& font, const tcl::Obj& command);

// Puts a withdrawn toplevel at the centre of the screen (kept on screen at the
// bottom and right, and its top-left corner always on it) and shows it.
void show_centred(const std::string& top);

// Packs the rows of a pop-up the way windows pack theirs: rows top to bottom,
// elements side by side from the left, each with the element spacing.
void pack_row(const std::string& row, const std::vector<std::string>& elements);

// Runs the Tcl event loop until `done` becomes true.
void wait_until(const bool& done);

}  // namespace toolkit::widgets
