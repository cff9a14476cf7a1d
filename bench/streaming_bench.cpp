// Benchmark: a child's lines streamed by the build runner into the main window's output pane, with the
// event loop reading every 10 ms meanwhile; prints the throughput and the event loop's longest stall.
// bench/streaming.sh runs it.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "runbuildcommand.h"
#include "theme.h"
#include "toolkit/tcl.h"
#include "toolkit/window.h"
#include "vesmora.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lines the pane holds: the text ends with a line feed, so "end-1c" sits at the start of an empty line.
long pane_lines(const std::string& text) {
  const std::string index = toolkit::tcl::call({text, "index", "end-1c"}).text();
  const size_t dot = index.find('.');
  const long line = std::stol(index.substr(0, dot));
  return index.substr(dot + 1) == "0" ? line - 1 : line;
}

struct Stream {
  double shown_s = 0;      // start until the pane holds every line and the idle redraw is done
  double runner_s = 0;     // start until the runner returned
  double first_line_s = -1;
  double max_stall_ms = 0;  // longest time between two reads' returns
  long stalls_over_50ms = 0;
  long reads = 0;
  bool complete = false;
};

Stream stream_into(toolkit::Window& window, const std::string& text, const std::string& command, long lines,
                   vesmora::BuildResult& result, double deadline_s) {
  Stream s;
  std::atomic<double> runner_s{-1};
  const Clock::time_point start = Clock::now();
  std::thread worker([&] {
    result = vesmora::runbuildcommand(command, &window, std::nullopt, "UTF-8");
    runner_s = seconds_since(start);
  });
  Clock::time_point last = Clock::now();
  for (;;) {
    window.read(10, "--TIMEOUT--");
    const Clock::time_point now = Clock::now();
    const double gap_ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    ++s.reads;
    s.max_stall_ms = std::max(s.max_stall_ms, gap_ms);
    if (gap_ms > 50) ++s.stalls_over_50ms;
    const long shown = pane_lines(text);
    if (shown > 0 && s.first_line_s < 0) s.first_line_s = seconds_since(start);
    if (shown >= lines) break;
    if (seconds_since(start) > deadline_s) {
      worker.join();
      s.runner_s = runner_s;
      return s;
    }
  }
  toolkit::tcl::call({"update", "idletasks"});
  s.shown_s = seconds_since(start);
  s.complete = true;
  worker.join();
  s.runner_s = runner_s;
  return s;
}

// Everything the runner wrote is in the pane, in order, and nothing else.
bool pane_matches(const std::string& text, const vesmora::BuildResult& result) {
  return toolkit::tcl::call({text, "get", "1.0", "end-1c"}).text() == result.output;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LINES COMMAND   (COMMAND prints LINES lines)\n", argv[0]);
    return 2;
  }
  const long lines = std::atol(argv[1]);
  const std::string command = argv[2];
  // The pane takes over standard output; the figures go to the stream it replaces.
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");

  toolkit::start();
  toolkit::select_theme(vesmora::darkgrey6());
  toolkit::Window window("vesmora", vesmora::main_layout(), vesmora::main_window_settings());
  const std::string text = window.widget_path("BUILD-OUTPUT");
  for (int i = 0; i < 30; ++i) window.read(10, "--TIMEOUT--");  // shown and settled before the clock starts

  vesmora::BuildResult result{};
  const Stream s = stream_into(window, text, command, lines, result, 300);
  const bool matches = s.complete && result.exit_status == 0 && pane_matches(text, result);
  // One record: lines, seconds to shown, lines/s, runner seconds, first line seconds, longest stall in ms,
  // stalls over 50 ms, reads, and whether the pane holds exactly what the runner wrote.
  std::fprintf(report, "%ld %.3f %.0f %.3f %.3f %.1f %ld %ld %s\n", lines, s.shown_s,
               s.complete ? lines / s.shown_s : 0.0, s.runner_s, s.first_line_s, s.max_stall_ms,
               s.stalls_over_50ms, s.reads, matches ? "exact" : "WRONG");
  std::fflush(report);
  window.close();
  std::_Exit(matches ? 0 : 1);
}
