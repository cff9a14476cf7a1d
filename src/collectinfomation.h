// What the front end learns of the host once, at start: its preferred text encoding.
#pragma once

#include <string>

namespace vesmora {

struct SysInfo {
  std::string language_code;  // an encoding name the build runner decodes with
};

// Leaves the process's own locale as it is.
SysInfo collectinfomation();

}  // namespace vesmora
