// A window built from a layout of keyed elements, read with a time-out.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/redraw.h"
#include "toolkit/theme.h"
#include "toolkit/values.h"

namespace toolkit {

namespace tcl {
class Obj;
}
class WindowDrag;

// Starts Tcl and Tk on the calling thread, which will own every window.
// Throws when Tk cannot start (no display, say).
void start();

struct WindowSettings {
  Font font{"", 14};
  double scaling = 1.0;  // Tk pixels per point, set for the whole application
  int margin_x = 10, margin_y = 5;
  int spacing_x = 5, spacing_y = 3;
};

struct ReadResult {
  bool closed = false;  // the closed-window marker: no event key, no values
  std::string event;
  std::shared_ptr<const Values> values;  // shared: reads that saw no change share one
};

class Window final : public RedrawTarget {
 public:
  Window(std::string title, const Layout& layout, WindowSettings settings = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window on the first call. Returns a posted completion first,
  // then a clicked button's key, the closed-window marker, or `timeout_key`.
  ReadResult read(int timeout_ms, std::string_view timeout_key);

  void update_text(std::string_view key, std::string_view text);
  void update_rows(std::string_view key, const std::vector<std::string>& rows);
  void set_enabled(std::string_view key, bool enabled);

  void request_redraw() noexcept override;
  // The same for a worker thread to keep: it stays valid, and harmless, after
  // the window is closed and destroyed.
  std::shared_ptr<RedrawTarget> redraw_target() const;

  // Runs `work` on a background thread that does not keep the process alive;
  // its result comes back from read() as the event `key`, the value under `key`.
  void perform_long_operation(std::function<std::any()> work, std::string key);

  // Destroys the window; harmless when the user has closed it already.
  void close();
  bool closed() const;

  // The Tk path of a keyed element's main widget, for looking at it from outside.
  std::string widget_path(std::string_view key) const;
  std::string toplevel_path() const;

  struct Shared;  // what worker threads may reach, kept alive by them

 private:
  struct Keyed;
  void build_rows(const std::string& parent, const Layout& rows);
  void build_element(const std::string& path, const Element& e);
  void build_text_box(const std::string& path, const Element& e);
  void build_table(const std::string& path, const Element& e);
  void pack_element(const std::string& path, const Element& e);
  void show_first_time();
  std::shared_ptr<const Values> collect_values();
  Values read_values_from_widgets() const;
  const Keyed& keyed(std::string_view key) const;
  static void on_event(void* data, const std::vector<tcl::Obj>& args);
  void browse(size_t index);

  struct Browse {
    std::string target;
    std::vector<FileType> types;
    bool folder;
  };

  std::shared_ptr<Shared> shared_;
  WindowSettings settings_;
  std::string top_;
  std::string command_;
  std::unique_ptr<WindowDrag> drag_;  // Ctrl and the left mouse button anywhere in the window
  std::vector<Keyed> keyed_;
  std::vector<Browse> browses_;
  std::vector<std::string> clicks_;
  std::string first_input_;
  bool shown_ = false;
  // The values of the last read, kept while nothing can have changed them:
  // every change of an element's value comes through an X event or an update.
  std::shared_ptr<const Values> last_values_;
};

}  // namespace toolkit
