// The build runner: one command line through the system shell, its merged output streamed line by line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/redraw.h"

namespace vesmora {

struct BuildResult {
  int exit_status;
  std::string output;  // exactly what was written to standard output, line ends included
};

// The system shell could not be started at all.
struct ShellStartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The merged output stream could not be read to its end.
struct OutputReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The platform knows no text encoding of the given name.
struct UnknownEncodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Waiting for the shell's exit failed.
struct ShellWaitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The output had ended, but the shell did not exit within the limit.
struct BuildTimeoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each output line is decoded under system_encode (UTF-8 when not given), with
// U+FFFD in place of bytes the encoding rejects, then written to standard output
// and flushed, and window (if any) is asked to redraw. The timeout, in seconds,
// bounds only the wait for the shell's exit after its output has ended.
BuildResult runbuildcommand(const std::string& command, toolkit::RedrawTarget* window = nullptr,
                            std::optional<int> timeout = std::nullopt,
                            std::optional<std::string> system_encode = std::nullopt);

}  // namespace vesmora
