// The build runner on Windows: cmd.exe (COMSPEC's or the system folder's), its merged output read from one anonymous pipe.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // the inherited-handle list needs Vista or later
#endif
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runbuildcommand.h"
#include "runbuildcommand_drain.h"
#include "runbuildcommand_lines.h"
#include "runbuildcommand_shell_win32.h"
#include "widetext_win32.h"

namespace vesmora {
namespace {

// Sole owner of one kernel handle. Declaring the moves removes the copies, so no two objects can
// close the same handle. Closing a process handle does not end the process.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) noexcept : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    // Without this check a move onto itself would close the handle and keep nothing.
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Handle() { reset(); }

  HANDLE get() const noexcept { return handle_; }
  void reset() noexcept {
    // Both values count as empty because the system calls differ: CreateFileW reports failure with
    // INVALID_HANDLE_VALUE, others with null.
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_;
};

std::string to_utf8(const wchar_t* wide, int length) {
  // The system call rejects a length of 0 and reads -1 as "up to the terminator", so neither may
  // reach it.
  if (length <= 0) return {};
  // With no target buffer the call only measures. As the length is explicit, no terminator is
  // counted and the string gets exactly the text.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
  return text;
}

std::string error_text(DWORD error) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, since
  // no arguments are supplied for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // A code the system has no text for still gives something readable, such as "error 1234". System
  // messages end in a line break, which is trimmed below so the text can close an exception
  // message.
  std::string text = length > 0 ? to_utf8(message, static_cast<int>(length))
                                : "error " + std::to_string(error);
  if (message != nullptr) ::LocalFree(message);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Must run before another system call can overwrite the thread's last error.
std::string last_error_text() { return error_text(::GetLastError()); }

// Decodes from a Windows code page. Bytes the code page rejects become U+FFFD one by one, as on
// POSIX: left to itself the system would put its own stand-ins for them (a private-use
// character, or '?'), which read as text the compiler never wrote.
class CodePageLineDecoder final : public detail::LineDecoder {
 public:
  explicit CodePageLineDecoder(UINT code_page) : code_page_(code_page) {}

  std::string_view decode(std::string_view raw) override {
    decoded_.clear();
    if (raw.size() > static_cast<std::size_t>(INT_MAX / 2)) {
      throw OutputReadError("an output line is too long to decode");
    }
    if (!append_if_valid(raw)) append_with_replacements(raw);
    return decoded_;
  }

 private:
  // Appends the text of bytes; false, appending nothing, when the code page rejects any of them.
  bool append_if_valid(std::string_view bytes) {
    if (bytes.empty()) return true;
    const int length = static_cast<int>(bytes.size());
    const int wide_size =
        ::MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (wide_size <= 0) return false;
    wide_.resize(static_cast<std::size_t>(wide_size));
    ::MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, bytes.data(), length, wide_.data(), wide_size);
    decoded_ += to_utf8(wide_.data(), wide_size);
    return true;
  }

  // Character by character: a lead byte whose pair is rejected costs only itself, so an ASCII
  // byte after it is kept.
  void append_with_replacements(std::string_view raw) {
    for (std::size_t at = 0; at < raw.size();) {
      const bool pair = at + 1 < raw.size() && ::IsDBCSLeadByteEx(code_page_, static_cast<BYTE>(raw[at]));
      if (pair && append_if_valid(raw.substr(at, 2))) {
        at += 2;
        continue;
      }
      if (pair || !append_if_valid(raw.substr(at, 1))) decoded_ += "\xEF\xBF\xBD";
      at += 1;
    }
  }

  UINT code_page_;
  std::wstring wide_;
  std::string decoded_;
};

// The locale query names the ANSI code page as "cp" and its number.
UINT code_page_named(const std::string& encoding) {
  // "cp1252" yields the digits "1252" and so code page 1252. A bare "1252" or "cp" has no prefix
  // by this test, leaves digits empty and ends in the exception.
  const bool has_prefix = encoding.size() > 2 && (encoding[0] == 'c' || encoding[0] == 'C') &&
                          (encoding[1] == 'p' || encoding[1] == 'P');
  const std::string digits = has_prefix ? encoding.substr(2) : std::string();
  // Five digits at most keep std::stoul far from overflow.
  const bool numeric = !digits.empty() && digits.size() <= 5 &&
                       digits.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    const auto code_page = static_cast<UINT>(std::stoul(digits));
    // A well-formed number the system has no code page for falls through to the exception.
    if (::IsValidCodePage(code_page)) return code_page;
  }
  throw UnknownEncodingError("unknown text encoding \"" + encoding + "\"");
}

std::unique_ptr<detail::LineDecoder> decoder_for(const std::optional<std::string>& encoding) {
  if (!encoding || detail::names_utf8(*encoding)) return std::make_unique<detail::Utf8LineDecoder>();
  return std::make_unique<CodePageLineDecoder>(code_page_named(*encoding));
}

struct OutputPipe {
  Handle read_end;   // never inherited
  Handle write_end;  // inherited by the shell as its standard output and error
};

OutputPipe open_output_pipe() {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Null security attributes make both ends non-inheritable at first; the size is only a
  // suggestion to the system.
  if (!::CreatePipe(&read_end, &write_end, nullptr, 64 * 1024)) {
    throw ShellStartError("cannot create the pipe for the build output: " + last_error_text());
  }
  // Owned from here on, so the exception below closes both ends.
  OutputPipe pipe{Handle(read_end), Handle(write_end)};
  if (!::SetHandleInformation(pipe.write_end.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    throw ShellStartError("cannot pass the output pipe on: " + last_error_text());
  }
  return pipe;
}

// Standard input is the null device: a compiler that asks a question gets an
// immediate end of input instead of waiting for an answer nobody can give.
Handle open_null_device(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nul = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (nul == INVALID_HANDLE_VALUE) throw ShellStartError("cannot open NUL: " + last_error_text());
  return Handle(nul);
}

// Limits what the shell inherits to the handles named here, whatever other
// inheritable handles the process holds.
class InheritedHandles {
 public:
  // The attribute list keeps a pointer to the handle array instead of copying it, so handles_ has
  // to live as long as the list.
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    // The first call is expected to fail; it only reports how many bytes the list needs.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      throw ShellStartError("cannot prepare the shell's start: " + last_error_text());
    }
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      // Saved first, as the clean-up may change the last error. The list is deleted by hand
      // because a constructor that throws never reaches its destructor.
      const DWORD error = ::GetLastError();
      ::DeleteProcThreadAttributeList(list_);
      throw ShellStartError("cannot prepare the shell's start: " + error_text(error));
    }
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  ~InheritedHandles() { ::DeleteProcThreadAttributeList(list_); }

  LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Starts a program, named by its path, without a window, with only the given standard handles.
Handle start_hidden(const char* what, const std::wstring& program, std::wstring command_line, HANDLE input,
                    HANDLE output) {
  InheritedHandles inherited({output, input});

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = output;
  startup.lpAttributeList = inherited.get();

  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &started)) {
    throw ShellStartError(std::string("cannot start ") + what + ": " + last_error_text());
  }
  ::CloseHandle(started.hThread);
  return Handle(started.hProcess);
}

Handle start_shell(const std::string& command, HANDLE output, HANDLE input) {
  detail::ShellStart shell = detail::shell_start(to_wide(command));
  return start_hidden("the shell", shell.program, std::move(shell.command_line), input, output);
}

// A duplicate of the read end that the drain can inherit: ours closes with us.
Handle inheritable_copy(HANDLE read_end) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), read_end, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    throw ShellStartError("cannot pass the output pipe on: " + last_error_text());
  }
  return Handle(copy);
}

void start_drain(HANDLE read_end) {
  const Handle input = inheritable_copy(read_end);
  const Handle output = open_null_device(GENERIC_WRITE);
  // find.exe looking for the empty string, which matches no line, reads every line and throws it away.
  const std::wstring find = detail::system_folder() + L"\\find.exe";
  start_hidden("the output's drain", find, L"\"" + find + L"\" \"\"", input.get(), output.get());
}

// Seconds to milliseconds: none waits without limit, zero or less checks once, 30 gives 30000.
DWORD wait_limit(std::optional<int> timeout_seconds) {
  if (!timeout_seconds) return INFINITE;
  if (*timeout_seconds <= 0) return 0;
  // This is 4294967 seconds; a larger value times 1000 would overflow a DWORD. From there on the
  // longest finite wait is used, as INFINITE itself would mean no limit.
  constexpr DWORD kLongestFiniteSeconds = (INFINITE - 1) / 1000;
  return static_cast<DWORD>(*timeout_seconds) >= kLongestFiniteSeconds
             ? INFINITE - 1
             : static_cast<DWORD>(*timeout_seconds) * 1000;
}

// The started shell. Whatever ends the runner before its exit has been seen
// (a read error, the time-out, a failed allocation) terminates it on the way
// out, so no build goes on unseen. The process's own end during a build does
// not unwind the runner's thread: the shell lives on.
class ShellProcess {
 public:
  explicit ShellProcess(Handle process) noexcept : process_(std::move(process)) {}
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;
  ~ShellProcess() {
    if (exited_) return;
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), kTerminationWait);
  }

  // Waits at most the given milliseconds for the shell's exit; whether it has exited.
  bool exited(DWORD milliseconds) {
    if (exited_) return true;
    switch (::WaitForSingleObject(process_.get(), milliseconds)) {
      case WAIT_OBJECT_0:
        exited_ = true;
        return true;
      case WAIT_TIMEOUT:
        return false;
      default:
        throw ShellWaitError("waiting for the shell failed: " + last_error_text());
    }
  }

  int wait(std::optional<int> timeout_seconds) {
    if (!exited(wait_limit(timeout_seconds))) {
      throw BuildTimeoutError("the shell had not exited " + std::to_string(*timeout_seconds) +
                              " s after its output ended");
    }
    DWORD exit_code = 0;
    if (!::GetExitCodeProcess(process_.get(), &exit_code)) {
      throw ShellWaitError("cannot read the shell's exit status: " + last_error_text());
    }
    return static_cast<int>(exit_code);
  }

 private:
  static constexpr DWORD kTerminationWait = 10000;  // milliseconds; a refused termination must not hang us

  Handle process_;
  bool exited_ = false;
};

// Reads the merged output to its end or, once the shell has exited, to the
// end of the grace. An anonymous pipe cannot be waited on, so while it is
// empty the reader waits on the shell for a short, growing pause instead,
// which also tells it of the shell's exit; after it, it sleeps as long.
class OutputReader {
 public:
  OutputReader(HANDLE pipe, ShellProcess& shell) noexcept : pipe_(pipe), shell_(shell) {}

  std::size_t read(char* buffer, std::size_t capacity) {
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (grace_.over(now)) {
        cut_short_ = true;
        return 0;
      }
      const DWORD available = bytes_waiting();
      if (available == kEnded) return 0;
      if (available > 0) return read_waiting(buffer, std::min<std::size_t>(capacity, available));
      pause_ = std::min(pause_ * 2, kLongestPause);
      if (grace_.started()) {
        ::Sleep(milliseconds_of(std::min<Clock::duration>(pause_, grace_.wait_limit(now, now))));
      } else if (shell_.exited(milliseconds_of(pause_))) {
        grace_.shell_exited(Clock::now());
      }
    }
  }

  // Whether the output was still open when the grace ended.
  bool cut_short() const noexcept { return cut_short_; }

 private:
  using Clock = detail::ExitGrace::Clock;
  static constexpr DWORD kEnded = MAXDWORD;
  static constexpr std::chrono::milliseconds kLongestPause{32};

  static DWORD milliseconds_of(Clock::duration duration) {
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(duration).count());
  }

  DWORD bytes_waiting() {
    DWORD available = 0;
    if (::PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) return std::min(available, kEnded - 1);
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE) return kEnded;  // every writer has closed its end
    throw OutputReadError("reading the build output failed: " + error_text(error));
  }

  std::size_t read_waiting(char* buffer, std::size_t size) {
    DWORD got = 0;
    if (!::ReadFile(pipe_, buffer, static_cast<DWORD>(size), &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE) return 0;
      throw OutputReadError("reading the build output failed: " + error_text(error));
    }
    pause_ = std::chrono::milliseconds(1);
    grace_.output_arrived(Clock::now());
    return got;
  }

  HANDLE pipe_;
  ShellProcess& shell_;
  detail::ExitGrace grace_;
  std::chrono::milliseconds pause_{1};
  bool cut_short_ = false;
};

// A helper the shell left behind still holds the output when the grace ends:
// its writes would fail once we close our end, so the drain takes it over.
void keep_draining(HANDLE read_end) noexcept {
  try {
    start_drain(read_end);
  } catch (const std::exception&) {
    // No drain: the helper is on its own, as before.
  }
}

}  // namespace

BuildResult runbuildcommand(const std::string& command, toolkit::RedrawTarget* window,
                            std::optional<int> timeout, std::optional<std::string> system_encode) {
  // Before the start: an encoding we cannot decode leaves no shell behind.
  const std::unique_ptr<detail::LineDecoder> decoder = decoder_for(system_encode);
  OutputPipe pipe = open_output_pipe();
  std::string output;
  std::optional<ShellProcess> shell;
  {
    // Known to the drain from before the start: the process may end at any moment.
    const detail::RunningOutputRegistration drainable(pipe.read_end.get());
    {
      const Handle null_input = open_null_device(GENERIC_READ);
      shell.emplace(start_shell(command, pipe.write_end.get(), null_input.get()));
    }
    pipe.write_end.reset();  // else the stream could not end while we hold it ourselves

    OutputReader reader(pipe.read_end.get(), *shell);
    output = detail::stream_lines(
        [&reader](char* buffer, std::size_t capacity) { return reader.read(buffer, capacity); }, *decoder,
        window);
    if (reader.cut_short()) keep_draining(pipe.read_end.get());
  }
  pipe.read_end.reset();

  const int exit_status = shell->wait(timeout);
  return {exit_status, std::move(output)};
}

// The drain gets its own copy of the read end: the pipe stays open for the
// compiler after our handles close with the process.
void drain_running_build_output() noexcept {
  try {
    detail::running_outputs().hand_over([](const std::vector<detail::NativeReadEnd>& read_ends) {
      for (const detail::NativeReadEnd read_end : read_ends) {
        try {
          start_drain(read_end);
        } catch (const std::exception&) {
          // No drain for this build: its compiler may fail at its next line, as it would have anyway.
        }
      }
    });
  } catch (const std::exception&) {
  }
}

}  // namespace vesmora
