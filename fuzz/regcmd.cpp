// The reg command line on arbitrary arguments, over a small hive made afresh for each
// input. Input: commands, one a line, their arguments separated by tabs, at most eight;
// then, after a line "=====", the contents of the one file that import and export use
// (whatever file name they are given). Every command ends with exit code 0, 1 or 2, and
// any failure says why on standard error.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winreg/hive.h"
#include "tools/reg/commands.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxCommands = 8;

struct Place {
  std::string folder;
  std::string hive;
  std::string file;
};

const std::vector<std::vector<std::string>> kStartingTree = {
    {"add", "HKCU\\Software\\Demo", "/v", "Name", "/d", "caf\xC3\xA9", "/f"},
    {"add", "HKCU\\Software\\Demo", "/v", "Count", "/t", "REG_DWORD", "/d", "0x10", "/f"},
    {"add", "HKCU\\Software\\Demo\\Sub\\Deeper", "/ve", "/t", "REG_BINARY", "/d", "00ff", "/f"},
};

const Place& Setup() {
  static const Place place = [] {
    Place made;
    std::string pattern = (fs::temp_directory_path() / "fuzz-reg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    made.folder = pattern;
    made.hive = pattern + "/hive.sqlite";
    made.file = pattern + "/file.reg";
    return made;
  }();
  return place;
}

// A fresh hive holding the starting tree: made once, then copied for every input.
void FreshHive(const Place& place) {
  static const std::string bytes = [&] {
    setenv("BRINDLE_HIVE", place.hive.c_str(), 1);
    std::istringstream in;
    std::ostringstream out, err;
    for (const auto& args : kStartingTree) {
      if (brindle::reg::Run(args, in, out, err) != 0) std::abort();
    }
    brindle::hive::Reset();  // the last connection folds the WAL into the file
    std::ifstream file(place.hive, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  brindle::hive::Reset();
  for (const char* side : {"-wal", "-shm"}) fs::remove(place.hive + side);
  std::ofstream(place.hive, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(line.substr(start, at - start));
  }
  parts.push_back(line.substr(start));
  return parts;
}

// The file operand of import and export is always the one file of the input.
void PointAtTheFile(std::vector<std::string>* args, const std::string& file) {
  if (args->empty()) return;
  std::string command = (*args)[0];
  for (char& c : command) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const std::size_t operand = command == "import" ? 1 : command == "export" ? 2 : 0;
  std::size_t seen = 0;
  for (std::size_t i = 1; operand != 0 && i < args->size(); ++i) {
    const std::string& arg = (*args)[i];
    const bool option = arg.size() >= 2 && arg.size() <= 3 && (arg[0] == '/' || arg[0] == '-');
    if (!option && ++seen == operand) (*args)[i] = file;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Place& place = Setup();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n=====\n");
  const std::string commands = input.substr(0, split);
  std::ofstream(place.file, std::ios::binary | std::ios::trunc)
      << (split == std::string::npos ? std::string() : input.substr(split + 7));
  FreshHive(place);

  std::vector<std::string> lines = Split(commands, '\n');
  if (lines.size() > kMaxCommands) lines.resize(kMaxCommands);
  for (const std::string& line : lines) {
    std::vector<std::string> args = Split(line, '\t');
    if (args.size() == 1 && args[0].empty()) continue;
    PointAtTheFile(&args, place.file);
    std::istringstream in;  // every question is answered No
    std::ostringstream out, err;
    const int code = brindle::reg::Run(args, in, out, err);
    if (code < 0 || code > 2) std::abort();
    if (code != 0 && err.str().empty()) std::abort();
    if (code == 0 && !err.str().empty()) std::abort();
  }
  return 0;
}
