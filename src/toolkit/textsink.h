// Text written from any thread, waiting to be drawn into one text element by
// the thread that owns the window, in the order it was written.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace toolkit {

class TextSink {
 public:
  // Any thread. Text written while no window is attached waits for one;
  // text written after the window has gone is dropped.
  void append(std::string_view text);

  // The window's side, on its own thread. `wake` is called (from the writing
  // thread) when text arrives and no wake is outstanding.
  void attach(std::function<void()> wake);
  void detach();
  std::string take();  // everything written so far; re-arms the wake

 private:
  std::mutex mutex_;
  std::string pending_;
  std::function<void()> wake_;
  bool attached_ = false;
  bool detached_ = false;
  bool wake_outstanding_ = false;
};

}  // namespace toolkit
