// At the process's end during a build, on POSIX hosts: a forked process reads the build's output to its end.
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

#include "runbuildcommand.h"
#include "runbuildcommand_drain.h"

namespace vesmora {
namespace {

// What the drain needs, made before the fork: the child may not allocate.
struct DrainPlan {
  std::vector<pollfd> streams;
  std::vector<int> kept;  // the same descriptors, in ascending order
  unsigned close_limit;   // where closing one by one stops, without close_range
};

unsigned descriptor_limit() {
  rlimit limit{};
  constexpr unsigned kMostClosedOneByOne = 65536;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostClosedOneByOne;
  return static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur, kMostClosedOneByOne));
}

DrainPlan plan_drain(const std::vector<int>& read_ends) {
  DrainPlan plan{{}, read_ends, descriptor_limit()};
  std::sort(plan.kept.begin(), plan.kept.end());
  for (const int fd : read_ends) plan.streams.push_back({fd, POLLIN, 0});
  return plan;
}

// From here on, in the forked child: async-signal-safe calls only.

void close_descriptors(unsigned from, unsigned to, unsigned limit) noexcept {
  if (from > to) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, from, to, 0) == 0) return;
#endif
  for (unsigned fd = from; fd <= to && fd < limit; ++fd) ::close(static_cast<int>(fd));
}

// Everything but the read ends goes: the drain must not keep the X
// connection, the pane's pipe, our standard streams (a caller may wait for
// their end) or, from a start just made, a build's write end, which would
// keep its own stream from ever ending.
void keep_only(const DrainPlan& plan) noexcept {
  unsigned from = 0;
  for (const int fd : plan.kept) {
    const auto kept = static_cast<unsigned>(fd);
    if (kept > from) close_descriptors(from, kept - 1, plan.close_limit);
    from = kept + 1;
  }
  close_descriptors(from, ~0U, plan.close_limit);
}

[[noreturn]] void drain(DrainPlan& plan) noexcept {
  keep_only(plan);
  static char discarded[64 * 1024];
  std::size_t open = plan.streams.size();
  while (open > 0) {
    if (::poll(plan.streams.data(), plan.streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ::_exit(1);
    }
    for (pollfd& stream : plan.streams) {
      if (stream.fd < 0 || stream.revents == 0) continue;
      const ssize_t got = ::read(stream.fd, discarded, sizeof discarded);
      if (got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))) continue;
      ::close(stream.fd);  // the end of the stream, or one that cannot be read
      stream.fd = -1;
      --open;
    }
  }
  ::_exit(0);
}

// Without the fork handlers where the C library allows: they belong to
// libraries of a process that is about to end, and the child runs none of
// their code.
pid_t fork_bare() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return ::_Fork();
#else
  return ::fork();
#endif
}

}  // namespace

void drain_running_build_output() noexcept {
  try {
    detail::running_outputs().hand_over([](const std::vector<int>& read_ends) {
      if (read_ends.empty()) return;
      DrainPlan plan = plan_drain(read_ends);
      if (fork_bare() == 0) drain(plan);
      // The parent ends soon after and does not wait: the drain goes to init.
    });
  } catch (const std::exception&) {
    // No drain: the compiler may then die at its next line, as it would have anyway.
  }
}

}  // namespace vesmora
