// vesmora's entry point.
#include "vesmora.h"

int main() { return vesmora::run_program(); }
