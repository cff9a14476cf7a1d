// The pop-ups that wait for an answer, so that closing a window can end them.
#pragma once

#include <functional>

namespace toolkit {

// Registers a pop-up for as long as it waits; `cancel` ends its wait as if
// the user had cancelled it. Main thread only.
class WaitingPopup {
 public:
  explicit WaitingPopup(std::function<void()> cancel);
  ~WaitingPopup();
  WaitingPopup(const WaitingPopup&) = delete;
  WaitingPopup& operator=(const WaitingPopup&) = delete;

 private:
  friend void cancel_waiting_popups();
  std::function<void()> cancel_;
};

// Ends every pop-up that waits, as cancelled. A pop-up holds the input of the
// whole application, so a window that closes under one takes it along.
void cancel_waiting_popups();

}  // namespace toolkit
