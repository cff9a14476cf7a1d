// Ctrl and the left mouse button: a click on a control, or a move of the window.
#include "toolkit/windowdrag.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace toolkit {

namespace {

using tcl::Obj;

// The script of a binding that runs our command's words and then ends the
// event's handling: no binding of the widget's class or window sees it.
// Only our own words go into it.
Obj and_break(std::initializer_list<Obj> words) { return Obj(tcl::list(words).text() + "\nbreak"); }

// Puts `tag` first in the binding tags of `path` and of every widget below it.
void put_tag_first(const std::string& path, const Obj& tag) {
  std::vector<Obj> tags = tcl::call({"bindtags", path}).elements();
  tags.insert(tags.begin(), tag);
  tcl::call({"bindtags", path, tcl::list(tags)});
  for (const Obj& child : tcl::call({"winfo", "children", path}).elements()) put_tag_first(child.text(), tag);
}

// Where the window manager's frame of a toplevel is: the position that
// "wm geometry" reports and sets. "winfo" gives the inside of the frame instead.
std::pair<int, int> frame_position(const std::string& top) {
  std::string geometry = tcl::call({"wm", "geometry", top}).text();
  int width = 0, height = 0, x = 0, y = 0;
  char x_sign = '+', y_sign = '+';
  if (std::sscanf(geometry.c_str(), "%dx%d%c%d%c%d", &width, &height, &x_sign, &x, &y_sign, &y) != 6)
    throw tcl::Error("unexpected window geometry: " + geometry);
  // A minus counts from the right or bottom edge of the screen.
  if (x_sign == '-') x = tcl::call({"winfo", "screenwidth", top}).integer() - width - x;
  if (y_sign == '-') y = tcl::call({"winfo", "screenheight", top}).integer() - height - y;
  return {x, y};
}

// The commands that put back what Tk's own bindings do to `widget` on a press
// with Ctrl held, read before they run.
std::vector<std::vector<Obj>> undo_of_press(const std::string& widget) {
  const std::string kind = tcl::call({"winfo", "class", widget}).text();
  std::vector<std::vector<Obj>> undo;
  if (kind == "Treeview") {  // the row goes into the selection or out of it
    undo.push_back({widget, "selection", "set", tcl::call({widget, "selection"})});
  } else if (kind == "Entry") {  // the caret goes under the pointer
    undo.push_back({widget, "icursor", tcl::call({widget, "index", "insert"})});
  } else if (kind == "Text") {
    undo.push_back({widget, "mark", "set", "insert", tcl::call({widget, "index", "insert"})});
  } else if (kind == "Button" || kind == "Checkbutton" || kind == "Radiobutton") {
    if (kind != "Button") {  // on X11 a check box or radio button changes on the press already
      Obj var = tcl::call({widget, "cget", "-variable"});
      if (tcl::call({"info", "exists", var}).integer()) undo.push_back({"set", var, tcl::call({"set", var})});
    }
    // A pressed button acts on the release when the pointer is still on it,
    // which it is in a drag: the pointer leaving it, as Tk's own bindings
    // see it, disarms it and takes its pressed look away.
    undo.push_back({"event", "generate", widget, "<Leave>"});
  } else if (kind == "TScrollbar") {
    // A press on an arrow or in the trough scrolls, and goes on scrolling
    // while the button is held: Tk's own release stops it. Marked as sent,
    // it does not end the drag.
    undo.push_back({"event", "generate", widget, "<ButtonRelease-1>", "-sendevent", 1});
    std::vector<Obj> scroll_back = tcl::call({widget, "cget", "-command"}).elements();
    if (!scroll_back.empty()) {
      scroll_back.insert(scroll_back.end(), {"moveto", tcl::call({widget, "get"}).elements().at(0)});
      undo.push_back(std::move(scroll_back));
    }
  }
  return undo;
}

}  // namespace

WindowDrag::WindowDrag(std::string top, std::string command, std::string tag)
    : top_(std::move(top)), command_(std::move(command)), tag_(std::move(tag)) {
  put_tag_first(top_, tag_);
  // The press goes on to the control: until the pointer moves, it is a click.
  tcl::call({"bind", tag_, "<Control-ButtonPress-1>", tcl::list({command_, "drag-press", "%W", "%X", "%Y"})});
}

// The drag's bindings of motion and release hold from a press with Ctrl held
// until the button is let go, whether Ctrl is still held then or not.
void WindowDrag::press(const std::string& widget, int pointer_x, int pointer_y) {
  moving_ = false;
  press_x_ = pointer_x;
  press_y_ = pointer_y;
  undo_press_ = undo_of_press(widget);
  // Every motion is the drag's, the shake of a click too: it selects no text.
  tcl::call({"bind", tag_, "<B1-Motion>", and_break({command_, "drag-move", "%X", "%Y"})});
  // The control sees its release: a disarmed button does nothing on it.
  tcl::call({"bind", tag_, "<ButtonRelease-1>", tcl::list({command_, "drag-end", "%E"})});
}

void WindowDrag::move(int pointer_x, int pointer_y) {
  const int dx = pointer_x - press_x_, dy = pointer_y - press_y_;
  if (!moving_) {
    if (std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold) return;
    start_moving();
  }
  tcl::call({"wm", "geometry", top_, "+" + std::to_string(window_x_ + dx) + "+" + std::to_string(window_y_ + dy)});
}

void WindowDrag::start_moving() {
  moving_ = true;
  for (const auto& command : std::exchange(undo_press_, {})) tcl::call(command);
  // While the window catches up with the pointer, the pointer can leave the
  // control and come back onto it, and a button would arm itself again.
  tcl::call({"bind", tag_, "<Enter>", "break"});
  tcl::call({"bind", tag_, "<Leave>", "break"});
  std::tie(window_x_, window_y_) = frame_position(top_);
}

void WindowDrag::release(bool sent) {
  if (sent) return;  // not the user's: undoing a press makes one while the button is still held
  for (const char* event : {"<B1-Motion>", "<ButtonRelease-1>", "<Enter>", "<Leave>"})
    tcl::call({"bind", tag_, event, ""});
  moving_ = false;
  undo_press_.clear();
}

}  // namespace toolkit
