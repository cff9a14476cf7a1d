// A thin, safe seam over the Tcl C API: every command is a vector of words,
// never a script, so text from outside means nothing to Tcl.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::tcl {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An owned reference to a Tcl_Obj. C++ text is real UTF-8; Tcl keeps its own
// form of it (a NUL as C0 80, a character beyond the BMP as two surrogates), so
// text is converted both ways here, with Tcl's own encoding calls.
class Obj {
 public:
  Obj() = default;
  explicit Obj(Tcl_Obj* obj) : obj_(obj) { if (obj_) Tcl_IncrRefCount(obj_); }
  Obj(std::string_view text);   // NOLINT: words are written as text at call sites
  Obj(const char* text) : Obj(std::string_view(text)) {}
  Obj(const std::string& text) : Obj(std::string_view(text)) {}
  Obj(int number);
  Obj(const Obj& other) : Obj(other.obj_) {}
  Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
  Obj& operator=(Obj other) noexcept { std::swap(obj_, other.obj_); return *this; }
  ~Obj() { if (obj_) Tcl_DecrRefCount(obj_); }

  Tcl_Obj* get() const { return obj_; }
  std::string text() const;
  // The text as a file name for the system's calls: in the system's encoding
  // on POSIX hosts (the bytes that name the file), UTF-8 on Windows.
  std::string file_name() const;
  int integer() const;
  double number() const;
  std::vector<Obj> elements() const;

 private:
  Tcl_Obj* obj_ = nullptr;
};

// A Tcl list built from words.
Obj list(std::initializer_list<Obj> words);
Obj list(const std::vector<Obj>& words);

// The interpreter of the process, with Tk loaded; made on first use on the
// thread that will own every window. Throws Error when Tk cannot start (no display).
Tcl_Interp* interp();
Tcl_ThreadId main_thread();

// Runs one command given as words; returns its result or throws Error.
Obj call(std::initializer_list<Obj> words);
Obj call(const std::vector<Obj>& words);

// Sets and reads a global variable (name and element as given, not parsed).
void set_var(std::string_view name, std::string_view element, const Obj& value);
std::string get_var(std::string_view name, std::string_view element);

// A command implemented in C++: the handler gets the words after the name.
using Handler = void (*)(void* data, const std::vector<Obj>& args);
void create_command(const std::string& name, Handler handler, void* data);
void delete_command(const std::string& name);

// Hands an event to the main thread's queue from any thread and wakes it.
// `run` is called on the main thread with `data`; `drop` frees it afterwards.
void post_to_main(void (*run)(void* data), void* data);

}  // namespace toolkit::tcl
