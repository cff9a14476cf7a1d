// The texts of the data and module entries: each one complete compiler option.
#pragma once

#include <string>
#include <string_view>

#include "paths.h"

namespace vesmora {

// The part of a dialog's path after its last "/" (dialogs write "/" on every platform).
std::string default_entry_name(std::string_view dialog_path);

std::string data_file_entry(std::string_view file_path, std::string_view file_name, std::string_view current_dir,
                            PathFlavour flavour);
std::string data_dir_entry(std::string_view dir_path, std::string_view dir_name, std::string_view current_dir,
                           PathFlavour flavour);
std::string package_data_entry(std::string_view package_name);
std::string follow_entry(std::string_view module_name);
std::string nofollow_entry(std::string_view module_name);

}  // namespace vesmora
