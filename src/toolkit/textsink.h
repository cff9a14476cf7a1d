// Text written from any thread, waiting to be drawn into one text element by
// the thread that owns the window, in the order it was written.
#pragma once

#include <chrono>
#include <condition_variable>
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
  using Clock = std::chrono::steady_clock;
  // What may wait at most before a writer is held: a few turns of drawing.
  static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;
  // How long a window with text waiting may take nothing before writers are
  // let through all the same: its thread may itself be held, writing into the
  // very stream whose reader waits here.
  static constexpr std::chrono::milliseconds kDefaultStall{1000};

  explicit TextSink(std::size_t capacity = kDefaultCapacity, std::chrono::milliseconds stall = kDefaultStall);

  // Any thread but the window's. Text written while no window is attached
  // waits for one; text written after the window has gone is dropped. While a
  // window is attached and `capacity` bytes or more wait, the writer is held
  // until the window takes some, goes, or has taken nothing for `stall`; so a
  // writer that outruns the drawing is slowed to it. True when a window is
  // attached and will draw the text.
  bool append(std::string_view text);
  // The same, never held: for the window's own thread, which is the one that
  // makes room.
  bool append_without_waiting(std::string_view text);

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
  bool append(std::string_view text, bool may_wait);
  // With the lock held: a writer must wait now.
  bool full(Clock::time_point now) const;

  const std::size_t capacity_;
  const std::chrono::milliseconds stall_;
  std::mutex mutex_;
  std::condition_variable room_;     // signalled when text is taken or the window goes
  std::deque<std::string> pending_;  // one piece a write, never cut: a piece may end a character
  std::size_t pending_bytes_ = 0;
  Clock::time_point progress_at_{};  // when the window last took, or text started waiting
  std::function<void()> wake_;
  bool attached_ = false;
  bool detached_ = false;
  bool wake_outstanding_ = false;
};

}  // namespace toolkit
