// reg import and reg export. An import is all or nothing: the whole file is parsed
// before the registry is touched, and applied in one hive transaction. An export is
// written as the tree is read, through files::FileReplacement: complete or not at all,
// never through a link.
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

// What a visit returns when the writer can go no further; no registry status.
constexpr LONG kStopped = -1;

bool ReadWholeFile(const std::string& name, std::string* bytes, std::string* error) {
  std::string reason;
  if (files::ReadFile(name, bytes, &reason, regfile::kMaxFileSize)) return true;
  *error = AsError(reason);
  return false;
}

// The key at path and its subtree into writer, each key as the walk comes to it.
// kStopped when the writer would take no more.
LONG WriteTree(const std::string& path, regfile::FileWriter& writer) {
  return WalkTree(path, [&](HKEY open, const std::string& keyPath, std::size_t) {
    if (!writer.Key(keyPath)) return kStopped;
    return ForEachValue(open, [&](const ValueView& v) {
      return writer.Value(v.name, v.type, v.data) ? ERROR_SUCCESS : kStopped;
    });
  });
}

// Whether the export may take the file's place: there is none, /y was given, or the user
// agrees.
bool MayReplace(const std::string& file, const Options& options, Console& console) {
  std::error_code ec;
  return !fs::exists(file, ec) || options.overwriteFile ||
         console.Confirm("File " + file + " exists, overwrite(Yes/No)?");
}

// How the reading of the tree into the writer went.
struct ExportRun {
  bool complete = false;  // the whole tree is in the writer, and the writer finished
  bool found = true;      // the key was there when the reading began
  LONG status = ERROR_SUCCESS;  // the registry's, or kStopped
  std::string error;            // the hive transaction's
};

// In one snapshot of the hive, so that a concurrent writer cannot tear the export, taken
// as a reader, so that neither waits for the other.
ExportRun ReadTree(const KeyPath& key, regfile::FileWriter& writer) {
  ExportRun run;
  run.complete = hive::InReadTransaction(
      [&] {
        run.found = KeyExists(key.path);
        if (!run.found) return false;
        run.status = WriteTree(StoredPath(key.path), writer);
        return run.status == ERROR_SUCCESS && writer.Finish();
      },
      &run.error);
  return run;
}

// The one line for an export that did not complete, from what stopped it.
int ExportFailed(ExportRun run, const KeyPath& key, const regfile::FileWriter& writer,
                 files::FileReplacement& out, Console& console) {
  if (!run.found) return console.Fail(text::kNotFound);
  if (!writer.reason().empty()) return console.Fail("ERROR: " + writer.reason() + ".");
  if (run.status != ERROR_SUCCESS && run.status != kStopped) {
    return console.Fail(RegistryError("Reading " + key.display, run.status));
  }
  if (run.status == kStopped || run.error.empty()) {
    // The writer stopped without a reason of its own, so the file took no more, and
    // then Commit refuses and says why.
    out.Commit(&run.error);
    return console.Fail(AsError(run.error));
  }
  return console.Fail("ERROR: " + run.error);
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
  if (!MayReplace(file, options, console)) return console.Fail(text::kCanceled);

  // The file is written as the tree is read, so that a tree of any size goes out in the
  // memory of one piece; it takes the old file's place only once it is whole.
  files::FileReplacement out;
  if (!out.Open(file, &error)) return console.Fail(AsError(error));
  const SystemCodec codec;
  regfile::FileWriter writer(regfile::Form::kVersion5, codec, out.sink());
  const ExportRun run = ReadTree(key, writer);
  if (!run.complete) return ExportFailed(run, key, writer, out, console);
  if (!out.Commit(&error)) return console.Fail(AsError(error));
  return console.Succeed();
}

}  // namespace brindle::reg
