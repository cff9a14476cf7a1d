// Runs a line through /bin/sh and returns what the argument printer named
// first in it received, one string per argument.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vesmora::testing_support {

inline std::string decode_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// popen hands its command to /bin/sh -c, the same way the build runs a line.
inline std::vector<std::string> arguments_through_sh(const std::string& line) {
  std::vector<std::string> arguments;
  FILE* output = ::popen(line.c_str(), "r");
  if (output == nullptr) return arguments;
  std::string hex;
  for (int c; (c = std::fgetc(output)) != EOF;) {
    if (c == '\n') {
      arguments.push_back(decode_hex(hex));
      hex.clear();
    } else {
      hex += static_cast<char>(c);
    }
  }
  ::pclose(output);
  return arguments;
}

}  // namespace vesmora::testing_support
