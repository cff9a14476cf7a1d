// Prints each of its arguments on a line of its own, as hex bytes, so that a
// test can compare what arrived with what was meant, byte for byte.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(argv[i]); *p; ++p)
      std::printf("%02x", *p);
    std::printf("\n");
  }
  return 0;
}
