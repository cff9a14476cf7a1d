// Benchmark helper: prints N numbered lines of 85 bytes to standard output as fast as it can.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kTemplate[] =
    "[0000000000] Nuitka-Scons: compiling module 'package.subpackage.module' to C (stand-in)\n";
// sizeof also counts the terminating NUL, so one is taken off; the line feed stays part of each
// line.
constexpr std::size_t kLineSize = sizeof kTemplate - 1;
// The offset and width must match the ten zeros after "[" in the template, or numbering would
// overwrite other text.
constexpr std::size_t kDigitsAt = 1;
constexpr std::size_t kDigits = 10;

// Fills the field from its last digit backwards, so 1025 becomes 0000001025 and digits beyond the
// tenth are dropped.
void number_line(char* line, unsigned long number) {
  for (std::size_t i = kDigits; i-- > 0; number /= 10) line[kDigitsAt + i] = static_cast<char>('0' + number % 10);
}

// One write may take only part of the data, so the loop goes on with the rest; an error or a zero
// count ends it.
bool write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LINES\n", argv[0]);
    return 2;
  }
  const unsigned long lines = std::strtoul(argv[1], nullptr, 10);
  constexpr std::size_t kLinesPerBlock = 1024;
  std::string block;
  for (std::size_t i = 0; i < kLinesPerBlock; ++i) block += kTemplate;
  for (unsigned long done = 0; done < lines;) {
    // The last block may be shorter: 2500 lines go out as 1024, 1024 and 452.
    const std::size_t count = std::min<unsigned long>(kLinesPerBlock, lines - done);
    for (std::size_t i = 0; i < count; ++i) number_line(block.data() + i * kLineSize, done + i);
    if (!write_all(block.data(), count * kLineSize)) return 1;
    done += count;
  }
  return 0;
}
