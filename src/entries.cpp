// Entry texts: a prefix, then the operands exactly as given (paths made absolute).
#include "entries.h"

namespace vesmora {

// Without a slash the whole text is the name; "/work/a.txt" gives "a.txt", and a path ending in
// "/" gives an empty name.
std::string default_entry_name(std::string_view dialog_path) {
  size_t slash = dialog_path.rfind('/');
  return std::string(slash == std::string_view::npos ? dialog_path : dialog_path.substr(slash + 1));
}

// Only the source path is made absolute; the name after the second "=" stays as given. With
// "res/a.txt", "a.txt" and the current directory "/work", POSIX rules give
// "--include-data-files=/work/res/a.txt=a.txt". No shell quoting is added here.
std::string data_file_entry(std::string_view file_path, std::string_view file_name, std::string_view current_dir,
                            PathFlavour flavour) {
  return "--include-data-files=" + absolute_path(file_path, current_dir, flavour) + "=" + std::string(file_name);
}

std::string data_dir_entry(std::string_view dir_path, std::string_view dir_name, std::string_view current_dir,
                           PathFlavour flavour) {
  return "--include-data-dir=" + absolute_path(dir_path, current_dir, flavour) + "=" + std::string(dir_name);
}

std::string package_data_entry(std::string_view package_name) {
  return "--include-package-data=" + std::string(package_name);
}

std::string follow_entry(std::string_view module_name) { return "--follow-import-to=" + std::string(module_name); }

std::string nofollow_entry(std::string_view module_name) {
  return "--nofollow-import-to=" + std::string(module_name);
}

}  // namespace vesmora
