// What PYTHONPATH and PYTHONHOME are set to for a build on Windows.
#include "pythonenvironment.h"

namespace vesmora {
namespace {

bool has_venv_config(const std::string& folder, PathFlavour flavour,
                     const std::function<bool(const std::string&)>& is_file) {
  return is_file(absolute_path("pyvenv.cfg", folder, flavour));
}

}  // namespace

PythonEnvironment python_environment_for(std::string_view interpreter, PathFlavour flavour,
                                         const std::function<bool(const std::string&)>& is_file) {
  const std::string folder = parent_folder(interpreter, flavour);
  const bool in_venv =
      has_venv_config(folder, flavour, is_file) || has_venv_config(parent_folder(folder, flavour), flavour, is_file);
  if (in_venv) return {folder, std::nullopt};
  return {folder, folder};
}

}  // namespace vesmora
