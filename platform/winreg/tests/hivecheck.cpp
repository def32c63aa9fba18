// Opens the hive as every program does first: on a hive that cannot be used it prints
// the one-line reason on standard error and exits with 1.
#include <cstdio>
#include <string>

#include "platform/winreg/hive.h"

int main() {
  std::string problem = brindle::hive::Open();
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  return 0;
}
