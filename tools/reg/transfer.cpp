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

Result<std::string> ReadWholeFile(const std::string& name) {
  Result<std::string> read = files::ReadFile(name, regfile::kMaxFileSize);
  if (!read.ok()) return Status::Error(AsError(read.message()));
  return read;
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
  bool complete = false;        // the whole tree is in the writer, and the writer finished
  bool found = true;            // the key was there when the reading began
  bool walked = false;          // the snapshot was taken and the reading began
  LONG status = ERROR_SUCCESS;  // the registry's, or kStopped
  Status read;                  // the hive transaction's
};

// In one snapshot of the hive, so that a concurrent writer cannot tear the export, taken
// as a reader, so that neither waits for the other.
ExportRun ReadTree(const KeyPath& key, regfile::FileWriter& writer) {
  ExportRun run;
  run.read = hive::InReadTransaction([&] {
    run.walked = true;
    run.found = KeyExists(key.path);
    if (!run.found) return Status::Error(std::string(text::kNotFound));
    run.status = WriteTree(StoredPath(key.path), writer);
    if (run.status != ERROR_SUCCESS || !writer.Finish()) return Status::Error("the export stopped");
    return Status();
  });
  run.complete = run.read.ok();
  return run;
}

// The one line for an export that did not complete, from what stopped it.
int ExportFailed(const ExportRun& run, const KeyPath& key, const regfile::FileWriter& writer,
                 files::FileReplacement& out, Console& console) {
  if (!run.found) return console.Fail(text::kNotFound);
  if (!writer.reason().empty()) return console.Fail("ERROR: " + writer.reason() + ".");
  if (run.status != ERROR_SUCCESS && run.status != kStopped) {
    return console.Fail(RegistryError("Reading " + key.display, run.status));
  }
  if (run.status == kStopped || run.walked) {
    // The writer stopped without a reason of its own, so the file took no more, and
    // then Commit refuses and says why.
    return console.Fail(AsError(out.Commit().message()));
  }
  return console.Fail("ERROR: " + run.read.message());
}

}  // namespace

int Import(const Options& options, Console& console) {
  const std::string& file = options.operands[0];
  const Result<std::string> bytes = ReadWholeFile(file);
  if (!bytes.ok()) return console.Fail(bytes.message());
  const SystemCodec codec;
  Result<regfile::RegFile> parsed = regfile::RegFile{};
  try {
    parsed = regfile::Parse(*bytes, codec);
  } catch (const std::bad_alloc&) {
    return console.Fail("ERROR: Cannot import " + file + ": not enough memory to hold its contents.");
  }
  if (!parsed.ok()) return console.Fail(regfile::FormatError(file, parsed.status()));

  const regfile::Operation* failed = nullptr;
  LONG status = ERROR_SUCCESS;
  const Status imported = hive::InTransaction([&] {
    status = Apply(parsed->operations, &failed);
    return status == ERROR_SUCCESS ? Status() : Status::Error("the registry refused a line");
  });
  if (imported.ok()) return console.Succeed();
  if (failed != nullptr) {
    // Without transactions (Windows) what came before the line stays.
    const char* kept = hive::Transactional() ? "nothing was imported"
                                             : "the lines before it were imported";
    return console.Fail(file + ":" + std::to_string(failed->line) +
                        ": the registry refused this line (error " + std::to_string(status) +
                        "); " + kept);
  }
  return console.Fail("ERROR: " + imported.message());
}

int Export(const Options& options, Console& console) {
  const Result<KeyPath> parsedKey = ParseKeyPath(options.operands[0]);
  if (!parsedKey.ok()) return console.Fail(parsedKey.message());
  const KeyPath& key = *parsedKey;
  const std::string& file = options.operands[1];
  if (!KeyExists(key.path)) return console.Fail(text::kNotFound);
  if (!MayReplace(file, options, console)) return console.Fail(text::kCanceled);

  // The file is written as the tree is read, so that a tree of any size goes out in the
  // memory of one piece; it takes the old file's place only once it is whole.
  files::FileReplacement out;
  if (const Status opened = out.Open(file); !opened.ok()) {
    return console.Fail(AsError(opened.message()));
  }
  const SystemCodec codec;
  regfile::FileWriter writer(regfile::Form::kVersion5, codec, out.sink());
  const ExportRun run = ReadTree(key, writer);
  if (!run.complete) return ExportFailed(run, key, writer, out, console);
  if (const Status committed = out.Commit(); !committed.ok()) {
    return console.Fail(AsError(committed.message()));
  }
  return console.Succeed();
}

}  // namespace brindle::reg
