// reg: query and change HKEY_CURRENT_USER, import and export .reg files.
#include <iostream>
#include <string>
#include <vector>

#include "tools/reg/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return brindle::reg::Run(args, std::cin, std::cout, std::cerr);
}
