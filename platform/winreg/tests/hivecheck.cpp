// Opens the hive as every program does first: on a hive that cannot be used it prints
// the one-line reason on standard error and exits with 1.
#include <cstdio>
#include <string>

#include "platform/winreg/hive.h"

int main() {
  if (const brindle::Status opened = brindle::hive::Open(); !opened.ok()) {
    std::fprintf(stderr, "%s\n", opened.message().c_str());
    return 1;
  }
  return 0;
}
