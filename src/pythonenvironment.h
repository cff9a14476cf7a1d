// What PYTHONPATH and PYTHONHOME are set to for a build on Windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "paths.h"

namespace vesmora {

struct PythonEnvironment {
  std::string pythonpath;
  std::optional<std::string> pythonhome;  // none: removed from the environment
};

// Both name the interpreter's folder. A virtual environment's interpreter
// (a pyvenv.cfg in its folder or the folder above) finds its standard
// library through that file, and a PYTHONHOME naming the environment stops
// it from starting at all, so there PYTHONHOME is removed instead.
// `interpreter` is absolute; `is_file` asks the file system.
PythonEnvironment python_environment_for(std::string_view interpreter, PathFlavour flavour,
                                         const std::function<bool(const std::string&)>& is_file);

}  // namespace vesmora
