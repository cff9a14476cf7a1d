// Tcl's threaded notifier on Unix waits through a notifier thread: every
// 10 ms time-out of the event loop costs a pipe write, a select() on another
// thread and a condition variable, several context switches a turn. This one
// polls on the waiting thread itself and is woken from other threads through
// an eventfd, so an idle turn is one poll() call. Tcl calls these procedures
// from C: none of them lets a C++ exception out.
#include "toolkit/notifier.h"

#ifndef _WIN32

#include <poll.h>
#include <sys/eventfd.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

namespace toolkit {
namespace {

struct FileHandler {
  int fd;
  int mask;        // what the handler waits for
  int ready_mask;  // what has happened and not been handed on yet
  Tcl_FileProc* proc;
  ClientData data;
  // The descriptor was found closed: its handler has been told, and it is left
  // out of the wait until it is made again, or every poll would return at once.
  bool closed = false;
};

struct ThreadNotifier {
  int wake_fd;
  std::vector<FileHandler> handlers;
  std::vector<pollfd> polled;
};

thread_local ThreadNotifier* current = nullptr;

struct FileEvent {
  Tcl_Event header;  // must come first
  int fd;
};

FileHandler* find_handler(int fd) {
  if (!current) return nullptr;
  for (FileHandler& h : current->handlers)
    if (h.fd == fd) return &h;
  return nullptr;
}

int run_file_event(Tcl_Event* event, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  FileHandler* handler = find_handler(reinterpret_cast<FileEvent*>(event)->fd);
  if (!handler) return 1;  // deleted since it was queued
  int mask = handler->ready_mask & handler->mask;
  handler->ready_mask = 0;
  if (mask) handler->proc(handler->data, mask);
  return 1;
}

void queue_file_event(FileHandler& handler, int mask) {
  if (!mask) return;
  if (!handler.ready_mask) {
    auto* event = reinterpret_cast<FileEvent*>(ckalloc(sizeof(FileEvent)));
    event->header.proc = run_file_event;
    event->header.nextPtr = nullptr;
    event->fd = handler.fd;
    Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
  }
  handler.ready_mask |= mask;
}

void create_file_handler(int fd, int mask, Tcl_FileProc* proc, ClientData data) noexcept {
  if (FileHandler* existing = find_handler(fd)) {
    existing->mask = mask;
    existing->proc = proc;
    existing->data = data;
    existing->closed = false;  // made again: perhaps for a descriptor opened anew under that number
    return;
  }
  try {
    current->handlers.push_back({fd, mask, 0, proc, data});
    current->polled.reserve(current->handlers.size() + 1);  // the wait itself need not allocate
  } catch (...) {
    Tcl_Panic("toolkit notifier: no memory for a file handler");
  }
}

void delete_file_handler(int fd) noexcept {
  if (!current) return;
  auto& handlers = current->handlers;
  for (auto it = handlers.begin(); it != handlers.end(); ++it) {
    if (it->fd == fd) {
      handlers.erase(it);
      return;
    }
  }
}

int milliseconds_of(const Tcl_Time* time) {
  if (!time) return -1;
  long long ms = static_cast<long long>(time->sec) * 1000 + (time->usec + 999) / 1000;
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

// What a poll result means to a handler. A closed descriptor (POLLNVAL) is
// reported as every condition it waits for: its procedure then finds out.
int tcl_mask_of(short revents) {
  if (revents & POLLNVAL) return TCL_READABLE | TCL_WRITABLE | TCL_EXCEPTION;
  int mask = 0;
  if (revents & (POLLIN | POLLHUP | POLLERR)) mask |= TCL_READABLE;
  if (revents & (POLLOUT | POLLERR)) mask |= TCL_WRITABLE;
  if (revents & POLLPRI) mask |= TCL_EXCEPTION;
  return mask;
}

int wait_for_event(const Tcl_Time* time) noexcept {
  ThreadNotifier& n = *current;
  n.polled.clear();
  n.polled.push_back({n.wake_fd, POLLIN, 0});  // room was reserved when each handler was made
  for (const FileHandler& h : n.handlers) {
    if (h.closed) continue;
    short events = 0;
    if (h.mask & TCL_READABLE) events |= POLLIN;
    if (h.mask & TCL_WRITABLE) events |= POLLOUT;
    if (h.mask & TCL_EXCEPTION) events |= POLLPRI;
    n.polled.push_back({h.fd, events, 0});
  }
  int ready = poll(n.polled.data(), n.polled.size(), milliseconds_of(time));
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (n.polled[0].revents & POLLIN) {
    std::uint64_t count;
    [[maybe_unused]] ssize_t drained = ::read(n.wake_fd, &count, sizeof count);
  }
  // Handlers may have changed while polling was set up: match by descriptor.
  for (size_t i = 1; i < n.polled.size(); ++i) {
    short got = n.polled[i].revents;
    if (!got) continue;
    FileHandler* h = find_handler(n.polled[i].fd);
    if (!h) continue;
    h->closed = (got & POLLNVAL) != 0;
    queue_file_event(*h, tcl_mask_of(got) & h->mask);
  }
  return 0;
}

void alert_notifier(ClientData data) noexcept {
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(static_cast<ThreadNotifier*>(data)->wake_fd, &one, sizeof one);
}

ClientData init_notifier() noexcept {
  auto* n = new (std::nothrow) ThreadNotifier{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), {}, {}};
  if (!n) Tcl_Panic("toolkit notifier: no memory");
  if (n->wake_fd < 0) Tcl_Panic("toolkit notifier: no eventfd");
  current = n;
  return n;
}

void finalize_notifier(ClientData data) noexcept {
  auto* n = static_cast<ThreadNotifier*>(data);
  if (!n) return;
  if (current == n) current = nullptr;
  ::close(n->wake_fd);
  delete n;
}

// The timer is met through the wait's time-out; there is no service mode to follow.
void set_timer(const Tcl_Time*) noexcept {}
void service_mode_hook(int) noexcept {}

}  // namespace

void install_poll_notifier() {
  static Tcl_NotifierProcs procs = {set_timer,        wait_for_event, create_file_handler, delete_file_handler,
                                    init_notifier,    finalize_notifier, alert_notifier,   service_mode_hook};
  Tcl_SetNotifier(&procs);
}

}  // namespace toolkit

#else

namespace toolkit {

void install_poll_notifier() {}

}  // namespace toolkit

#endif
