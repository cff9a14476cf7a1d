// The environment that a build's shell inherits on Windows: PYTHONPATH and PYTHONHOME.
#pragma once

#include <string>
#include <string_view>

namespace vesmora {

// Sets the variable to the UTF-8 value, or removes it when the value is empty, in both of the process's
// copies of the environment: the system's, which a child started without an environment of its own gets,
// and the C runtime's, which getenv reads. The runtime holds no empty value, so empty removes from both
// and the two never disagree.
void set_environment_variable(const wchar_t* name, std::string_view value);

// PYTHONPATH and PYTHONHOME as python_environment_for gives them for the interpreter field's text, made
// absolute against the current folder; PYTHONHOME removed for a virtual environment's interpreter.
void set_python_environment(const std::string& interpreter_text);

}  // namespace vesmora
