// Asks the top-level window with the given title to close, the way a window
// manager does when the user clicks the close box: a WM_DELETE_WINDOW message.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// Searches depth first: a window's own name is tested before its children, and the loop stops at
// the first subtree that yields a match. If two windows share the title, the first one met in that
// order wins; 0 means no match.
Window find_by_name(Display* display, Window parent, const char* name) {
  char* window_name = nullptr;
  if (XFetchName(display, parent, &window_name) && window_name) {
    bool same = std::strcmp(window_name, name) == 0;
    XFree(window_name);
    if (same) return parent;
  }
  Window root, up, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = find_by_name(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_window TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_window: cannot open the display\n");
    return 2;
  }
  Window target = find_by_name(display, DefaultRootWindow(display), argv[1]);
  if (!target) {
    std::fprintf(stderr, "close_window: no window titled %s\n", argv[1]);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes Xlib take the data as longs: the protocol atom goes first, the time stamp
  // second.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  // Closing the display also sends whatever Xlib still has queued, so the event reaches the server
  // before the process ends.
  XCloseDisplay(display);
  return 0;
}
