// Started by process_test: process_child OUT CODE ARGS... writes each of ARGS on a line of
// its own into OUT, then "env=" and $BRINDLE_PROCESS_TEST, and exits with CODE.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 101;
  for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  const char* env = std::getenv("BRINDLE_PROCESS_TEST");
  std::fprintf(out, "env=%s\n", env != nullptr ? env : "(unset)");
  std::fclose(out);
  return std::atoi(argv[2]);
}
