// reg import and reg export. An import is all or nothing: the whole file is parsed
// before the registry is touched, and applied in one hive transaction. An export is
// written through files::ReplaceFile: complete or not at all, never through a link.
#include <filesystem>
#include <new>
#include <ostream>

#include "platform/files/files.h"

#include "platform/winreg/hive.h"
#include "tools/reg/command_line.h"
#include "tools/reg/commands.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/key_path.h"
#include "tools/reg/messages.h"

namespace brindle::reg {
namespace {

namespace fs = std::filesystem;

// "cannot read X: why" from the file helpers, as reg words its errors.
std::string AsError(std::string line) {
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 32);
  return "ERROR: " + line + ".";
}

bool ReadWholeFile(const std::string& name, std::string* bytes, std::string* error) {
  std::string reason;
  if (files::ReadFile(name, bytes, &reason, regfile::kMaxFileSize)) return true;
  *error = AsError(reason);
  return false;
}

}  // namespace

int Import(const Options& options, Console& console) {
  const std::string& file = options.operands[0];
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(file, &bytes, &error)) return console.Fail(error);
  const SystemCodec codec;
  regfile::ParseResult parsed;
  try {
    parsed = regfile::Parse(bytes, codec);
  } catch (const std::bad_alloc&) {
    return console.Fail("ERROR: Cannot import " + file + ": not enough memory to hold its contents.");
  }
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
  if (!files::ReplaceFile(file, [&](files::Sink& sink) { return sink.Write(written.bytes); },
                          &error)) {
    return console.Fail(AsError(error));
  }
  return console.Succeed();
}

}  // namespace brindle::reg
