// Ctrl and the left mouse button anywhere in a window: a Ctrl+click, as the
// control under the pointer takes it, while the pointer stays where it was
// pressed; a move of the whole window once it goes further.
#pragma once

#include <string>
#include <vector>

#include "toolkit/tcl.h"

namespace toolkit {

// How far the pointer goes, across or down, from where it was pressed before
// the press becomes a drag: a hand on a mouse shakes by a pixel or two in a click.
inline constexpr int kDragThreshold = 4;

class WindowDrag {
 public:
  // Puts the binding tag `tag` first on `top` and on every widget below it.
  // Its bindings call `command` with "drag-press %W %X %Y", "drag-move %X %Y"
  // and "drag-end %E"; the owner of `command` hands them to the calls below.
  WindowDrag(std::string top, std::string command, std::string tag);

  void press(const std::string& widget, int pointer_x, int pointer_y);
  void move(int pointer_x, int pointer_y);
  void release(bool sent);  // sent: a release that a program sent, not the user's

 private:
  void start_moving();

  std::string top_, command_, tag_;
  bool moving_ = false;
  int press_x_ = 0, press_y_ = 0, window_x_ = 0, window_y_ = 0;
  // The commands that put back what the press did to the control under it.
  std::vector<std::vector<tcl::Obj>> undo_press_;
};

}  // namespace toolkit
