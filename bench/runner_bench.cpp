// Benchmark driver: runs one command through the build runner with no window and reports bytes and seconds on stderr.
#include <chrono>
#include <cstdio>

#include "runbuildcommand.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s COMMAND\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const vesmora::BuildResult result = vesmora::runbuildcommand(argv[1], nullptr, std::nullopt, "UTF-8");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%zu bytes in %.3f s, exit status %d\n", result.output.size(), seconds,
               result.exit_status);
  return result.exit_status;
}
