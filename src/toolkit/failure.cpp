// The kind of a failure is the demangled name of its exception type.
#include "toolkit/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace toolkit {

std::string describe_failure(const std::exception& failure) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && name ? name : typeid(failure).name();
  std::free(name);
  return kind + ": " + failure.what();
}

}  // namespace toolkit
