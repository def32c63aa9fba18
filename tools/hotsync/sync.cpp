// The walk over the conduit entries, in number order as the sync manager walks them.
#include <optional>
#include <string>

#include "common/layout.h"
#include "common/registry.h"
#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "tools/brndl20/brndl20.h"
#include "tools/hotsync/host.h"
#include "tools/hotsync/hotsync.h"

namespace brindle::hotsync {
namespace {

using SyncEntry = int (*)(const BrndlHost*, const BrndlEntry*);

// One Application<n> key, read whole and closed again.
struct Entry {
  // The name below the root, such as "Application1". KeyPath adds the root, so the key can be
  // opened again after the sync.
  std::string key;
  // Empty when the value is missing or has another type; the defaults are chosen only where the
  // fields are used.
  std::optional<std::string> name, conduit, module, remote0, directory, file0;
  std::optional<std::string> service, topic, execStart, execEnd;
  std::optional<std::int32_t> backups, syncDirection, nextSyncDirection, disabled;
};

// A number stored under a text name counts as missing, so the caller's default applies instead of
// an error.
std::optional<std::string> Text(const RegValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}
std::optional<std::int32_t> Number(const RegValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  return std::nullopt;
}

using layout::KeyPath;

// Nothing when the key does not exist.
std::optional<Entry> ReadEntry(int number) {
  Entry entry;
  entry.key = std::string(layout::kApplicationPrefix) + std::to_string(number);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(entry.key).c_str(), 0, layout::kKeyAccess, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The query's status is not looked at: whatever does not come back with the wanted type turns
  // into an empty optional in Text or Number.
  auto get = [key](std::string_view name) {
    RegValue value;
    QueryValueEx(key, std::string(name), value);
    return value;
  };
  entry.name = Text(get(layout::kName));
  entry.conduit = Text(get(layout::kConduit));
  entry.module = Text(get(layout::kModule));
  entry.remote0 = Text(get(layout::kRemote0));
  entry.directory = Text(get(layout::kDirectory));
  entry.file0 = Text(get(layout::kFile0));
  entry.service = Text(get(layout::kNotifyAppService));
  entry.topic = Text(get(layout::kNotifyAppTopic));
  entry.execStart = Text(get(layout::kNotifyExecStart));
  entry.execEnd = Text(get(layout::kNotifyExecEnd));
  entry.backups = Number(get(layout::kBackups));
  entry.syncDirection = Number(get(layout::kSyncDirection));
  entry.nextSyncDirection = Number(get(layout::kNextSyncDirection));
  entry.disabled = Number(get(layout::kDisabled));
  // Closed before the conduit library runs, so no handle stays open during a sync that may wait
  // long for replies.
  RegCloseKey(key);
  return entry;
}

// Compares the whole value, folding only A to Z and thus independent of the locale: "BRNDL20.DLL"
// matches, the same name behind a directory does not. The constant itself has to be lower case.
bool IsBrindle(const Entry& entry) {
  if (!entry.conduit) return false;
  std::string lower = *entry.conduit;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == layout::kBrindleConduitDll;
}

// NextSyncDirection when it holds a direction, else SyncDirection; bothway otherwise.
int Direction(const Entry& entry) {
  // The order of the list is the precedence. A next direction of 2 beats a stored 0; a next
  // direction of 7 is out of range, so a SyncDirection of 1 is used; with neither valid the result
  // is 0.
  for (const auto& stored : {entry.nextSyncDirection, entry.syncDirection}) {
    if (stored && *stored >= 0 && *stored <= 3) return *stored;
  }
  return 0;
}

// Opens the key anew, since ReadEntry has closed it. False covers both a key that cannot be opened
// and a value that cannot be deleted.
bool ForgetNextDirection(const std::string& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(keyName).c_str(), 0, layout::kKeyAccess, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool deleted =
      RegDeleteValueA(key, std::string(layout::kNextSyncDirection).c_str()) == ERROR_SUCCESS;
  RegCloseKey(key);
  return deleted;
}

// Decides entry by entry whether to skip or sync. It keeps only references, so the options, the
// folder string and the Host must outlive it, as they do in Sync.
class Walk {
 public:
  Walk(const Options& options, const std::string& userDir, Host& host)
      : options_(options), userDir_(userDir), host_(host) {}

  // True when the entry synced or was not ours to sync.
  bool One(const Entry& entry);

 private:
  bool SyncBrindle(const Entry& entry, const std::string& label);

  const Options& options_;
  const std::string& userDir_;
  Host& host_;
};

bool Walk::One(const Entry& entry) {
  // Comes first because the label below needs the name.
  if (!entry.name) {
    host_.Print(entry.key, "skip", "the entry has no Name");
    return true;
  }
  const std::string label = entry.key + " " + *entry.name;
  // Only the value 1 disables an entry; a missing value, 0 or any other number leaves it enabled.
  if (entry.disabled && *entry.disabled == 1) {
    host_.Print(label, "skip", "disabled");
    return true;
  }
  if (!IsBrindle(entry)) {
    host_.Print(label, "skip",
                "not a Brindle entry (conduit " + entry.conduit.value_or("none") +
                    "): left to its own conduit");
    return true;
  }
  return SyncBrindle(entry, label);
}

// Loads the library for this one entry, calls it and unloads it again. The entry must have a
// conduit, which IsBrindle has checked. True means that the library returned 0.
bool Walk::SyncBrindle(const Entry& entry, const std::string& label) {
  const Result<dynlib::Handle> loaded = dynlib::Load(*entry.conduit);
  const dynlib::Handle library = loaded.ok() ? *loaded : nullptr;
  const auto sync = library != nullptr
                        ? reinterpret_cast<SyncEntry>(dynlib::Bind(library, "BrndlSyncEntry"))
                        : nullptr;
  // Two failures meet here: the library did not load, or it lacks the export. Only the second
  // leaves a handle to unload.
  if (sync == nullptr) {
    host_.Print(label, "load " + *entry.conduit,
                "failed: " + (library == nullptr ? loaded.message()
                                                  : "it has no export BrndlSyncEntry"));
    if (library != nullptr) dynlib::Unload(library);
    return false;
  }
  host_.Print(label, "load " + *entry.conduit, dynlib::Locate(*entry.conduit));

  // The defaults are those the manager's editor shows for missing values.
  const std::string module = entry.module.value_or("unknown");
  // With Directory "LumoView" and File0 "lumovw.pdb" this is LumoView/lumovw.pdb below the user's
  // folder. Without them the entry's Name is the directory and the module with ".dat" the file, or
  // "unknown.dat" when Module is missing too.
  const std::string pcFile = files::ResolvePath(
      files::JoinPath(files::JoinPath(userDir_, entry.directory.value_or(*entry.name)),
                      entry.file0.value_or(module + ".dat")));
  std::string handheldFile;
  // Without a folder or without Remote0 the path stays empty and is passed as null. A missing
  // Remote0 is reported but does not end the sync: the library is still called.
  if (!options_.handheld.empty()) {
    if (entry.remote0) {
      handheldFile =
          files::ResolvePath(files::JoinPath(options_.handheld, *entry.remote0 + ".pdb"));
    } else {
      host_.Print(label, "find the handheld copy", "the entry has no Remote0");
    }
  }
  // The presence of the start command, even an empty one, selects Execute mode. Service and topic
  // are then passed as null although they may be stored, and a missing end command becomes an
  // empty string.
  const bool execute = entry.execStart.has_value();
  const std::string execEnd = entry.execEnd.value_or("");
  // The struct only borrows its strings: label, paths, execEnd and entry must stay alive and
  // unchanged until the call returns. The values are positional and have to follow the order of
  // BrndlEntry's fields.
  const BrndlEntry call{label.c_str(),
                        pcFile.c_str(),
                        handheldFile.empty() ? nullptr : handheldFile.c_str(),
                        Direction(entry),
                        entry.backups.value_or(layout::kDefaultBackups),
                        execute || !entry.service ? nullptr : entry.service->c_str(),
                        execute || !entry.topic ? nullptr : entry.topic->c_str(),
                        execute ? entry.execStart->c_str() : nullptr,
                        execute ? execEnd.c_str() : nullptr,
                        (options_.dryRun ? BRNDL_DRY_RUN : 0) | (options_.exec ? BRNDL_EXEC : 0)};
  const int result = sync(host_.Table(), &call);
  // Only after the call, because sync points into the library and is unusable from here on.
  dynlib::Unload(library);

  // After a failed sync the value stays, so the next attempt uses the same direction. A deletion
  // that fails is printed, but the entry still counts as synced.
  if (result == 0 && entry.nextSyncDirection) {
    // The next direction was for this one sync.
    host_.Print(label, "delete NextSyncDirection",
                options_.dryRun                  ? "dry run: kept"
                : ForgetNextDirection(entry.key) ? "done"
                                                 : "failed");
  }
  return result == 0;
}

}  // namespace

// Resolves the user's folder before anything is printed to out, then reads and handles one entry
// at a time. An entry is therefore read only after the syncs before it have ended, and sees what
// they changed in the registry.
int Sync(const Options& options, std::ostream& out, std::ostream& err) {
  const Result<std::string> found = FindUserDirectory(options.user);
  if (!found.ok()) {
    err << "brindle-hotsync: " << found.message() << '\n';
    return 1;
  }
  const std::string& userDir = *found;
  Host host(out);
  host.Print("HotSync", "user folder", userDir);
  Walk walk(options, userDir, host);
  int synced = 0, failed = 0;
  for (int n = 0; n <= layout::kLastListedApplication; ++n) {
    const std::optional<Entry> entry = ReadEntry(n);
    // Gaps in the numbering are passed over in silence and do not end the walk.
    if (!entry) continue;
    // Repeats the conditions under which Walk::One gets to SyncBrindle. They have to stay in step:
    // One also returns true for skipped entries, which would otherwise be counted as synced.
    const bool brindle =
        entry->name && !(entry->disabled && *entry->disabled == 1) && IsBrindle(*entry);
    const bool ok = walk.One(*entry);
    if (brindle) ++(ok ? synced : failed);
  }
  host.Print("HotSync", "done",
             "Brindle entries: " + std::to_string(synced) + " synced, " + std::to_string(failed) +
                 " failed");
  // A walk that meets no Brindle entry has no failure either and returns 0.
  return failed == 0 ? 0 : 1;
}

}  // namespace brindle::hotsync
