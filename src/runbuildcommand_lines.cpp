// What both platforms' build runners share: cutting the output into lines, UTF-8 repair, handing each line on.
#include "runbuildcommand_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vesmora::detail {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct Utf8Sequence {
  std::size_t length;  // for an ill-formed one: its maximal subpart, at least 1
  bool well_formed;
};

// The second byte's range is narrower for some leads: that is what rules out
// overlong forms, surrogates and code points beyond U+10FFFF.
struct Utf8LeadRule {
  std::size_t length;
  unsigned char second_min;
  unsigned char second_max;
};

Utf8LeadRule lead_rule(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Looks at the sequence that starts bytes (not empty).
Utf8Sequence measure_sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, true};
  const Utf8LeadRule rule = lead_rule(lead);
  if (rule.length == 0) return {1, false};
  for (std::size_t i = 1; i < rule.length; ++i) {
    if (i >= bytes.size()) return {i, false};
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const unsigned char min = i == 1 ? rule.second_min : 0x80;
    const unsigned char max = i == 1 ? rule.second_max : 0xBF;
    if (byte < min || byte > max) return {i, false};
  }
  return {rule.length, true};
}

// Compiler output is nearly all ASCII: skip it eight bytes at a time.
std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (at + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (word & kHighBits) break;
    at += 8;
  }
  return at;
}

void decode_into(std::string_view raw, LineDecoder& decoder, std::string& output) {
  output.append(decoder.decode(raw));
}

// The lines that arrived in one read go out in one write, one flush and one
// redraw request: they came together, so none of them waits for another, and
// a per-line write would cost a system call a line for nothing the user sees.
void hand_on(const std::string& output, std::size_t& written, toolkit::RedrawTarget* window) {
  if (written == output.size()) return;
  std::fwrite(output.data() + written, 1, output.size() - written, stdout);
  std::fflush(stdout);
  written = output.size();
  if (window != nullptr) window->request_redraw();
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    at = skip_ascii(bytes, at);
    if (at == bytes.size()) break;
    const Utf8Sequence sequence = measure_sequence(bytes.substr(at));
    if (!sequence.well_formed) break;
    at += sequence.length;
  }
  return at;
}

void append_repaired_utf8(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    const std::size_t good = valid_utf8_prefix(bytes);
    out.append(bytes.substr(0, good));
    bytes.remove_prefix(good);
    if (bytes.empty()) break;
    out.append(kReplacementCharacter);
    bytes.remove_prefix(measure_sequence(bytes).length);
  }
}

std::string_view Utf8LineDecoder::decode(std::string_view raw) {
  const std::size_t good = valid_utf8_prefix(raw);
  if (good == raw.size()) return raw;
  repaired_.assign(raw.substr(0, good));
  append_repaired_utf8(raw.substr(good), repaired_);
  return repaired_;
}

bool names_utf8(std::string_view encoding) {
  std::string folded;
  for (const char c : encoding) {
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "utf8" || folded == "cp65001";
}

std::string stream_lines(const ReadChunk& read_chunk, LineDecoder& decoder,
                         toolkit::RedrawTarget* window) {
  std::vector<char> buffer(kReadChunkSize);
  std::string unfinished;  // the start of a line whose line feed has not arrived yet
  std::string output;
  output.reserve(kReadChunkSize);
  std::size_t written = 0;  // how much of output has gone to standard output
  while (const std::size_t got = read_chunk(buffer.data(), buffer.size())) {
    const char* next = buffer.data();
    const char* const end = next + got;
    while (const void* found = std::memchr(next, '\n', static_cast<std::size_t>(end - next))) {
      const char* const after = static_cast<const char*>(found) + 1;
      if (unfinished.empty()) {
        decode_into({next, static_cast<std::size_t>(after - next)}, decoder, output);
      } else {
        unfinished.append(next, after);
        decode_into(unfinished, decoder, output);
        unfinished.clear();
      }
      next = after;
    }
    hand_on(output, written, window);  // before the next read can wait
    unfinished.append(next, end);
  }
  if (!unfinished.empty()) decode_into(unfinished, decoder, output);
  hand_on(output, written, window);
  return output;
}

void ExitGrace::shell_exited(Clock::time_point now) noexcept {
  started_ = true;
  ends_at_ = now + kLongest;
  silent_until_ = now + kSilence;
}

void ExitGrace::output_arrived(Clock::time_point now) noexcept {
  if (started_) silent_until_ = std::min(now + kSilence, ends_at_);
}

ExitGrace::Clock::duration ExitGrace::wait_limit(Clock::time_point now, Clock::time_point next_look) const noexcept {
  const Clock::time_point until = started_ ? silent_until_ : next_look;
  return std::max<Clock::duration>(until - now, Clock::duration::zero());
}

}  // namespace vesmora::detail
