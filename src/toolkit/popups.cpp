// Modal pop-ups: the text prompt, the message box and the error box; and the
// system's file and folder dialogs behind a hidden owner.
#include "toolkit/popups.h"

#include "toolkit/tcl.h"
#include "toolkit/widgets.h"

namespace toolkit {
namespace {

// Runs modal pop-ups and system dialogs on Tk and returns their outcome. A pop-up function creates
// a Modal, fills its rows with widgets and calls run; the buttons, Enter and the close box all
// invoke one Tcl command, which records the outcome in the Modal's Answer and so ends the wait.
// System dialogs skip this and only need a toplevel as parent. In both cases a scoped object
// destroys the window on every way out, exceptions included.
struct Answer {
  bool done = false;
  bool confirmed = false;
};

void on_answer(void* data, const std::vector<tcl::Obj>& args) {
  auto* answer = static_cast<Answer*>(data);
  // Only the word "ok" confirms; a call with another word or none counts as cancelled.
  answer->confirmed = !args.empty() && args[0].text() == "ok";
  answer->done = true;
}

// One modal pop-up: a themed toplevel whose buttons and close box end it.
class Modal {
 public:
  Modal(std::string_view title, const Font& font) : top_(widgets::new_toplevel(title, &font)) {
    static int counter = 0;
    // Each pop-up gets its own command name. With a shared name, a pop-up opened while another
    // waits would replace the first one's command and delete it on closing.
    command_ = "::toolkit_popup" + std::to_string(++counter);
    // Tcl keeps a bare pointer to answer_, which is why a Modal cannot be copied and why its
    // destructor deletes the command.
    tcl::create_command(command_, on_answer, &answer_);
    tcl::call({top_, "configure", "-padx", 10, "-pady", 5});
    // Left to itself, Tk destroys the window on the close box without calling the command, so done
    // would never be set.
    tcl::call({"wm", "protocol", top_, "WM_DELETE_WINDOW", tcl::list({command_, "cancel"})});
  }
  ~Modal() {
    // An exception leaving a destructor ends the program, so failures while tidying up are
    // dropped.
    try {
      tcl::delete_command(command_);
      tcl::call({"destroy", top_});
    } catch (...) {
    }
  }
  Modal(const Modal&) = delete;
  Modal& operator=(const Modal&) = delete;

  // Creates the row's frame but does not place it; callers do that with pack_row. Use each number
  // once per pop-up, as Tk refuses a second widget with the same path.
  std::string row(int n) const {
    std::string path = top_ + ".r" + std::to_string(n);
    tcl::call({"frame", path, "-background", current_theme().background});
    return path;
  }
  tcl::Obj command(const char* what) const { return tcl::list({command_, what}); }

  // Shows the pop-up, takes all input of the application, waits for an answer.
  bool run(bool keep_on_top, const std::string& focus) {
    // Bound on the toplevel, so Enter confirms whichever widget inside it has the focus.
    tcl::call({"bind", top_, "<Return>", command("ok")});
    if (keep_on_top) tcl::call({"wm", "attributes", top_, "-topmost", 1});
    widgets::show_centred(top_);
    // Tk refuses a grab on a window that is not viewable yet, so this wait must come before the
    // grab.
    tcl::call({"tkwait", "visibility", top_});
    tcl::call({"focus", "-force", focus});
    tcl::call({"grab", "set", top_});
    widgets::wait_until(answer_.done);
    tcl::call({"grab", "release", top_});
    return answer_.confirmed;
  }

 private:
  std::string top_;
  std::string command_;
  Answer answer_;
};

void button_size(const std::string& path, int width) {
  tcl::call({path, "configure", "-width", width, "-height", 1});
}

void show_message(std::string_view message, const Font& font, bool keep_on_top, bool as_error) {
  // The message also serves as the window title, there without line breaks added.
  Modal modal(message, font);
  std::string r0 = modal.row(0), r1 = modal.row(1);
  widgets::make_label(r0 + ".text", wrap_text(message, 60), font);
  std::string b = r1 + ".b";
  widgets::make_button(b, as_error ? "Error" : "OK", font, modal.command("ok"));
  button_size(b, as_error ? 6 : 5);
  if (as_error) {
    tcl::call({b, "configure", "-foreground", "#FFFFFF", "-background", "#FF0000", "-activeforeground", "#FF0000",
               "-activebackground", "#FFFFFF"});
  }
  widgets::pack_row(r0, {r0 + ".text"});
  widgets::pack_row(r1, {b});
  // The result is dropped, because every way of dismissing a message means the same.
  modal.run(keep_on_top, b);
}

// The hidden window that owns a system dialog, gone when the dialog is.
class HiddenOwner {
 public:
  HiddenOwner() : path_(widgets::new_toplevel("")) {}
  ~HiddenOwner() {
    try {
      tcl::call({"destroy", path_});
    } catch (...) {
    }
  }
  HiddenOwner(const HiddenOwner&) = delete;
  HiddenOwner& operator=(const HiddenOwner&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

size_t utf8_length(std::string_view text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte "é" adds
  // one.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Byte offset of the character after the first `count` characters.
size_t utf8_offset(std::string_view text, size_t count) {
  size_t i = 0;
  while (i < text.size() && count > 0) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

}  // namespace

// Widths count characters, not bytes, and newlines already in the text count as ordinary
// characters. The width must be at least 1 so that each turn takes something off the text.
std::string wrap_text(std::string_view text, size_t width) {
  std::string wrapped;
  while (utf8_length(text) > width) {
    size_t cut = utf8_offset(text, width);
    // The search includes the position just past the width, so a word that ends exactly there
    // stays whole: "hello big world" at width 9 gives "hello big" and "world". At width 8 it gives
    // "hello", "big" and "world".
    size_t blank = text.rfind(' ', cut);
    // A blank at the very start is no use as a break, since it would give an empty line; the text
    // is then cut at the full width, as is a word too long for a line.
    size_t end = blank != std::string_view::npos && blank > 0 ? blank : cut;
    wrapped.append(text.substr(0, end)).push_back('\n');
    text.remove_prefix(end);
    // The blank at the break is replaced by the newline; further blanks stay and start the next
    // line.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  wrapped.append(text);
  return wrapped;
}

std::optional<std::string> popup_get_text(std::string_view message, std::string_view default_text,
                                          const Font& font, bool keep_on_top) {
  Modal modal(message, font);
  std::string r0 = modal.row(0), r1 = modal.row(1), r2 = modal.row(2);
  std::string text = r0 + ".text", field = r1 + ".field", ok = r2 + ".ok", cancel = r2 + ".cancel";
  widgets::make_label(text, message, font);
  widgets::make_entry(field, 45, font);
  tcl::call({field, "insert", 0, default_text});
  widgets::make_button(ok, "Ok", font, modal.command("ok"));
  widgets::make_button(cancel, "Cancel", font, modal.command("cancel"));
  button_size(ok, 6);
  button_size(cancel, 6);
  widgets::pack_row(r0, {text});
  widgets::pack_row(r1, {field});
  widgets::pack_row(r2, {ok, cancel});
  bool confirmed = modal.run(keep_on_top, field);
  // No value means cancelled; confirming an empty field returns an empty string instead.
  if (!confirmed) return std::nullopt;
  // The field still exists here, because the window is destroyed only when modal goes out of
  // scope.
  return tcl::call({field, "get"}).text();
}

void popup_message(std::string_view message, const Font& font, bool keep_on_top) {
  show_message(message, font, keep_on_top, false);
}

void popup_error(std::string_view message, const Font& font, bool keep_on_top) {
  show_message(message, font, keep_on_top, true);
}

std::string popup_get_file(const std::vector<FileType>& types) {
  HiddenOwner owner;
  return tcl::call({"tk_getOpenFile", "-parent", owner.path(), "-filetypes", widgets::file_types_obj(types)})
      .file_name();
}

std::string popup_get_folder() {
  HiddenOwner owner;
  return tcl::call({"tk_chooseDirectory", "-parent", owner.path()}).file_name();
}

}  // namespace toolkit
