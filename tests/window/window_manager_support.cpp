// openbox started and stopped around a test.
#include "window_manager_support.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {
namespace {

// A window manager owns the selection WM_S<screen> for as long as it runs.
bool screen_is_managed() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  bool managed = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  XCloseDisplay(display);
  return managed;
}

// A window mapped before openbox redirects the mapping of windows to itself
// is left alone: a probe window that it frames shows that it is ready. One
// that it missed is taken down and the next one tried.
bool window_is_framed(Display* display, Window window) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &up, &children, &count)) return false;
  if (children) XFree(children);
  return up != root;
}

bool frames_a_probe_window(std::chrono::steady_clock::time_point give_up) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool framed = false;
  while (!framed && std::chrono::steady_clock::now() < give_up) {
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, probe);
    XFlush(display);
    auto next_try = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!(framed = window_is_framed(display, probe)) && std::chrono::steady_clock::now() < next_try)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XDestroyWindow(display, probe);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return framed;
}

bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  do {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace

WindowManager::WindowManager() {
  if (screen_is_managed()) throw std::runtime_error("a window manager runs on this display already");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start openbox");
  if (pid_ == 0) {
    // It ends with the test even when the test is killed; and its messages
    // would otherwise land in the output pane, which holds 1 and 2.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!screen_is_managed() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!frames_a_probe_window(give_up)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("openbox did not take over the screen");
  }
}

WindowManager::~WindowManager() {
  kill(pid_, SIGTERM);  // it hands its windows back to the root window and ends
  if (!ended_within(pid_, std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace testsupport
