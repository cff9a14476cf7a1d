// Test helper: whether a process still runs, and ending one a test left behind.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

// Neither gone nor a zombie: an orphan's zombie may wait long for its reaper.
inline bool process_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= text.size()) return false;
  const char state = text[name_end + 2];
  return state != 'Z' && state != 'X';
}

// A process a command left behind, killed when the test ends.
class LeftBehind {
 public:
  explicit LeftBehind(pid_t pid) : pid_(pid) {}
  LeftBehind(const LeftBehind&) = delete;
  LeftBehind& operator=(const LeftBehind&) = delete;
  ~LeftBehind() {
    ::kill(pid_, SIGKILL);
    for (int i = 0; i < 100 && process_running(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  bool alive() const { return process_running(pid_); }

 private:
  pid_t pid_;
};

}  // namespace testsupport
