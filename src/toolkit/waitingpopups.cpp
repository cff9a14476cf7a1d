// The register of waiting pop-ups behind cancel_waiting_popups().
#include "toolkit/waitingpopups.h"

#include <vector>

namespace toolkit {
namespace {

std::vector<WaitingPopup*>& waiting() {
  static std::vector<WaitingPopup*> popups;
  return popups;
}

}  // namespace

WaitingPopup::WaitingPopup(std::function<void()> cancel) : cancel_(std::move(cancel)) { waiting().push_back(this); }

WaitingPopup::~WaitingPopup() { std::erase(waiting(), this); }

void cancel_waiting_popups() {
  // A cancel only marks a wait as ended or destroys a window; the waits end,
  // and the register shrinks, once the event loop runs again. A copy all the same.
  std::vector<WaitingPopup*> now = waiting();
  for (WaitingPopup* popup : now) popup->cancel_();
}

}  // namespace toolkit
