// A real window manager (openbox) on the tests' display, for the tests that
// need one: it reparents each window into a frame with a title bar, as a
// user's desktop does.
#pragma once

#include <sys/types.h>

namespace testsupport {

// Starts openbox and waits until it manages the screen; stops it again, by
// its process id, when it goes out of scope. Start it before the window shows.
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace testsupport
