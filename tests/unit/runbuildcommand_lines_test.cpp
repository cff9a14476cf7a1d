// Tests of the runner's shared line handling: UTF-8 repair and lines cut across reads.
#include "runbuildcommand_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stdout_capture.h"

namespace {

using vesmora::detail::append_repaired_utf8;
using vesmora::detail::stream_lines;

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Repair, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain ascii, longer than one word", "plain ascii, longer than one word"},
      {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},  // largest in their ranges
      {"abcdefgh\xFFijklmnop", "abcdefgh" + kR + "ijklmnop"},
      {"\xC0\x80", kR + kR},                          // overlong NUL
      {"\xE0\x80\x80", kR + kR + kR},                 // overlong three-byte form
      {"\xED\xA0\x80", kR + kR + kR},                 // surrogate
      {"\xF4\x90\x80\x80", kR + kR + kR + kR},        // beyond U+10FFFF
      {"\xF5\x80", kR + kR},                          // lead byte never used
      {"\xE4\xB8", kR},                               // cut short at the end
      {"\xE4\xB8" "A", kR + "A"},                     // cut short before ASCII
      {"\xF0\x9F\x98" "\xE4\xB8\xAD", kR + "\xE4\xB8\xAD"},
      {"\x80\xBF", kR + kR},                          // lone continuation bytes
  };
  for (const Case& c : cases) {
    std::string repaired;
    append_repaired_utf8(c.bytes, repaired);
    EXPECT_EQ(repaired, c.expected) << ::testing::PrintToString(c.bytes);
  }
}

// Hands out prepared chunks, as a pipe might cut the stream.
class ScriptedReads {
 public:
  explicit ScriptedReads(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  std::size_t operator()(char* buffer, std::size_t capacity) {
    if (next_ == chunks_.size()) return 0;
    const std::string& chunk = chunks_[next_++];
    EXPECT_LE(chunk.size(), capacity);
    chunk.copy(buffer, chunk.size());
    return chunk.size();
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

// Records the raw lines it is given, to show each decode sees one whole line.
class RecordingDecoder final : public vesmora::detail::LineDecoder {
 public:
  std::string_view decode(std::string_view raw) override {
    lines.emplace_back(raw);
    return raw;
  }
  std::vector<std::string> lines;
};

TEST(StreamLines, LinesCutAcrossReadsAreHandedOnWhole) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{"ab", "c\nd", "e\n", "f"}, {"abc\n", "de\n", "f"}},
      {{"one\n", "\n", "two\r", "\n"}, {"one\n", "\n", "two\r\n"}},
      {{"a\nb\nc\n"}, {"a\n", "b\n", "c\n"}},
      {{"x", "y", "z"}, {"xyz"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    vesmora::testing::StdoutCapture capture;
    RecordingDecoder decoder;
    const std::string output = stream_lines(ScriptedReads(c.chunks), decoder, nullptr);
    const std::string written = capture.finish();

    std::string joined;
    for (const std::string& line : c.lines) joined += line;
    EXPECT_EQ(decoder.lines, c.lines);
    EXPECT_EQ(output, joined);
    EXPECT_EQ(written, joined);
  }
}

}  // namespace
