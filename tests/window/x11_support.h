// Real input for the window tests: xdotool moves the pointer, clicks and types
// on the Xvfb display, and the test reads the result back from the widgets.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/tcl.h"

namespace testsupport {

// Runs xdotool with the given arguments and waits for it.
void xdotool(const std::vector<std::string>& args);

// Runs xdotool and returns what it printed, without the last line end.
std::string xdotool_output(const std::vector<std::string>& args);

// Runs `steps` on the main thread inside whatever event loop runs after
// `milliseconds` (a modal pop-up's, say): a way to look at a pop-up's widgets.
void in_event_loop(int milliseconds, std::function<void()> steps);

// The top-level window with this title, or empty text.
std::string toplevel_titled(const std::string& title);

// Centre of a widget on the screen.
struct Point {
  int x, y;
};
Point centre_of(const std::string& widget);

// Moves the pointer there and waits until it is.
void move_pointer(Point p);
void click(const std::string& widget);
void click_at(Point p, const std::string& modifier = "");
void type_text(const std::string& text);
void press(const std::string& keys);  // blank-separated key names, pressed in turn

// Lets Tk handle what is pending (drawing, X events) for a moment.
void settle(int milliseconds = 50);

// A tcl query on a widget, for reading state back: cget and the like.
std::string tk(std::initializer_list<toolkit::tcl::Obj> words);

// Runs `steps` on another thread while the test's thread waits in a modal
// dialog; joined when it goes out of scope.
class Later {
 public:
  explicit Later(std::function<void()> steps) : thread_(std::move(steps)) {}
  ~Later() { thread_.join(); }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  std::thread thread_;
};

// The widgets below `parent` whose -text is `text`, in creation order.
std::vector<std::string> widgets_with_text(const std::string& parent, const std::string& text);

// Waits until a visible window's title matches the pattern (a std::regex,
// whole title); returns its X id. Meant for another thread than Tk's.
std::string wait_for_window(const std::string& title_pattern);
// Waits for that window, types into its focused widget and presses the keys.
void answer_window(const std::string& title_pattern, const std::string& text, const std::string& keys);

}  // namespace testsupport
