// The read ends of the running builds' output streams, known so that they can be handed to a drain when the
// process ends during a build.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace vesmora::detail {

#ifdef _WIN32
using NativeReadEnd = void*;  // a HANDLE
#else
using NativeReadEnd = int;
#endif

class RunningOutputs {
 public:
  void add(NativeReadEnd end);
  void remove(NativeReadEnd end) noexcept;

  // Runs hand_over with the ends now registered; none is removed, so none is
  // closed by its runner, until it returns.
  void hand_over(const std::function<void(const std::vector<NativeReadEnd>&)>& hand_over);

 private:
  std::mutex mutex_;
  std::vector<NativeReadEnd> ends_;
};

RunningOutputs& running_outputs();

// Registers a read end for as long as it lives. It must end before its read
// end is closed: a drain given a closed number could read whatever file took it.
class RunningOutputRegistration {
 public:
  explicit RunningOutputRegistration(NativeReadEnd end) : end_(end) { running_outputs().add(end); }
  RunningOutputRegistration(const RunningOutputRegistration&) = delete;
  RunningOutputRegistration& operator=(const RunningOutputRegistration&) = delete;
  ~RunningOutputRegistration() { running_outputs().remove(end_); }

 private:
  NativeReadEnd end_;
};

}  // namespace vesmora::detail
