// A Tk top-level window built from a layout, and the read that drives it.
#include "toolkit/window.h"

#include <tk.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

#include "toolkit/failure.h"
#include "toolkit/tcl.h"
#include "toolkit/terminaltext.h"
#include "toolkit/textsink.h"
#include "toolkit/waitingpopups.h"
#include "toolkit/widgets.h"
#include "toolkit/windowdrag.h"

namespace toolkit {

// Builds a Tk window from a layout and turns what happens in it into results of read. Tk calls
// back through one Tcl command per window, whose handler queues clicks, closes, browses or drags;
// read runs the event loop until a click, a posted value, a close or the time-out ends it. Worker
// threads reach the window through the reference-counted Shared state and the main thread's event
// queue, and their text is drawn in idle callbacks. Element values are cached between reads and
// dropped when an X event or an update may have changed them. Closing unregisters the callbacks
// that hold the window's address before the widgets go.
struct Window::Keyed {
  Kind kind;
  std::string key;
  std::string path;     // entry, text, treeview, button, radio or check button
  std::string var;      // radio group / check box variable
  std::string element;  // its element in that array
};

// Everything a worker thread may touch; the rest of Window is main-thread only.
// Workers hold it, not the window: it outlives the window as long as they need it.
struct Window::Shared final : RedrawTarget, std::enable_shared_from_this<Window::Shared> {
  std::mutex mutex;
  std::deque<std::pair<std::string, std::any>> posted;
  std::atomic<bool> closed{false};
  std::atomic<bool> redraw_pending{false};  // a redraw was asked for and has not been done yet
  bool draw_scheduled = false;               // main thread only
  struct Output {
    std::shared_ptr<TextSink> sink;
    std::string path;
    TerminalText terminal{};  // what was written is drawn as a terminal shows it
  };
  std::vector<Output> outputs;  // written once while building, then main thread only

  bool has_posted() {
    std::lock_guard lock(mutex);
    return !posted.empty();
  }

  void request_redraw() noexcept override;
};

namespace {

using tcl::Obj;

int next_window_number() {
  static int counter = 0;
  return ++counter;
}

// Text made up of nothing but whitespace becomes empty: the search finds no character and the
// erase starts at 0. For "ab \n" the last kept index is 1, so the erase starts at 2.
std::string rstrip(std::string text) {
  auto last = text.find_last_not_of(" \t\n\r\v\f");
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

void configure_themed_styles(const Theme& t, const Font& font) {
  Obj f = widgets::font_obj(font);
  tcl::call({"ttk::style", "theme", "use", "default"});
  int line = tcl::call({"font", "metrics", f, "-linespace"}).integer();
  tcl::call({"ttk::style", "configure", "Toolkit.Treeview", "-background", t.background, "-fieldbackground",
             t.background, "-foreground", t.text, "-font", f, "-rowheight", line});
  tcl::call({"ttk::style", "map", "Toolkit.Treeview", "-background", tcl::list({"selected", t.button_background}),
             "-foreground", tcl::list({"selected", t.button_text})});
  tcl::call({"ttk::style", "configure", "Toolkit.Treeview.Heading", "-background", t.input_background,
             "-foreground", t.text, "-font", f});
  // The theme lights a heading up under the mouse and when pressed, to a grey
  // its text cannot be read on: the heading keeps its colours in every state.
  tcl::call({"ttk::style", "map", "Toolkit.Treeview.Heading", "-background",
             tcl::list({"pressed", t.input_background, "active", t.input_background}), "-foreground",
             tcl::list({"pressed", t.text, "active", t.text})});
  tcl::call({"ttk::style", "configure", "Toolkit.Vertical.TScrollbar", "-troughcolor", t.scroll, "-background",
             t.button_background, "-arrowcolor", t.button_text, "-bordercolor", t.background, "-lightcolor",
             t.background, "-darkcolor", t.background, "-arrowsize", 12, "-width", 12, "-relief", "raised"});
  tcl::call({"ttk::style", "map", "Toolkit.Vertical.TScrollbar", "-background",
             tcl::list({"active", t.button_text}), "-arrowcolor", tcl::list({"active", t.button_background})});
}

// What one turn of the event loop inserts into an output element at most. A
// text widget takes about 100 MB/s, so this bounds a turn to a few
// milliseconds; a writer that runs ahead is held back by the sink meanwhile.
constexpr std::size_t kMaxBytesPerDraw = 512 * 1024;

// Marks in an output element: the start of its last row, which a carriage
// return writes over, and the end of what was drawn. Both stay before text
// inserted at them, so that what is typed after the output stays after them.
constexpr const char* kRowMark = "toolkit_row";
constexpr const char* kDrawnEndMark = "toolkit_drawn_end";

void mark_end(const std::string& path, const char* mark) {
  tcl::call({path, "mark", "set", mark, "end-1c"});
  tcl::call({path, "mark", "gravity", mark, "left"});
}

// Draws `text` at the end of an output element in a handful of Tk calls,
// however many rows and carriage returns it holds.
void draw_output(Window::Shared::Output& output, std::string_view text) {
  const std::string& path = output.path;
  TerminalText& terminal = output.terminal;
  // Something put after the last row since (the user typed there) ends it.
  if (terminal.row_drawn() && tcl::call({path, "compare", kDrawnEndMark, "!=", "end-1c"}).integer())
    terminal.end_row();
  const TerminalText::Edit edit = terminal.take(text);
  const std::string_view drawn = edit.text;
  if (drawn.empty()) return;  // nothing to show, or only a CR: the row stays as drawn
  if (edit.replace_row) tcl::call({path, "delete", kRowMark, "end-1c"});
  if (!terminal.row_drawn()) {
    tcl::call({path, "insert", "end", drawn});
  } else {
    const std::size_t row_start = std::min(edit.row_start, drawn.size());
    if (row_start > 0) tcl::call({path, "insert", "end", drawn.substr(0, row_start)});
    if (edit.row_start != std::string::npos) mark_end(path, kRowMark);
    tcl::call({path, "insert", "end", drawn.substr(row_start)});
    mark_end(path, kDrawnEndMark);
  }
  tcl::call({path, "see", "end"});
}

// Drawing what the worker wrote, on the main thread. True when some of it is
// left for the next turn.
bool drain_outputs(Window::Shared& shared) {
  bool more = false;
  for (auto& output : shared.outputs) {
    TextSink::Taken taken = output.sink->take(kMaxBytesPerDraw);
    more = more || taken.more;
    if (!taken.text.empty()) draw_output(output, taken.text);
  }
  return more;
}

// Tcl callbacks carry a bare pointer, so the reference travels in a heap-allocated shared_ptr. The
// callback that receives it takes ownership, which keeps Shared alive even if the Window is
// destroyed while the event is queued.
std::shared_ptr<Window::Shared>* copy_of(const std::shared_ptr<Window::Shared>& shared) {
  return new std::shared_ptr<Window::Shared>(shared);
}

// Drawing happens in a timer callback, a bounded piece at a time, and only
// the draw re-arms the sink's wake and the redraw request. So a writer that
// outpaces the drawing has at most one wake and one request in Tcl's event
// queue: the queue empties, and the read's time-out, the user's clicks and
// Tk's own drawing get their turn, however fast the output comes. A timer,
// not an idle callback: a pop-up's showing runs the idle callbacks to the end
// ("update idletasks"), and would wait for all that is queued to be drawn.
// The next piece is armed from an idle callback, so that Tk's own idle work
// (laying out and drawing what was inserted) runs between two pieces: a timer
// that re-arms itself at once would hold it back for as long as text comes.
void run_draw(void* data);

void arm_draw(void* data) { Tcl_CreateTimerHandler(0, run_draw, data); }

void run_draw(void* data) {
  std::unique_ptr<std::shared_ptr<Window::Shared>> shared(static_cast<std::shared_ptr<Window::Shared>*>(data));
  Window::Shared& s = **shared;
  s.draw_scheduled = false;
  const bool redraw = s.redraw_pending.exchange(false);
  if (s.closed) return;
  bool more = false;
  try {
    more = drain_outputs(s);
    if (redraw) tcl::call({"update", "idletasks"});
  } catch (...) {  // neither a write nor the redraw request fails towards its caller
  }
  // Only now: an idle callback made during "update idletasks" would run inside it.
  if (more && !s.closed) {
    s.draw_scheduled = true;
    Tcl_DoWhenIdle(arm_draw, shared.release());
  }
}

void schedule_draw(void* data) {
  std::unique_ptr<std::shared_ptr<Window::Shared>> shared(static_cast<std::shared_ptr<Window::Shared>*>(data));
  Window::Shared& s = **shared;
  if (s.closed || s.draw_scheduled) return;
  s.draw_scheduled = true;
  arm_draw(shared.release());
}

// Does nothing itself: handling the event makes Tcl_DoOneEvent return, so that read tests its
// conditions again and finds the posted value.
void wake_only(void*) {}

// Sees every X event before Tk handles it: a click or a key may change a value.
int forget_values(ClientData last_values, XEvent*) {
  // Drops just the window's own reference; a result already returned by read keeps its values.
  static_cast<std::shared_ptr<const Values>*>(last_values)->reset();
  return 0;  // Tk handles the event as usual
}

}  // namespace

void start() { tcl::interp(); }

Window::Window(std::string title, const Layout& layout, WindowSettings settings)
    : shared_(std::make_shared<Shared>()), settings_(std::move(settings)) {
  tcl::interp();
  const Theme& t = current_theme();
  tcl::call({"tk", "scaling", std::to_string(settings_.scaling)});
  configure_themed_styles(t, settings_.font);

  top_ = widgets::new_toplevel(title, &settings_.font);
  command_ = "::toolkit_window" + std::to_string(next_window_number());
  tcl::create_command(command_, &Window::on_event, this);
  Tk_CreateGenericHandler(forget_values, &last_values_);
  tcl::call({top_, "configure", "-padx", settings_.margin_x, "-pady", settings_.margin_y});
  tcl::call({"wm", "protocol", top_, "WM_DELETE_WINDOW", tcl::list({command_, "close"})});
  within("building the window \"" + title + "\"", [&] { build_rows(top_, layout); });
  drag_ = std::make_unique<WindowDrag>(top_, command_,
                                       "ToolkitDrag" + command_.substr(command_.find_first_of("0123456789")));

  for (auto& output : shared_->outputs) {
    std::weak_ptr<Shared> weak = shared_;
    output.sink->attach([weak] {
      if (auto shared = weak.lock(); shared && !shared->closed) tcl::post_to_main(schedule_draw, copy_of(shared));
    });
  }
}

Window::~Window() {
  try {
    close();
  } catch (...) {
  }
}

void Window::build_rows(const std::string& parent, const Layout& rows) {
  const Theme& t = current_theme();
  int row_number = 0;
  for (const Row& row : rows) {
    if (row.empty()) continue;  // an empty row adds no visible space
    std::string row_path = parent + ".r" + std::to_string(row_number++);
    tcl::call({"frame", row_path, "-background", t.background, "-borderwidth", 0, "-highlightthickness", 0});
    bool grows_x = false, grows_y = false;
    int place = 0;
    for (const Element& e : row) {
      std::string path = row_path + ".e" + std::to_string(place++);
      within("making the element \"" + (e.key.empty() ? e.text : e.key) + "\"", [&] {
        build_element(path, e);
        pack_element(path, e);
      });
      grows_x = grows_x || e.grow_x;
      grows_y = grows_y || e.grow_y;
    }
    if (grows_y) {
      tcl::call({"pack", row_path, "-side", "top", "-fill", "both", "-expand", 1});
    } else if (grows_x) {
      tcl::call({"pack", row_path, "-side", "top", "-fill", "x"});
    } else {
      tcl::call({"pack", row_path, "-side", "top", "-anchor", "w"});
    }
  }
}

void Window::pack_element(const std::string& path, const Element& e) {
  std::vector<Obj> words = {"pack", path, "-side", "left", "-padx", settings_.spacing_x, "-pady",
                            settings_.spacing_y};
  // Growing in height includes growing in width, so this case is tested first.
  if (e.grow_y) {
    words.insert(words.end(), {"-fill", "both", "-expand", 1});
  } else if (e.grow_x) {
    words.insert(words.end(), {"-fill", "x", "-expand", 1});
  }
  tcl::call(words);
}

void Window::build_element(const std::string& path, const Element& e) {
  const Theme& t = current_theme();
  const Font& font = settings_.font;
  Obj f = widgets::font_obj(font);
  // The digits of the command name, "12" from ::toolkit_window12, go into the variable names and
  // keep equally named groups of two windows apart.
  std::string number = command_.substr(command_.find_first_of("0123456789"));
  switch (e.kind) {
    case Kind::label:
      widgets::make_label(path, e.text, font);
      break;
    case Kind::input:
      widgets::make_entry(path, e.width, font);
      keyed_.push_back({e.kind, e.key, path, {}, {}});
      if (first_input_.empty()) first_input_ = path;
      break;
    case Kind::file_browse:
    case Kind::folder_browse:
      // The button carries the index its entry is about to get in browses_, so the size is read
      // before the push below.
      widgets::make_button(path, e.text, font, tcl::list({command_, "browse", static_cast<int>(browses_.size())}));
      browses_.push_back({e.target, e.file_types, e.kind == Kind::folder_browse});
      break;
    case Kind::button:
      widgets::make_button(path, e.text, font, tcl::list({command_, "click", e.key}));
      keyed_.push_back({e.kind, e.key, path, {}, {}});
      break;
    case Kind::frame:
      tcl::call({"labelframe", path, "-text", e.text, "-font", f, "-foreground", t.text, "-background",
                 t.background, "-relief", "groove"});
      build_rows(path, e.rows);
      break;
    case Kind::radio: {
      std::string var = "toolkit_radio" + number;
      // A group variable that names no button keeps Tk from drawing the
      // buttons in their "tristate" look before one is chosen.
      if (e.chosen) {
        // Works in whatever order the buttons come. With a, b (chosen) and c, a stores the
        // placeholder, b overwrites it with its key, and c finds a value and leaves it.
        tcl::set_var(var, e.group, e.key);
      } else if (tcl::get_var(var, e.group).empty()) {
        tcl::set_var(var, e.group, "\x01");
      }
      tcl::call({"radiobutton", path, "-text", e.text, "-variable", var + "(" + e.group + ")", "-value", e.key,
                 "-font", f, "-foreground", t.text, "-background", t.background, "-activeforeground", t.text,
                 "-activebackground", t.background, "-selectcolor", t.indicator, "-highlightcolor", t.text,
                 "-highlightbackground", t.background, "-highlightthickness", 1, "-state",
                 e.disabled ? "disabled" : "normal"});
      keyed_.push_back({e.kind, e.key, path, var, e.group});
      break;
    }
    case Kind::checkbox: {
      std::string var = "toolkit_check" + number;
      // Set before the widget is made, so the box first appears in the state the layout asks for.
      tcl::set_var(var, e.key, e.chosen ? "1" : "0");
      tcl::call({"checkbutton", path, "-text", e.text, "-variable", var + "(" + e.key + ")", "-onvalue", "1",
                 "-offvalue", "0", "-font", f, "-foreground", t.text, "-background", t.background,
                 "-activeforeground", t.text, "-activebackground", t.background, "-selectcolor", t.indicator,
                 "-highlightcolor", t.text, "-highlightbackground", t.background, "-highlightthickness", 1,
                 "-state", e.disabled ? "disabled" : "normal"});
      keyed_.push_back({e.kind, e.key, path, var, e.key});
      break;
    }
    case Kind::table:
      build_table(path, e);
      break;
    case Kind::multiline:
    case Kind::output:
      build_text_box(path, e);
      break;
  }
}

void Window::build_text_box(const std::string& path, const Element& e) {
  const Theme& t = current_theme();
  std::string text = path + ".text", bar = path + ".bar";
  tcl::call({"frame", path, "-background", t.background, "-borderwidth", 0, "-highlightthickness", 0});
  // The scroll command names the bar before it exists, which is fine because Tcl looks the name up
  // when the text scrolls.
  tcl::call({"text", text, "-width", e.width, "-height", e.height, "-wrap", "word", "-font",
             widgets::font_obj(settings_.font), "-foreground", t.input_text, "-background", t.input_background,
             "-selectforeground", t.input_background, "-selectbackground", t.input_text, "-insertbackground",
             t.input_text, "-borderwidth", t.border_width, "-relief", "sunken", "-highlightthickness", 0,
             "-yscrollcommand", tcl::list({bar, "set"})});
  tcl::call({"ttk::scrollbar", bar, "-orient", "vertical", "-style", "Toolkit.Vertical.TScrollbar", "-command",
             tcl::list({text, "yview"})});
  // The packer gives space in packing order, so with the bar first a narrow window shrinks the
  // text and keeps the bar visible.
  tcl::call({"pack", bar, "-side", "right", "-fill", "y"});
  tcl::call({"pack", text, "-side", "left", "-fill", "both", "-expand", 1});
  // Registers the inner text widget and not the surrounding frame, since reads and updates send
  // their commands to this path.
  keyed_.push_back({e.kind, e.key, text, {}, {}});
  if (e.kind == Kind::output && e.sink) shared_->outputs.push_back({e.sink, text});
}

void Window::build_table(const std::string& path, const Element& e) {
  const Theme& t = current_theme();
  std::string tree = path + ".tree", bar = path + ".bar";
  Obj f = widgets::font_obj(settings_.font);
  tcl::call({"frame", path, "-background", t.background, "-borderwidth", 0, "-highlightthickness", 0});
  // "headings" hides the tree column, which leaves c0 as the single visible one.
  tcl::call({"ttk::treeview", tree, "-columns", tcl::list({"c0"}), "-show", "headings", "-height", e.height,
             "-selectmode", "extended", "-style", "Toolkit.Treeview", "-yscrollcommand", tcl::list({bar, "set"})});
  tcl::call({"ttk::scrollbar", bar, "-orient", "vertical", "-style", "Toolkit.Vertical.TScrollbar", "-command",
             tcl::list({tree, "yview"})});
  // The column starts as wide as its heading's four characters would need,
  // measured by the widest of the window font and Tk's default font.
  int letter = std::max(tcl::call({"font", "measure", f, "A"}).integer(),
                        tcl::call({"font", "measure", "TkDefaultFont", "A"}).integer());
  tcl::call({tree, "heading", "c0", "-text", e.text, "-anchor", "center"});
  tcl::call({tree, "column", "c0", "-width", 4 * letter, "-minwidth", 10, "-stretch", 1, "-anchor", "w"});
  tcl::call({tree, "insert", "", "end"});  // the empty row a table starts with
  tcl::call({"pack", bar, "-side", "right", "-fill", "y"});
  tcl::call({"pack", tree, "-side", "left", "-fill", "both", "-expand", 1});
  keyed_.push_back({e.kind, e.key, tree, {}, {}});
}

// The first match wins if a key occurs twice. The reference stays valid because keyed_ grows just
// while the window is being built.
const Window::Keyed& Window::keyed(std::string_view key) const {
  for (const Keyed& k : keyed_)
    if (k.key == key) return k;
  throw std::out_of_range("no element keyed " + std::string(key));
}

std::string Window::widget_path(std::string_view key) const { return keyed(key).path; }
std::string Window::toplevel_path() const { return top_; }

// Put off until the first read, so updates made before it are in place and count towards the size
// used for centring.
void Window::show_first_time() {
  shown_ = true;
  widgets::show_centred(top_);
  if (!first_input_.empty()) tcl::call({"focus", first_input_});
}

// A read that ends without an X event or an update since the last one reuses the map and asks Tk
// nothing.
std::shared_ptr<const Values> Window::collect_values() {
  if (!last_values_) last_values_ = std::make_shared<const Values>(read_values_from_widgets());
  return last_values_;
}

Values Window::read_values_from_widgets() const {
  Values values;
  for (const Keyed& k : keyed_) {
    switch (k.kind) {
      case Kind::input:
        values[k.key] = tcl::call({k.path, "get"}).text();
        break;
      case Kind::multiline:
        // Tk keeps a newline of its own at the end of a text widget; "end-1c" leaves it out before
        // the user's trailing whitespace is stripped.
        values[k.key] = rstrip(tcl::call({k.path, "get", "1.0", "end-1c"}).text());
        break;
      case Kind::radio:
        // The variable holds the key of the chosen button. The placeholder set while building
        // matches no ordinary key, so an untouched group reads as false throughout.
        values[k.key] = tcl::get_var(k.var, k.element) == k.key;
        break;
      case Kind::checkbox:
        values[k.key] = tcl::get_var(k.var, k.element) == "1";
        break;
      case Kind::table: {
        std::vector<int> rows;
        // The selection lists item names, and "index" turns each into its 0-based row. Sorting
        // then puts the top row first.
        for (const Obj& item : tcl::call({k.path, "selection"}).elements())
          rows.push_back(tcl::call({k.path, "index", item}).integer());
        std::sort(rows.begin(), rows.end());
        values[k.key] = std::move(rows);
        break;
      }
      default:  // buttons report clicks as events; the output pane has no value
        break;
    }
  }
  return values;
}

// A result marked closed carries a null values pointer, so callers test for closing before they
// look at the values.
ReadResult Window::read(int timeout_ms, std::string_view timeout_key) {
  if (shared_->closed) return {true, {}, nullptr};
  if (!shown_) show_first_time();

  bool timed_out = false;
  Tcl_TimerToken timer = Tcl_CreateTimerHandler(
      timeout_ms, [](ClientData flag) { *static_cast<bool*>(flag) = true; }, &timed_out);
  // The conditions are tested before waiting, so a click or value left over from earlier is
  // returned without sleeping.
  while (!timed_out && clicks_.empty() && !shared_->closed && !shared_->has_posted())
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
  // The timer writes to a local variable, so it must be gone before this function returns.
  Tcl_DeleteTimerHandler(timer);

  if (shared_->closed) return {true, {}, nullptr};
  {
    std::unique_lock lock(shared_->mutex);
    // Posted values go before clicks, and one is handed out per read; clicks stay queued for later
    // reads.
    if (!shared_->posted.empty()) {
      auto [key, value] = std::move(shared_->posted.front());
      shared_->posted.pop_front();
      // Released before the widgets are read, so workers that want to post do not wait for Tk.
      lock.unlock();
      // A copy, because the posted value belongs to this one result and must not enter the cached
      // map.
      auto values = std::make_shared<Values>(*collect_values());
      (*values)[key] = std::move(value);
      return {false, key, std::move(values)};
    }
  }
  std::string event(timeout_key);
  // A queued click replaces the time-out key even when the timer fired in the same wait.
  if (!clicks_.empty()) {
    event = clicks_.front();
    clicks_.erase(clicks_.begin());
  }
  return {false, event, collect_values()};
}

void Window::update_text(std::string_view key, std::string_view text) {
  last_values_.reset();
  const Keyed& k = keyed(key);
  if (shared_->closed) return;  // its widgets are gone
  if (k.kind == Kind::input) {
    tcl::call({k.path, "delete", 0, "end"});
    tcl::call({k.path, "insert", 0, text});
    return;
  }
  if (k.kind == Kind::output) {
    // What waits to be drawn was written before this replacement: it goes
    // with the rest of the old content.
    for (auto& output : shared_->outputs) {
      if (output.path != k.path) continue;
      output.sink->take(std::numeric_limits<std::size_t>::max());
      output.terminal.reset();
    }
  }
  tcl::call({k.path, "delete", "1.0", "end"});
  tcl::call({k.path, "insert", "end", text});
  tcl::call({k.path, "yview", "moveto", 0});
}

void Window::update_rows(std::string_view key, const std::vector<std::string>& rows) {
  last_values_.reset();
  const Keyed& k = keyed(key);
  if (shared_->closed) return;
  tcl::call({k.path, "delete", tcl::call({k.path, "children", ""})});
  for (const std::string& row : rows) tcl::call({k.path, "insert", "", "end", "-values", tcl::list({row})});
}

void Window::set_enabled(std::string_view key, bool enabled) {
  const Keyed& k = keyed(key);
  if (shared_->closed) return;
  tcl::call({k.path, "configure", "-state", enabled ? "normal" : "disabled"});
}

void Window::request_redraw() noexcept { shared_->request_redraw(); }

std::shared_ptr<RedrawTarget> Window::redraw_target() const { return shared_; }

void Window::Shared::request_redraw() noexcept {
  if (closed || redraw_pending.exchange(true)) return;
  try {
    tcl::post_to_main(schedule_draw, copy_of(shared_from_this()));
  } catch (...) {
    redraw_pending = false;
  }
}

void Window::perform_long_operation(std::function<std::any()> work, std::string key) {
  // The thread captures Shared and not the Window, so the window may be closed or destroyed while
  // the work still runs.
  std::thread([shared = shared_, work = std::move(work), key = std::move(key)] {
    // An exception that left the thread would end the process. A failure is reported on the error
    // stream and posts nothing, so read returns no event for that key.
    try {
      std::any value = work();
      {
        std::lock_guard lock(shared->mutex);
        shared->posted.emplace_back(key, std::move(value));
      }
      // Sent after the value is stored; the other way round, read could wake, find nothing and go
      // back to sleep.
      tcl::post_to_main(wake_only, nullptr);
    } catch (const std::exception& e) {
      std::cerr << "background operation " << key << " failed: " << describe_failure(e) << std::endl;
    } catch (...) {
      std::cerr << "background operation " << key << " failed" << std::endl;
    }
  }).detach();
}

void Window::close() {
  if (shared_->closed.exchange(true)) return;
  cancel_waiting_popups();  // they end when the event loop next runs; the window goes now
  Tk_DeleteGenericHandler(forget_values, &last_values_);
  for (auto& output : shared_->outputs) output.sink->detach();
  tcl::delete_command(command_);
  tcl::call({"destroy", top_});
}

bool Window::closed() const { return shared_->closed; }

void Window::on_event(void* data, const std::vector<tcl::Obj>& args) {
  auto* self = static_cast<Window*>(data);
  if (args.empty()) return;
  std::string what = args[0].text();
  if (what == "click" && args.size() == 2) {
    self->clicks_.push_back(args[1].text());
  } else if (what == "close") {
    self->close();
  } else if (what == "browse" && args.size() == 2) {
    self->browse(static_cast<size_t>(args[1].integer()));
  } else if (what == "drag-press" && args.size() == 4) {
    self->drag_->press(args[1].text(), args[2].integer(), args[3].integer());
  } else if (what == "drag-move" && args.size() == 3) {
    self->drag_->move(args[1].integer(), args[2].integer());
  } else if (what == "drag-end" && args.size() == 2) {
    self->drag_->release(args[1].integer() != 0);
  }
}

void Window::browse(size_t index) {
  const Browse& b = browses_.at(index);
  std::string path;
  try {
    path = (b.folder ? tcl::call({"tk_chooseDirectory", "-parent", top_})
                     : tcl::call({"tk_getOpenFile", "-parent", top_, "-filetypes", widgets::file_types_obj(b.types)}))
               .file_name();
  } catch (const tcl::Error&) {
    // Closing the window destroys the dialog inside it, and Tk's dialog then
    // fails on its own clean-up: as cancelled.
    if (shared_->closed) return;
    throw;
  }
  if (path.empty() || shared_->closed) return;  // cancelled: nothing changes
  update_text(b.target, path);
}

}  // namespace toolkit
