// What a window is made of: rows of keyed elements, described as plain data.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace toolkit {

class TextSink;

enum class Kind {
  label,
  input,          // one-line field
  file_browse,    // button that writes a chosen file's path into its target field
  folder_browse,  // button that writes a chosen folder's path into its target field
  frame,          // titled frame with rows of its own
  radio,
  checkbox,
  table,
  button,
  multiline,      // multi-line text box
  output,         // multi-line text box fed by a TextSink
};

struct FileType {
  std::string label;
  std::string patterns;  // blank-separated, e.g. "*.py" or "python.exe python"
};

struct Element;
using Row = std::vector<Element>;
using Layout = std::vector<Row>;

struct Element {
  Kind kind = Kind::label;
  std::string text;  // label text, button text, frame title, table heading
  std::string key;   // empty for elements without a value or an event
  int width = 0;     // characters (fields, text boxes); 0 for the natural size
  int height = 0;    // lines (text boxes), visible rows (tables)
  bool grow_x = false;
  bool grow_y = false;
  bool chosen = false;    // radio chosen / check box ticked at start
  bool disabled = false;
  std::string group;      // radio group id
  std::string target;     // browse buttons: key of the field they write into
  std::vector<FileType> file_types;
  Layout rows;            // frame contents
  std::shared_ptr<TextSink> sink;  // output element
};

Element label(std::string text);
Element input(std::string key, int width_chars);
Element file_browse(std::string text, std::string target, std::vector<FileType> types);
Element folder_browse(std::string text, std::string target);
Element frame(std::string title, Layout rows);
Element radio(std::string text, std::string group, std::string key, bool chosen = false);
Element checkbox(std::string text, std::string key, bool ticked = false);
Element table(std::string heading, std::string key, int visible_rows);
Element button(std::string text, std::string key);
Element multiline(std::string key, int width_chars, int height_lines);
Element output(std::string key, int width_chars, int height_lines, std::shared_ptr<TextSink> sink);

// Modifiers, for reading layouts as a list of what differs from the default.
Element grow_x(Element e);
Element grow_both(Element e);
Element disabled(Element e);

}  // namespace toolkit
