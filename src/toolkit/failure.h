// How a failure is described in a report: its kind and its message.
#pragma once

#include <exception>
#include <string>

namespace toolkit {

std::string describe_failure(const std::exception& failure);

}  // namespace toolkit
