/* Benchmark helper: starts a program and prints the milliseconds until it maps a top-level window of a given title. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxWindows = 256 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* X errors are expected here: a window may vanish between its event and our question about it. */
static int ignore_x_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int has_title(Display* display, Window window, const char* title) {
  char* name = NULL;
  int same = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
  if (name) XFree(name);
  return same;
}

/* Windows seen mapped so far: a title set after the mapping still counts. */
struct Mapped {
  Window windows[kMaxWindows];
  int count;
};

static void remember(struct Mapped* mapped, Window window) {
  if (mapped->count < kMaxWindows) mapped->windows[mapped->count++] = window;
}

static int is_mapped(const struct Mapped* mapped, Window window) {
  for (int i = 0; i < mapped->count; ++i)
    if (mapped->windows[i] == window) return 1;
  return 0;
}

static pid_t start(char** argv) {
  pid_t pid = fork();
  if (pid == 0) {
    /* Our standard output carries the figure alone, and whoever reads it waits for its end. */
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execvp(argv[0], argv);
    perror(argv[0]);
    _exit(127);
  }
  return pid;
}

/* Whether this event shows the titled window mapped. */
static int shows_window(Display* display, XEvent* event, const char* title, struct Mapped* mapped) {
  if (event->type == CreateNotify) {
    XSelectInput(display, event->xcreatewindow.window, PropertyChangeMask);
  } else if (event->type == MapNotify) {
    remember(mapped, event->xmap.window);
    return has_title(display, event->xmap.window, title);
  } else if (event->type == PropertyNotify && event->xproperty.atom == XA_WM_NAME) {
    return is_mapped(mapped, event->xproperty.window) && has_title(display, event->xproperty.window, title);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s TITLE TIMEOUT_MS PROGRAM [ARGS...]\n"
                    "prints: MILLISECONDS PID (the program is left running)\n", argv[0]);
    return 2;
  }
  const char* title = argv[1];
  const double timeout_ms = atof(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "mapwait: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  struct Mapped mapped = {{0}, 0};
  const double started = now_ms();
  const pid_t pid = start(argv + 3);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (shows_window(display, &event, title, &mapped)) {
        printf("%.2f %d\n", now_ms() - started, (int)pid);
        return 0;
      }
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fprintf(stderr, "mapwait: %s ended before mapping \"%s\"\n", argv[3], title);
      return 1;
    }
    if (now_ms() - started > timeout_ms) {
      fprintf(stderr, "mapwait: no window \"%s\" within %.0f ms\n", title, timeout_ms);
      kill(pid, SIGKILL);
      return 1;
    }
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
  }
}
