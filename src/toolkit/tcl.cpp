// The safe seam over Tcl: words in, results out, errors as exceptions.
#include "toolkit/tcl.h"

#include <tk.h>

#include "toolkit/notifier.h"

#include <exception>

namespace toolkit::tcl {
namespace {

#if TCL_MAJOR_VERSION < 9
using Tcl_Size = int;
#endif

// Runs Tcl commands from C++ on one interpreter, created on first use. Words go through call to
// evaluate, which returns the result or throws it as an Error; in the other direction run_command
// turns a Tcl call into a Handler call and an exception into a Tcl error. The first interp() call
// also records its thread as the main one, so it must come before post_to_main, which queues work
// for that thread's event loop.
Tcl_Interp* the_interp = nullptr;
Tcl_ThreadId the_main_thread{};

Obj result_of(Tcl_Interp* in) { return Obj(Tcl_GetObjResult(in)); }

Obj evaluate(int count, Tcl_Obj* const* words) {
  Tcl_Interp* in = interp();
  // The words arrive already separated, so Tcl does no substitution on them: blanks, dollar signs
  // and brackets in a word stay literal. The global flag keeps variable names independent of any
  // Tcl procedure that is running.
  if (Tcl_EvalObjv(in, count, words, TCL_EVAL_GLOBAL) != TCL_OK) {
    throw Error(result_of(in).text());
  }
  return result_of(in);
}

struct Command {
  Handler handler;
  void* data;
};

// Catches everything, because a C++ exception must not unwind through Tcl's C frames. The handler
// gets the arguments without the command's own name, which is objv[0].
int run_command(ClientData client, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  auto* command = static_cast<Command*>(client);
  try {
    std::vector<Obj> args;
    args.reserve(objc > 0 ? objc - 1 : 0);
    for (int i = 1; i < objc; ++i) args.emplace_back(objv[i]);
    command->handler(command->data, args);
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(in, Tcl_NewStringObj(e.what(), -1));
  } catch (...) {
    Tcl_SetObjResult(in, Tcl_NewStringObj("unknown failure in a command", -1));
  }
  return TCL_ERROR;
}

// Tcl calls this when the command is deleted or replaced. It frees the Command record but not
// data, which stays the caller's.
void forget_command(ClientData client) { delete static_cast<Command*>(client); }

struct PostedEvent {
  Tcl_Event header;  // must come first: Tcl sees only this
  void (*run)(void*);
  void* data;
};

// The flags are ignored, so the work runs whichever kinds of event are being served. The function
// must not throw, as its caller is Tcl's C event loop.
int run_posted(Tcl_Event* event, int) {
  auto* posted = reinterpret_cast<PostedEvent*>(event);
  posted->run(posted->data);
  return 1;  // Tcl frees the event
}

}  // namespace

// The length is passed along because a string_view need not end in a null byte.
Obj::Obj(std::string_view text)
    : Obj(Tcl_NewStringObj(text.data(), static_cast<Tcl_Size>(text.size()))) {}

Obj::Obj(int number) : Obj(Tcl_NewIntObj(number)) {}

std::string Obj::text() const {
  if (!obj_) return {};
  Tcl_Size length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj_, &length);
  return std::string(bytes, static_cast<size_t>(length));
}

int Obj::integer() const {
  int value = 0;
  // With no interpreter given, Tcl leaves no message behind, so the error text is made here.
  if (Tcl_GetIntFromObj(nullptr, obj_, &value) != TCL_OK) throw Error("not a whole number: " + text());
  return value;
}

double Obj::number() const {
  double value = 0;
  if (Tcl_GetDoubleFromObj(nullptr, obj_, &value) != TCL_OK) throw Error("not a number: " + text());
  return value;
}

std::vector<Obj> Obj::elements() const {
  Tcl_Size count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, obj_, &count, &items) != TCL_OK) throw Error("not a list: " + text());
  // The array belongs to the Tcl list, so its items are wrapped at once instead of handing out the
  // pointer.
  return std::vector<Obj>(items, items + count);
}

Obj list(const std::vector<Obj>& words) {
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  // Each word becomes one element whatever it contains, so a command built this way survives being
  // evaluated later.
  for (const Obj& word : words) Tcl_ListObjAppendElement(nullptr, result, word.get());
  return Obj(result);
}

Obj list(std::initializer_list<Obj> words) { return list(std::vector<Obj>(words)); }

Tcl_Interp* interp() {
  if (the_interp) return the_interp;
  // Tcl_FindExecutable initialises the Tcl library, so the notifier has to be installed before it.
  install_poll_notifier();
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* in = Tcl_CreateInterp();
  if (Tcl_Init(in) != TCL_OK || Tk_Init(in) != TCL_OK) {
    // Copied out first, since the result goes away with the interpreter.
    std::string why = result_of(in).text();
    Tcl_DeleteInterp(in);
    throw Error(why);
  }
  // Set before the call below, which comes back through interp() and would otherwise start a
  // second interpreter.
  the_interp = in;
  the_main_thread = Tcl_GetCurrentThread();
  // Themed widgets fall back on Tk's default font now and then; kept loaded,
  // it is not searched for in fontconfig again each time.
  static Obj default_font("TkDefaultFont");
  if (!Tk_AllocFontFromObj(in, Tk_MainWindow(in), default_font.get())) throw Error(result_of(in).text());
  call({"wm", "withdraw", "."});  // every window of the toolkit is a toplevel of its own
  return the_interp;
}

Tcl_ThreadId main_thread() { return the_main_thread; }

Obj call(const std::vector<Obj>& words) {
  std::vector<Tcl_Obj*> raw;
  raw.reserve(words.size());
  for (const Obj& word : words) raw.push_back(word.get());
  return evaluate(static_cast<int>(raw.size()), raw.data());
}

Obj call(std::initializer_list<Obj> words) {
  Tcl_Obj* raw[16];
  // Must precede the loop, as raw holds 16 words; longer commands take the vector overload, which
  // allocates.
  if (words.size() > 16) return call(std::vector<Obj>(words));
  int count = 0;
  for (const Obj& word : words) raw[count++] = word.get();
  return evaluate(count, raw);
}

void set_var(std::string_view name, std::string_view element, const Obj& value) {
  std::string n(name), e(element);
  // An empty element means a plain variable, not an array entry. TCL_LEAVE_ERR_MSG puts the reason
  // for a failure where the throw below reads it.
  if (!Tcl_SetVar2Ex(interp(), n.c_str(), e.empty() ? nullptr : e.c_str(), value.get(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    throw Error(result_of(interp()).text());
  }
}

std::string get_var(std::string_view name, std::string_view element) {
  std::string n(name), e(element);
  Tcl_Obj* value = Tcl_GetVar2Ex(interp(), n.c_str(), e.empty() ? nullptr : e.c_str(), TCL_GLOBAL_ONLY);
  // An unset variable reads as empty text, so callers cannot tell it from one set to nothing.
  return value ? Obj(value).text() : std::string();
}

void create_command(const std::string& name, Handler handler, void* data) {
  // The data pointer must stay valid until the command is deleted. Reusing a name replaces the
  // earlier command and frees its record.
  Tcl_CreateObjCommand(interp(), name.c_str(), run_command, new Command{handler, data}, forget_command);
}

void delete_command(const std::string& name) { Tcl_DeleteCommand(interp(), name.c_str()); }

void post_to_main(void (*run)(void*), void* data) {
  // Tcl releases the event with its own allocator once run_posted returns 1, so it has to come
  // from ckalloc.
  auto* event = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
  event->header.proc = run_posted;
  event->header.nextPtr = nullptr;
  event->run = run;
  event->data = data;
  Tcl_ThreadQueueEvent(the_main_thread, &event->header, TCL_QUEUE_TAIL);
  // Queueing alone does not wake a thread that is waiting in poll; the alert does, through the
  // notifier.
  Tcl_ThreadAlert(the_main_thread);
}

}  // namespace toolkit::tcl
