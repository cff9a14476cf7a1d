// Text written from any thread, waiting to be drawn into one text element by
// the thread that owns the window, in the order it was written.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace toolkit {

class TextSink {
 public:
  // Any thread. Text written while no window is attached waits for one;
  // text written after the window has gone is dropped. True when a window
  // is attached and will draw the text.
  bool append(std::string_view text);
  // Any thread: whether a window is attached now.
  bool attached();

  // The window's side, on its own thread. `wake` is called (from the writing
  // thread) when text arrives and no wake is outstanding.
  void attach(std::function<void()> wake);
  void detach();
  // The oldest of what was written: whole writes, in order, as many as fit in
  // `limit` bytes but at least one. `more` tells whether anything is left; the
  // wake is re-armed only once nothing is, so the window takes again until then.
  struct Taken {
    std::string text;
    bool more = false;
  };
  Taken take(std::size_t limit);

 private:
  std::mutex mutex_;
  std::deque<std::string> pending_;  // one piece a write, never cut: a piece may end a character
  std::function<void()> wake_;
  bool attached_ = false;
  bool detached_ = false;
  bool wake_outstanding_ = false;
};

}  // namespace toolkit
