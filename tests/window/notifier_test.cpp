// The toolkit's notifier under Tcl's event loop: a descriptor closed under its
// handler is reported to it once, and the loop then waits instead of spinning.
#include <gtest/gtest.h>
#include <tcl.h>
#include <time.h>
#include <unistd.h>

#include "toolkit/tcl.h"

namespace {

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Seen {
  int calls = 0;
  int mask = 0;
};

TEST(NotifierTest, ClosedDescriptorIsReportedOnceAndTheLoopWaits) {
  toolkit::tcl::interp();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Seen seen;
  Tcl_CreateFileHandler(
      fds[0], TCL_READABLE,
      [](ClientData data, int mask) {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->mask = mask;
      },
      &seen);
  close(fds[0]);  // the handler is left in place, as by a careless owner
  close(fds[1]);

  bool done = false;
  Tcl_CreateTimerHandler(400, [](ClientData flag) { *static_cast<bool*>(flag) = true; }, &done);
  const double cpu_before = thread_cpu_seconds();
  while (!done) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  const double cpu = thread_cpu_seconds() - cpu_before;
  Tcl_DeleteFileHandler(fds[0]);

  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.mask, TCL_READABLE) << "told as readable: its read then finds the descriptor closed";
  EXPECT_LT(cpu, 0.1) << "CPU seconds spent in a 0.4 s wait";
}

}  // namespace
