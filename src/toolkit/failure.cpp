// The kind of a failure is the demangled name of its exception type; the
// steps are the nested exceptions that wrap it.
#include "toolkit/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace toolkit {
namespace {

std::string kind_of(const std::exception& failure) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && name ? name : typeid(failure).name();
  std::free(name);
  return kind;
}

}  // namespace

std::string describe_failure(const std::exception& failure) {
  const auto* nested = dynamic_cast<const std::nested_exception*>(&failure);
  const auto* step = dynamic_cast<const FailedStep*>(&failure);
  const std::string here = step ? std::string(step->what()) : kind_of(failure) + ": " + failure.what();
  if (!nested || !nested->nested_ptr()) return here;
  try {
    std::rethrow_exception(nested->nested_ptr());
  } catch (const std::exception& inner) {
    return describe_failure(inner) + " <- " + here;
  } catch (...) {
    return "a failure of no known kind <- " + here;
  }
}

}  // namespace toolkit
