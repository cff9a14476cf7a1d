// How a failure is described in a report: its kind, its message and the chain
// of steps that led to it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace toolkit {

// A step that was under way when a failure left it. It holds that failure as
// its nested exception, so a chain of them records how the failure was reached.
class FailedStep : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `work` and returns what it returns; a failure leaving it is rethrown
// nested in a FailedStep named `step`.
template <typename Work>
decltype(auto) within(std::string_view step, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    std::throw_with_nested(FailedStep(std::string(step)));
  }
}

// One line: "kind: message", then " <- step" for each step the failure left,
// innermost first. The kind is the demangled name of the exception's type.
std::string describe_failure(const std::exception& failure);

}  // namespace toolkit
