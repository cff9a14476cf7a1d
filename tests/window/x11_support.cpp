// Real X input through xdotool, for the window tests.
#include "x11_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tcl.h>

#include <unistd.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string_view>

// Window tests act on widgets through real X events: the input helpers build an argument list and
// end in run_xdotool, which starts a child process, blocks until it exits and throws if it failed.
// State is read back the other way, by Tcl calls inside this process. Events sent by the child
// wait until Tk's event loop runs, so a test calls settle, or sits in a dialog, before it reads
// the result. wait_for_window and answer_window make no Tcl calls, which lets them run on a second
// thread while the main one is in a modal loop.
extern char** environ;

namespace testsupport {

namespace {

// Runs xdotool; its standard output goes to `out_fd` (or /dev/null).
void run_xdotool(const std::vector<std::string>& args, int out_fd) {
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  // argv needs writable char pointers, so they point into this copy, which must stay alive and
  // unchanged until the spawn.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own output (window ids) is of no interest and would land in the pane.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // xdotool reads the text it types in the locale's multibyte form: UTF-8,
  // whatever locale the program under test runs in.
  std::vector<std::string> env_texts;
  // An inherited LC_ALL is dropped first, so that the child sees exactly one entry for it.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env_texts.emplace_back(*e);
  env_texts.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> env;
  // Pointers are taken only once env_texts is complete: a later insertion could move the strings
  // and leave them dangling.
  for (std::string& e : env_texts) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid;
  int failed = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; after a failure pid holds no child to wait for.
  if (failed) throw std::runtime_error("cannot start xdotool");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("xdotool failed: " + args.front());
}

}  // namespace

void xdotool(const std::vector<std::string>& args) { run_xdotool(args, -1); }

std::string xdotool_output(const std::vector<std::string>& args) {
  char name[] = "/tmp/vesmora-xdotool-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("no temporary file");
  // With its name gone the file lives only as long as the descriptor, so nothing is left in /tmp.
  unlink(name);
  run_xdotool(args, fd);
  std::string out;
  char buffer[4096];
  ssize_t n;
  // The child wrote through a duplicate that shares this file offset, which now stands at the end;
  // without the rewind the read would find nothing.
  lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fd);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

namespace {

// Takes ownership of the function allocated in in_event_loop; a Tcl timer fires once, so it is
// freed once.
void run_scheduled(ClientData data) {
  std::unique_ptr<std::function<void()>> steps(static_cast<std::function<void()>*>(data));
  (*steps)();
}

}  // namespace

void in_event_loop(int milliseconds, std::function<void()> steps) {
  Tcl_CreateTimerHandler(milliseconds, run_scheduled, new std::function<void()>(std::move(steps)));
}

// Looks only at direct children of "." and returns the first match. The class is tested first
// because "wm title" raises an error on a widget that is not a top-level window.
std::string toplevel_titled(const std::string& title) {
  for (const auto& child : toolkit::tcl::call({"winfo", "children", "."}).elements()) {
    std::string path = child.text();
    if (tk({"winfo", "class", path}) == "Toplevel" && tk({"wm", "title", path}) == title) return path;
  }
  return {};
}

std::string tk(std::initializer_list<toolkit::tcl::Obj> words) { return toolkit::tcl::call(words).text(); }

Point centre_of(const std::string& widget) {
  // Pending geometry work is done first, or a newly packed widget could still report its old place
  // and size.
  toolkit::tcl::call({"update", "idletasks"});
  int x = std::stoi(tk({"winfo", "rootx", widget})), y = std::stoi(tk({"winfo", "rooty", widget}));
  int w = std::stoi(tk({"winfo", "width", widget})), h = std::stoi(tk({"winfo", "height", widget}));
  return {x + w / 2, y + h / 2};
}

void click_at(Point p, const std::string& modifier) {
  // --sync waits for the pointer to move, which it never does when it is there already.
  std::string where = xdotool_output({"getmouselocation", "--shell"});
  // The line end is part of the match, so that X=10 is not found in X=105.
  bool there = where.find("X=" + std::to_string(p.x) + "\n") != std::string::npos &&
               where.find("Y=" + std::to_string(p.y) + "\n") != std::string::npos;
  if (!there) xdotool({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
  if (!modifier.empty()) xdotool({"keydown", modifier});
  xdotool({"click", "1"});
  if (!modifier.empty()) xdotool({"keyup", modifier});
}

void click(const std::string& widget) { click_at(centre_of(widget)); }

void type_text(const std::string& text) { xdotool({"type", "--delay", "5", text}); }

void press(const std::string& keys) {
  std::vector<std::string> args = {"key", "--delay", "300"};
  size_t start = 0;
  while (start < keys.size()) {
    size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    // Runs of blanks give no empty key name: "Tab  Return" yields Tab, then Return.
    if (end > start) args.push_back(keys.substr(start, end - start));
    start = end + 1;
  }
  xdotool(args);
}

void settle(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Draining the queue once is not enough, as X events may arrive later; it is emptied again every
  // 2 ms until the time is up.
  while (std::chrono::steady_clock::now() < end) {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> widgets_with_text(const std::string& parent, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& child : toolkit::tcl::call({"winfo", "children", parent}).elements()) {
    std::string path = child.text();
    try {
      if (tk({path, "cget", "-text"}) == text) found.push_back(path);
    } catch (const toolkit::tcl::Error&) {  // a widget without a text
    }
    // Children are searched even when the widget itself has no -text, as frames do; a match comes
    // before the matches below it.
    auto below = widgets_with_text(path, text);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// xdotool's own --name search misses titles that are not ASCII, so the
// visible windows are listed and their names compared here.
std::string wait_for_window(const std::string& title_pattern) {
  std::regex pattern(title_pattern);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < give_up) {
    std::string ids = xdotool_output({"search", "--onlyvisible", "--name", "."});
    size_t start = 0;
    while (start < ids.size()) {
      size_t end = ids.find('\n', start);
      if (end == std::string::npos) end = ids.size();
      std::string id = ids.substr(start, end - start);
      start = end + 1;
      // The whole title has to match: "Save" does not accept "Save as".
      if (std::regex_match(xdotool_output({"getwindowname", id}), pattern)) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};  // the test fails on what it expected of that window
}

void answer_window(const std::string& title, const std::string& text, const std::string& keys) {
  wait_for_window(title);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // its focus is set right after mapping
  if (!text.empty()) type_text(text);
  if (!keys.empty()) press(keys);
}

}  // namespace testsupport
