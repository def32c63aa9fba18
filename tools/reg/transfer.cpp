// reg import and reg export. An import is all or nothing: the whole file is parsed
// before the registry is touched, and applied in one hive transaction. An export goes
// to a temporary file beside the target and is renamed over it only when complete.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/winreg/hive.h"
#include "tools/reg/command_line.h"
#include "tools/reg/commands.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/key_path.h"
#include "tools/reg/messages.h"

namespace brindle::reg {
namespace {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& name, std::string* bytes, std::string* error) {
  errno = 0;
  std::ifstream in(name, std::ios::binary);
  try {
    if (in) bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The file buffer throws when read() fails, as it does on a directory.
    in.setstate(std::ios::badbit);
  }
  if (!in.bad() && in.is_open()) return true;
  *error = "ERROR: Cannot read " + name + ": " + std::strerror(errno ? errno : EIO) + ".";
  return false;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string* error) {
  const fs::path target(name);
  fs::path temp = target;
  temp += ".reg-new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
      *error = "ERROR: Cannot write " + name + ": " + std::strerror(errno ? errno : EIO) + ".";
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    *error = "ERROR: Cannot write " + name + ": " + ec.message() + ".";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

int Import(const Options& options, Console& console) {
  const std::string& file = options.operands[0];
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(file, &bytes, &error)) return console.Fail(error);
  const SystemCodec codec;
  const regfile::ParseResult parsed = regfile::Parse(bytes, codec);
  if (!parsed.ok) return console.Fail(regfile::FormatError(file, parsed));

  const regfile::Operation* failed = nullptr;
  LONG status = ERROR_SUCCESS;
  const bool ok = hive::InTransaction(
      [&] {
        status = Apply(parsed.operations, &failed);
        return status == ERROR_SUCCESS;
      },
      &error);
  if (ok) return console.Succeed();
  if (failed != nullptr) {
    return console.Fail(file + ":" + std::to_string(failed->line) +
                        ": the registry refused this line (error " + std::to_string(status) +
                        "); nothing was imported");
  }
  return console.Fail("ERROR: " + error);
}

int Export(const Options& options, Console& console) {
  KeyPath key;
  std::string error;
  if (!ParseKeyPath(options.operands[0], &key, &error)) return console.Fail(error);
  const std::string& file = options.operands[1];
  if (!KeyExists(key.path)) return console.Fail(text::kNotFound);

  std::vector<regfile::Operation> ops;
  LONG status = ERROR_SUCCESS;
  // Read inside a transaction so that a concurrent writer cannot tear the snapshot.
  const bool ok = hive::InTransaction(
      [&] {
        status = CollectTree(StoredPath(key.path), &ops);
        return status == ERROR_SUCCESS;
      },
      &error);
  if (!ok) {
    return console.Fail(status != ERROR_SUCCESS ? RegistryError("Reading " + key.display, status)
                                                : "ERROR: " + error);
  }
  const SystemCodec codec;
  const regfile::WriteResult written = regfile::Write(ops, regfile::Form::kVersion5, codec);
  if (!written.ok) return console.Fail("ERROR: " + written.reason + ".");

  std::error_code ec;
  if (fs::exists(file, ec) && !options.overwriteFile &&
      !console.Confirm("File " + file + " exists, overwrite(Yes/No)?")) {
    return console.Fail(text::kCanceled);
  }
  if (!WriteWholeFile(file, written.bytes, &error)) return console.Fail(error);
  return console.Succeed();
}

}  // namespace brindle::reg
