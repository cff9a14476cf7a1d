// What both platforms' build runners share: cutting the output into lines, UTF-8 repair, handing each line on.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/redraw.h"

namespace vesmora::detail {

// Turns the raw bytes of one output line into UTF-8 text. Each line is decoded
// on its own, as if nothing came before it. The returned view stays valid
// until the next call.
class LineDecoder {
 public:
  virtual ~LineDecoder() = default;
  virtual std::string_view decode(std::string_view raw) = 0;
};

// Takes the bytes as UTF-8; ill-formed sequences become U+FFFD.
class Utf8LineDecoder final : public LineDecoder {
 public:
  std::string_view decode(std::string_view raw) override;

 private:
  std::string repaired_;
};

// How many leading bytes form well-formed UTF-8.
std::size_t valid_utf8_prefix(std::string_view bytes);

// Appends bytes to out, each maximal ill-formed subsequence replaced by one U+FFFD.
void append_repaired_utf8(std::string_view bytes, std::string& out);

// Whether an encoding name means UTF-8 ("UTF-8", "utf8", "cp65001", ...).
bool names_utf8(std::string_view encoding);

// How much one read asks for; the pipe is made as large where the system lets it.
inline constexpr std::size_t kReadChunkSize = 1024 * 1024;

// Fills at most capacity bytes of buffer and returns how many; 0 once the
// stream has ended. Throws when reading fails.
using ReadChunk = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// Reads the stream to its end. Each line, up to and including its line feed
// (the last one may lack it), is decoded and appended to the returned text.
// The whole lines of each read are then written to standard output and
// flushed, and window, if given, is asked to redraw - all before the next read.
std::string stream_lines(const ReadChunk& read_chunk, LineDecoder& decoder,
                         toolkit::RedrawTarget* window);

// After the shell's exit, how much longer an output that has not ended is
// read: until it has been silent for kSilence, and no longer than kLongest in
// all, however much it goes on printing. Before the shell's exit there is no
// limit: a compiler may be silent for as long as it likes.
class ExitGrace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSilence{1000};
  static constexpr std::chrono::milliseconds kLongest{3000};

  void shell_exited(Clock::time_point now) noexcept;
  void output_arrived(Clock::time_point now) noexcept;
  bool started() const noexcept { return started_; }
  bool over(Clock::time_point now) const noexcept { return started_ && now >= silent_until_; }
  // How long a wait for output may last: to the end of the grace, and before
  // it has started, to the next look at the shell.
  Clock::duration wait_limit(Clock::time_point now, Clock::time_point next_look) const noexcept;

 private:
  bool started_ = false;
  Clock::time_point silent_until_{};
  Clock::time_point ends_at_{};
};

}  // namespace vesmora::detail
