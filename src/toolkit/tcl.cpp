// The safe seam over Tcl: words in, results out, errors as exceptions.
#include "toolkit/tcl.h"

#include <tk.h>

#include "toolkit/failure.h"
#include "toolkit/notifier.h"

#include <cstdint>
#include <cstring>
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

int run_command(ClientData client, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  auto* command = static_cast<Command*>(client);
  try {
    std::vector<Obj> args;
    args.reserve(objc > 0 ? objc - 1 : 0);
    for (int i = 1; i < objc; ++i) args.emplace_back(objv[i]);
    command->handler(command->data, args);
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(in, Obj(e.what()).get());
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

int run_posted(Tcl_Event* event, int) {
  auto* posted = reinterpret_cast<PostedEvent*>(event);
  try {
    posted->run(posted->data);
  } catch (...) {  // nothing may unwind through Tcl's event loop
  }
  return 1;  // Tcl frees the event
}

// Bytes 1 to 0x7F are the same in UTF-8 and in Tcl's form: most words and
// nearly all compiler output need no conversion. Eight bytes at a time.
bool is_plain_ascii(const char* bytes, size_t length) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, high_bits = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    const std::uint64_t has_zero = (word - ones) & ~word & high_bits;
    if ((word | has_zero) & high_bits) return false;
  }
  for (; i < length; ++i)
    if (bytes[i] == 0 || static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");  // held for the life of the process
  return utf8;
}

Tcl_Obj* new_string_obj(std::string_view text) {
  const auto length = static_cast<Tcl_Size>(text.size());
  if (is_plain_ascii(text.data(), text.size())) return Tcl_NewStringObj(text.data(), length);
  Tcl_DString internal;
  Tcl_ExternalToUtfDString(utf8_encoding(), text.data(), length, &internal);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&internal), Tcl_DStringLength(&internal));
  Tcl_DStringFree(&internal);
  return obj;
}

// `encoding` null means the system's encoding.
std::string external_text(Tcl_Obj* obj, Tcl_Encoding encoding) {
  if (!obj) return {};
  Tcl_Size length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj, &length);
  if (is_plain_ascii(bytes, static_cast<size_t>(length))) return std::string(bytes, static_cast<size_t>(length));
  Tcl_DString external;
  Tcl_UtfToExternalDString(encoding, bytes, length, &external);
  std::string text(Tcl_DStringValue(&external), static_cast<size_t>(Tcl_DStringLength(&external)));
  Tcl_DStringFree(&external);
  return text;
}

}  // namespace

Obj::Obj(std::string_view text) : Obj(new_string_obj(text)) {}

Obj::Obj(int number) : Obj(Tcl_NewIntObj(number)) {}

std::string Obj::text() const { return external_text(obj_, utf8_encoding()); }

std::string Obj::file_name() const {
#ifdef _WIN32
  return external_text(obj_, utf8_encoding());  // the program's own calls take UTF-8 there
#else
  return external_text(obj_, nullptr);
#endif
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

namespace {

Tcl_Interp* start_interp() {
  install_poll_notifier();
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* in = Tcl_CreateInterp();
  if (Tcl_Init(in) != TCL_OK || Tk_Init(in) != TCL_OK) {
    std::string why = result_of(in).text();
    Tcl_DeleteInterp(in);
    throw Error(why);
  }
  the_interp = in;
  the_main_thread = Tcl_GetCurrentThread();
  // Themed widgets fall back on Tk's default font now and then; kept loaded,
  // it is not searched for in fontconfig again each time.
  static Obj default_font("TkDefaultFont");
  if (!Tk_AllocFontFromObj(in, Tk_MainWindow(in), default_font.get())) throw Error(result_of(in).text());
  call({"wm", "withdraw", "."});  // every window of the toolkit is a toplevel of its own
  return the_interp;
}

}  // namespace

Tcl_Interp* interp() {
  if (the_interp) return the_interp;
  return within("starting Tcl and Tk", start_interp);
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
  Obj n(name), e = element.empty() ? Obj() : Obj(element);
  if (!Tcl_ObjSetVar2(interp(), n.get(), e.get(), value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    throw Error(result_of(interp()).text());
  }
}

std::string get_var(std::string_view name, std::string_view element) {
  Obj n(name), e = element.empty() ? Obj() : Obj(element);
  return Obj(Tcl_ObjGetVar2(interp(), n.get(), e.get(), TCL_GLOBAL_ONLY)).text();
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
