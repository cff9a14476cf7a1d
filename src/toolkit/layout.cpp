// Builders for the plain-data description of a window.
#include "toolkit/layout.h"

#include <utility>

namespace toolkit {
namespace {

// Builds Element values that describe a window without creating any widget. The builders go
// through make for the three common fields and then fill in what their kind needs, leaving the
// rest at the struct's defaults. The modifiers take a finished element and return it changed, so
// calls can be nested around a builder.
Element make(Kind kind, std::string text, std::string key) {
  Element e;
  e.kind = kind;
  e.text = std::move(text);
  e.key = std::move(key);
  return e;
}

}  // namespace

Element label(std::string text) { return make(Kind::label, std::move(text), {}); }

Element input(std::string key, int width_chars) {
  Element e = make(Kind::input, {}, std::move(key));
  e.width = width_chars;
  return e;
}

Element file_browse(std::string text, std::string target, std::vector<FileType> types) {
  Element e = make(Kind::file_browse, std::move(text), {});
  // The key stays empty: the button is tied to its field only by the field's key, kept in target.
  e.target = std::move(target);
  e.file_types = std::move(types);
  return e;
}

Element folder_browse(std::string text, std::string target) {
  Element e = make(Kind::folder_browse, std::move(text), {});
  e.target = std::move(target);
  return e;
}

Element frame(std::string title, Layout rows) {
  Element e = make(Kind::frame, std::move(title), {});
  e.rows = std::move(rows);
  return e;
}

Element radio(std::string text, std::string group, std::string key, bool chosen) {
  Element e = make(Kind::radio, std::move(text), std::move(key));
  // The group ties radios together, while the key tells this one apart from the others in it.
  e.group = std::move(group);
  e.chosen = chosen;
  return e;
}

Element checkbox(std::string text, std::string key, bool ticked) {
  Element e = make(Kind::checkbox, std::move(text), std::move(key));
  // Check boxes share the chosen flag with radios; there is no separate field for a tick.
  e.chosen = ticked;
  return e;
}

Element table(std::string heading, std::string key, int visible_rows) {
  Element e = make(Kind::table, std::move(heading), std::move(key));
  // Height counts rows here, but lines of text in multiline and output.
  e.height = visible_rows;
  return e;
}

Element button(std::string text, std::string key) { return make(Kind::button, std::move(text), std::move(key)); }

Element multiline(std::string key, int width_chars, int height_lines) {
  Element e = make(Kind::multiline, {}, std::move(key));
  e.width = width_chars;
  e.height = height_lines;
  return e;
}

Element output(std::string key, int width_chars, int height_lines, std::shared_ptr<TextSink> sink) {
  Element e = multiline(std::move(key), width_chars, height_lines);
  // Starts as a multiline box, so the kind has to be replaced after that call.
  e.kind = Kind::output;
  // The element holds a share of the sink, so the sink lives at least as long as any copy of the
  // description.
  e.sink = std::move(sink);
  return e;
}

// Works on its own copy, so a named element passed in stays as it was unless the caller moves it.
Element grow_x(Element e) {
  e.grow_x = true;
  return e;
}

Element grow_both(Element e) {
  e.grow_x = e.grow_y = true;
  return e;
}

Element disabled(Element e) {
  e.disabled = true;
  return e;
}

}  // namespace toolkit
