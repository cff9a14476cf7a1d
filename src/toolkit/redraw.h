// What a worker thread may ask of a window: to draw what is pending.
#pragma once

namespace toolkit {

class RedrawTarget {
 public:
  // Safe from any thread and after the window is gone; never fails.
  virtual void request_redraw() noexcept = 0;

 protected:
  ~RedrawTarget() = default;
};

}  // namespace toolkit
