// The hand-over of written text from any thread to the window's thread.
#include "toolkit/textsink.h"

namespace toolkit {

void TextSink::append(std::string_view text) {
  if (text.empty()) return;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (detached_) return;
    pending_.append(text);
    if (attached_ && !wake_outstanding_) {
      wake_outstanding_ = true;
      wake = wake_;
    }
  }
  if (wake) wake();  // outside the lock: waking may take the event queue's own lock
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
  pending_.clear();
  pending_.shrink_to_fit();
}

std::string TextSink::take() {
  std::lock_guard lock(mutex_);
  wake_outstanding_ = false;
  std::string taken;
  taken.swap(pending_);
  return taken;
}

}  // namespace toolkit
