// The hand-over of written text from any thread to the window's thread.
#include "toolkit/textsink.h"

namespace toolkit {

TextSink::TextSink(std::size_t capacity, std::chrono::milliseconds stall) : capacity_(capacity), stall_(stall) {}

bool TextSink::append(std::string_view text) { return append(text, true); }

bool TextSink::append_without_waiting(std::string_view text) { return append(text, false); }

bool TextSink::full(Clock::time_point now) const {
  return attached_ && pending_bytes_ >= capacity_ && now - progress_at_ < stall_;
}

bool TextSink::append(std::string_view text, bool may_wait) {
  std::function<void()> wake;
  bool drawn;
  {
    std::unique_lock lock(mutex_);
    if (may_wait) {
      while (full(Clock::now())) room_.wait_until(lock, progress_at_ + stall_);
    }
    drawn = attached_;
    if (detached_ || text.empty()) return drawn;
    if (pending_.empty()) progress_at_ = Clock::now();
    pending_.emplace_back(text);
    pending_bytes_ += text.size();
    if (attached_ && !wake_outstanding_) {
      wake_outstanding_ = true;
      wake = wake_;
    }
  }
  if (wake) wake();  // outside the lock: waking may take the event queue's own lock
  return drawn;
}

void TextSink::attach(std::function<void()> wake) {
  bool wake_now;
  {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
    attached_ = true;
    progress_at_ = Clock::now();
    wake_now = !pending_.empty();
    wake_outstanding_ = wake_now;
  }
  if (wake_now) wake_();
}

void TextSink::detach() {
  {
    std::lock_guard lock(mutex_);
    detached_ = true;
    attached_ = false;
    std::deque<std::string>().swap(pending_);
    pending_bytes_ = 0;
  }
  room_.notify_all();
}

TextSink::Taken TextSink::take(std::size_t limit) {
  Taken taken;
  {
    std::lock_guard lock(mutex_);
    progress_at_ = Clock::now();
    if (!pending_.empty()) {
      taken.text = std::move(pending_.front());
      pending_.pop_front();
    }
    while (!pending_.empty() && taken.text.size() + pending_.front().size() <= limit) {
      taken.text += pending_.front();
      pending_.pop_front();
    }
    pending_bytes_ -= taken.text.size();
    taken.more = !pending_.empty();
    wake_outstanding_ = taken.more;
  }
  if (!taken.text.empty()) room_.notify_all();
  return taken;
}

}  // namespace toolkit
