// The hand-over of written text from any thread to the window's thread.
#include "toolkit/textsink.h"

namespace toolkit {

bool TextSink::append(std::string_view text) {
  std::function<void()> wake;
  bool drawn;
  {
    std::lock_guard lock(mutex_);
    drawn = attached_;
    if (detached_ || text.empty()) return drawn;
    pending_.emplace_back(text);
    if (attached_ && !wake_outstanding_) {
      wake_outstanding_ = true;
      wake = wake_;
    }
  }
  if (wake) wake();  // outside the lock: waking may take the event queue's own lock
  return drawn;
}

bool TextSink::attached() {
  std::lock_guard lock(mutex_);
  return attached_;
}

void TextSink::attach(std::function<void()> wake) {
  bool wake_now;
  {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
    attached_ = true;
    wake_now = !pending_.empty();
    wake_outstanding_ = wake_now;
  }
  if (wake_now) wake_();
}

void TextSink::detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  attached_ = false;
  std::deque<std::string>().swap(pending_);
}

TextSink::Taken TextSink::take(std::size_t limit) {
  std::lock_guard lock(mutex_);
  Taken taken;
  if (!pending_.empty()) taken.text = std::move(pending_.front());
  if (!pending_.empty()) pending_.pop_front();
  while (!pending_.empty() && taken.text.size() + pending_.front().size() <= limit) {
    taken.text += pending_.front();
    pending_.pop_front();
  }
  taken.more = !pending_.empty();
  wake_outstanding_ = taken.more;
  return taken;
}

}  // namespace toolkit
