// Themed Tk widgets and the placing of top-level windows.
#include "toolkit/widgets.h"

#include "toolkit/placement.h"

namespace toolkit::widgets {
namespace {

// Creates Tk widgets in the colours of one current theme by passing commands to Tcl as word lists,
// and places finished top-level windows on the screen. The theme is read at the moment a widget is
// made, so it has to be selected first, and widgets already made keep their colours. A caller
// takes a withdrawn toplevel, fills it through the creating and packing functions, and shows it
// centred at the end, when its size can be known.
Theme the_theme;

std::string next_toplevel_path() {
  static int counter = 0;
  return ".tk" + std::to_string(++counter);
}

}  // namespace
}  // namespace toolkit::widgets

namespace toolkit {

void select_theme(const Theme& theme) { widgets::the_theme = theme; }
const Theme& current_theme() { return widgets::the_theme; }

}  // namespace toolkit

namespace toolkit::widgets {

tcl::Obj font_obj(const Font& font) { return tcl::list({font.family, font.size}); }

// Tk looks up option defaults while creating a widget, so the font is entered before the toplevel
// exists. substr(1) drops the leading dot: .tk3 gives the pattern *tk3*font.
std::string new_toplevel(std::string_view title, const Font* font) {
  const Theme& t = current_theme();
  std::string top = next_toplevel_path();
  // Widgets start with the font of the option database and only then take
  // the one they are given: the window's font there spares loading Tk's own
  // fonts for each widget.
  if (font) tcl::call({"option", "add", "*" + top.substr(1) + "*font", font_obj(*font), "widgetDefault"});
  tcl::call({"toplevel", top, "-background", t.background});
  tcl::call({"wm", "withdraw", top});
  tcl::call({"wm", "title", top, title});
  return top;
}

void make_label(const std::string& path, std::string_view text, const Font& font) {
  const Theme& t = current_theme();
  tcl::call({"label", path, "-text", text, "-font", font_obj(font), "-foreground", t.text, "-background",
             t.background, "-borderwidth", t.border_width, "-relief", "flat", "-justify", "left", "-anchor",
             "nw"});
}

void make_entry(const std::string& path, int width_chars, const Font& font) {
  const Theme& t = current_theme();
  tcl::call({"entry", path, "-width", width_chars, "-font", font_obj(font), "-foreground", t.input_text,
             "-background", t.input_background, "-selectforeground", t.input_background, "-selectbackground",
             t.input_text, "-insertbackground", t.input_text, "-borderwidth", t.border_width, "-relief",
             "sunken", "-highlightthickness", 0, "-justify", "left"});
}

void make_button(const std::string& path, std::string_view text, const Font& font, const tcl::Obj& command) {
  const Theme& t = current_theme();
  tcl::call({"button", path, "-text", text, "-font", font_obj(font), "-command", command, "-foreground",
             t.button_text, "-background", t.button_background, "-activeforeground", t.button_background,
             "-activebackground", t.button_text, "-highlightcolor", t.button_text, "-highlightbackground",
             t.background, "-borderwidth", t.border_width, "-relief", "raised"});
}

tcl::Obj file_types_obj(const std::vector<FileType>& types) {
  std::vector<tcl::Obj> entries;
  for (const FileType& type : types) {
    std::vector<tcl::Obj> patterns;
    size_t start = 0;
    while (start < type.patterns.size()) {
      size_t end = type.patterns.find(' ', start);
      if (end == std::string::npos) end = type.patterns.size();
      // Doubled spaces yield no empty pattern: "*.txt  *.md" gives pieces at 0-5 and 7-11, and the
      // empty piece at 6 is skipped.
      if (end > start) patterns.emplace_back(type.patterns.substr(start, end - start));
      start = end + 1;
    }
    entries.push_back(tcl::list({type.label, tcl::list(patterns)}));
  }
  return tcl::list(entries);
}

void pack_row(const std::string& row, const std::vector<std::string>& elements) {
  for (const std::string& e : elements) tcl::call({"pack", e, "-side", "left", "-padx", 5, "-pady", 3});
  tcl::call({"pack", row, "-side", "top", "-anchor", "w"});
}

void show_centred(const std::string& top) {
  tcl::call({"update", "idletasks"});
  int width = tcl::call({"winfo", "reqwidth", top}).integer();
  int height = tcl::call({"winfo", "reqheight", top}).integer();
  int screen_width = tcl::call({"winfo", "screenwidth", top}).integer();
  int screen_height = tcl::call({"winfo", "screenheight", top}).integer();
  ScreenPosition at = centred_position(width, height, screen_width, screen_height);
  std::string position = "+" + std::to_string(at.x) + "+" + std::to_string(at.y);
  tcl::call({"wm", "geometry", top, position});
  tcl::call({"wm", "deiconify", top});
}

// Sleeps while no event is due, so `done` should be set by a handler that runs inside this loop.
void wait_until(const bool& done) {
  while (!done) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

}  // namespace toolkit::widgets
