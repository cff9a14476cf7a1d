// Standard output and standard error into the output pane, through a pipe
// that a reader thread empties, so that writes from any thread, and from code
// that knows nothing of the pane, arrive in the order made.
#include "outputpane.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "toolkit/textsink.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vesmora {
namespace {

#ifdef _WIN32
int make_pipe(int fds[2]) { return _pipe(fds, 1 << 16, _O_BINARY | _O_NOINHERIT); }
long read_some(int fd, char* buffer, unsigned size) { return _read(fd, buffer, size); }
int duplicate_onto(int from, int to) { return _dup2(from, to); }
int close_fd(int fd) { return _close(fd); }
long write_some(int fd, const char* bytes, unsigned size) { return _write(fd, bytes, size); }
// A copy that the compiler, started with inherited handles, does not get.
int private_copy(int fd) {
  int copy = _dup(fd);
  if (copy >= 0) SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(copy)), HANDLE_FLAG_INHERIT, 0);
  return copy;
}
// Text mode would turn each "\r\n" of the compiler's output into "\r\r\n".
void keep_bytes(int fd) { _setmode(fd, _O_BINARY); }
#else
int make_pipe(int fds[2]) { return pipe2(fds, O_CLOEXEC); }
long read_some(int fd, char* buffer, unsigned size) { return ::read(fd, buffer, size); }
int duplicate_onto(int from, int to) { return dup2(from, to); }
int close_fd(int fd) { return ::close(fd); }
long write_some(int fd, const char* bytes, unsigned size) { return ::write(fd, bytes, size); }
int private_copy(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
void keep_bytes(int) {}
#endif

// Writes all of `text` to `fd`, as far as the descriptor takes it; a target
// that is gone or was never there just gets nothing.
void write_all(int fd, std::string_view text) {
  while (fd >= 0 && !text.empty()) {
    long n = write_some(fd, text.data(), static_cast<unsigned>(std::min<size_t>(text.size(), 1 << 16)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// One capture for the whole process; each new pane takes it over.
class Capture {
 public:
  static Capture& instance() {
    static Capture* capture = new Capture;  // never destroyed: its thread reads until the process ends
    return *capture;
  }
  // The capture, once it has started.
  static Capture* running() { return started.load(); }

  void feed(std::shared_ptr<toolkit::TextSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
  }

  // Into the pane while a window takes text, else where standard error went
  // before. Never through the pipe: its reader may be waiting for the window
  // to draw, and the caller may be the window's own thread.
  void report(std::string_view text) {
    std::shared_ptr<toolkit::TextSink> sink = current_sink();
    if (!(sink && sink->append_without_waiting(text))) write_all(original_stderr_, text);
  }

 private:
  Capture() {
    int fds[2];
    if (make_pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "output pane pipe");
    std::fflush(stdout);
    std::fflush(stderr);
    original_stderr_ = private_copy(2);
    if (duplicate_onto(fds[1], 1) < 0 || duplicate_onto(fds[1], 2) < 0)
      throw std::system_error(errno, std::generic_category(), "output pane capture");
    close_fd(fds[1]);
    keep_bytes(1);
    keep_bytes(2);
    // Unbuffered, so that a write shows without waiting for a flush and the
    // order of writes on the two streams is kept.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::thread([this, fd = fds[0]] { read_until_end(fd); }).detach();
    started = this;
  }

  std::shared_ptr<toolkit::TextSink> current_sink() {
    std::lock_guard lock(mutex_);
    return sink_;
  }

  void read_until_end(int fd) {
    constexpr unsigned size = 1 << 16;
    std::unique_ptr<char[]> buffer(new char[size + 4]);
    size_t carried = 0;  // the start of a character that the last read cut in two
    for (;;) {
      long n = read_some(fd, buffer.get() + carried, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      size_t have = carried + static_cast<size_t>(n);
      std::string_view text(buffer.get(), complete_prefix(std::string_view(buffer.get(), have)));
      size_t whole = text.size();
      // While no window takes the text (before the first, after the last),
      // it goes where standard error went before, so that it is seen. While
      // the window has a full sink to draw, this waits, and so does whoever
      // writes into the pipe: a fast writer is slowed to the drawing.
      std::shared_ptr<toolkit::TextSink> sink = current_sink();
      if (!(sink && sink->append(text))) write_all(original_stderr_, text);
      carried = have - whole;
      std::memmove(buffer.get(), buffer.get() + whole, carried);
    }
  }

  // The length of `bytes` without a UTF-8 sequence left unfinished at its end.
  static size_t complete_prefix(std::string_view bytes) {
    size_t n = bytes.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
      auto c = static_cast<unsigned char>(bytes[n - back]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return needed > back ? n - back : n;
    }
    return n;
  }

  inline static std::atomic<Capture*> started{nullptr};
  std::mutex mutex_;
  std::shared_ptr<toolkit::TextSink> sink_;
  int original_stderr_ = -1;  // a copy of standard error from before the capture
};

}  // namespace

void write_failure_report(std::string_view report) {
  if (Capture* capture = Capture::running()) return capture->report(report);
  std::fwrite(report.data(), 1, report.size(), stderr);  // the terminal: no capture yet
  std::fflush(stderr);
}

toolkit::Element output_pane(std::string key, int width_chars, int height_lines) {
  auto sink = std::make_shared<toolkit::TextSink>();
  Capture::instance().feed(sink);
  return toolkit::grow_both(toolkit::output(std::move(key), width_chars, height_lines, std::move(sink)));
}

}  // namespace vesmora
