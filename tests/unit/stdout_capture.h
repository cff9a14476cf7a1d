// Test helper: catches what the code under test writes to file descriptor 1, and counts redraw requests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/redraw.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vesmora::testing {

// A file of this process's own, removed when closed. On Windows tmpfile names its files by a
// counter in the drive's root, alike in every process: tests running side by side would share one.
inline std::FILE* private_temporary_file() {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"vsm", 0, name) == 0) {
    return nullptr;
  }
  return ::_wfopen(name, L"w+bD");
#else
  return std::tmpfile();
#endif
}

// Points file descriptor 1 at a temporary file until finish() or destruction.
class StdoutCapture {
 public:
  StdoutCapture() : file_(private_temporary_file()), saved_stdout_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    ::dup2(::fileno(file_), STDOUT_FILENO);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture() {
    restore();
    std::fclose(file_);
  }

  // Bytes that have reached the file so far, that is, what has been flushed.
  long flushed_size() const {
    struct stat status {};
    ::fstat(::fileno(file_), &status);
    return static_cast<long>(status.st_size);
  }

  std::string finish() {
    restore();
    std::string written;
    std::rewind(file_);
    char block[4096];
    while (const std::size_t got = std::fread(block, 1, sizeof block, file_)) written.append(block, got);
    return written;
  }

 private:
  void restore() {
    if (saved_stdout_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
    saved_stdout_ = -1;
  }

  std::FILE* file_;
  int saved_stdout_;
};

// Records, at each redraw request, how much output had been flushed by then.
class RecordingWindow final : public toolkit::RedrawTarget {
 public:
  explicit RecordingWindow(const StdoutCapture& capture) : capture_(capture) {}
  void request_redraw() noexcept override { flushed_at_redraw.push_back(capture_.flushed_size()); }

  std::vector<long> flushed_at_redraw;

 private:
  const StdoutCapture& capture_;
};

// Where each line of text ends.
inline std::vector<long> line_ends(const std::string& text) {
  std::vector<long> ends;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    at = lf == std::string::npos ? text.size() : lf + 1;
    ends.push_back(static_cast<long>(at));
  }
  return ends;
}

// Whether every redraw came after whole lines had been flushed, each redraw
// with more than the one before, the last after all of the text.
inline bool redraws_follow_whole_lines(const std::vector<long>& flushed_at_redraw, const std::string& text) {
  if (text.empty()) return flushed_at_redraw.empty();
  const std::vector<long> ends = line_ends(text);
  long before = 0;
  for (long flushed : flushed_at_redraw) {
    if (flushed <= before || std::find(ends.begin(), ends.end(), flushed) == ends.end()) return false;
    before = flushed;
  }
  return !flushed_at_redraw.empty() && before == static_cast<long>(text.size());
}

}  // namespace vesmora::testing
