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

// The output may outlive the shell: a helper the compiler left behind (a
// cache server, a daemon) may have inherited it and hold it open as long as it
// lives. Once the shell has exited, what still comes is read until the output
// has been silent for a second, three seconds at the most, then the build ends
// with the shell's exit status.
//
// Each output line is decoded under system_encode (UTF-8 when not given), with
// U+FFFD in place of bytes the encoding rejects, then written to standard output
// and flushed, and window (if any) is asked to redraw. The timeout, in seconds,
// bounds only the wait for the shell's exit after its output has ended. When
// the runner fails after the start, the shell is killed and reaped.
BuildResult runbuildcommand(const std::string& command, toolkit::RedrawTarget* window = nullptr,
                            std::optional<int> timeout = std::nullopt,
                            std::optional<std::string> system_encode = std::nullopt);

// For the end of the process while a build runs: hands the output of each
// running build to a small process of its own that reads it to its end and
// throws it away, so that the compiler goes on printing as it likes instead of
// dying at its next line for want of a reader. Call it only right before the
// process ends, which must then end without unwinding the build's thread (the
// runner would kill the shell). Does nothing when no build runs.
void drain_running_build_output() noexcept;

}  // namespace vesmora
