// A notifier for Tcl that waits with poll() on the thread that owns the
// windows, in place of Tcl's own, which hands every wait to a helper thread.
#pragma once

namespace toolkit {

// Must come before Tcl starts. Does nothing where Tcl's own notifier is kept.
void install_poll_notifier();

}  // namespace toolkit
