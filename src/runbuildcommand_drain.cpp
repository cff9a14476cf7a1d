// The read ends of the running builds' output streams, for the hand-over to a drain at the process's end.
#include "runbuildcommand_drain.h"

#include <algorithm>

namespace vesmora::detail {

void RunningOutputs::add(NativeReadEnd end) {
  std::lock_guard lock(mutex_);
  ends_.push_back(end);
}

void RunningOutputs::remove(NativeReadEnd end) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = std::find(ends_.begin(), ends_.end(), end);
  if (found != ends_.end()) ends_.erase(found);
}

void RunningOutputs::hand_over(const std::function<void(const std::vector<NativeReadEnd>&)>& hand_over) {
  std::lock_guard lock(mutex_);
  hand_over(ends_);
}

RunningOutputs& running_outputs() {
  // Never destroyed: a build worker may still use it while the process ends.
  static RunningOutputs* const outputs = new RunningOutputs;
  return *outputs;
}

}  // namespace vesmora::detail
