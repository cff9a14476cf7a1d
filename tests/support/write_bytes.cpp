// Writes its arguments, each read as hex, to standard output as raw bytes, one argument after the
// other with nothing between: a program whose output is exactly what a test asks for, in any
// encoding, line ends included. An argument @FILE stands for the bytes of that file, for output
// longer than a command line may be.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // a line feed stays one byte
#endif
  std::string bytes;
  for (int i = 1; i < argc; ++i) {
    const std::string hex = argv[i];
    if (hex.starts_with("@")) {
      std::ifstream file(hex.substr(1), std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      continue;
    }
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      bytes += static_cast<char>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16));
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return 0;
}
