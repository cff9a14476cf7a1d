// The output pane: a text box that is the process's standard output and
// standard error from the moment it is created.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/layout.h"

namespace vesmora {

// Makes the pane's element and points standard output and standard error
// (C stdio, iostreams and the file descriptors alike) at it. Text written
// before the window exists waits for it; text written after it is gone is not
// drawn. While no window shows the pane, text also goes where standard error
// went before the capture, so that it is seen even when no window ever comes.
toolkit::Element output_pane(std::string key, int width_chars, int height_lines);

// Writes the report of a failure where it is seen: into the pane while a
// window shows it, else where standard error went before the capture (at
// once: the process may end right after).
void write_failure_report(std::string_view report);

}  // namespace vesmora
