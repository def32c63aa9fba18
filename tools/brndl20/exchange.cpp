// The data exchange of one entry with the handheld's copy of its database.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {
namespace {

namespace fs = std::filesystem;

// Indexed by the direction, so the order must stay 0 to 3. Exchange treats 0 and 1 alike; they
// differ in this text.
const char* const kDirections[] = {"bothway sync", "bothway sync, full data check",
                                   "Pilot overwrites PC", "PC overwrites Pilot"};

struct Side {
  std::string path;
  bool exists = false;
  fs::file_time_type time{};
};

// The error_code overloads keep a missing path from throwing. A folder of that name also counts as
// not existing, and time then keeps its default value.
Side Look(const std::string& path) {
  Side side{path};
  std::error_code ec;
  side.exists = fs::is_regular_file(path, ec);
  if (side.exists) side.time = fs::last_write_time(path, ec);
  return side;
}

// Copies from over to (through a temporary file renamed over it) and gives the copy the
// source's time, so that the next bothway sync sees two files of the same age.
bool Copy(const EntrySync& sync, const Side& from, const Side& to, bool toPc) {
  const std::string action = "copy " + from.path + " to " + to.path;
  if (sync.DryRun()) {
    sync.Step(action,
              toPc && to.exists ? "dry run: not copied, no backup made" : "dry run: not copied");
    return true;
  }
  // The source is read whole before the target is touched, so an unreadable source costs neither a
  // backup nor the old file.
  const Result<std::string> read = files::ReadFile(from.path);
  if (!read.ok()) {
    sync.Step(action, "failed: " + read.message());
    return false;
  }
  const std::string& bytes = *read;
  std::error_code ec;
  fs::create_directories(fs::path(to.path).parent_path(), ec);
  if (toPc && to.exists) {
    // The backup takes the PC file away by renaming it, so it must come after the read and before
    // the write. The result is one more than the count reported: 2 is shown as 1 backup file. With
    // 0 the old file is still in place and must not be overwritten.
    const int backups =
        sync.Host().MakeBackupFiles(sync.Host().pContext, to.path.c_str(), sync.Entry().nBackups);
    if (backups == 0) {
      sync.Step("back up " + to.path, "failed: the PC file was left as it was");
      return false;
    }
    sync.Step("back up " + to.path, "done (" + std::to_string(backups - 1) + " backup files)");
  }
  if (const Status written =
          files::ReplaceFile(to.path, [&](files::Sink& sink) { return sink.Write(bytes); });
      !written.ok()) {
    sync.Step(action, "failed: " + written.message() +
                          (toPc && to.exists ? " (the old file is the newest backup)" : ""));
    return false;
  }
  // The time is the one Look saw before the copy.
  fs::last_write_time(to.path, from.time, ec);
  sync.Step(action, "done (" + std::to_string(bytes.size()) + " bytes)");
  return true;
}

}  // namespace

bool Exchange(const EntrySync& sync) {
  const BrndlEntry& entry = sync.Entry();
  if (entry.szHandheldFile == nullptr) {
    sync.Step("exchange data", "no handheld copy given: nothing exchanged");
    return true;
  }
  // A number outside 0 to 3, such as 7, becomes 0, which also keeps the index into kDirections in
  // range.
  const int direction = entry.nDirection >= 0 && entry.nDirection <= 3 ? entry.nDirection : 0;
  const Side pc = Look(entry.szPcFile);
  const Side handheld = Look(entry.szHandheldFile);
  const std::string action = std::string("exchange data (") + kDirections[direction] + ")";

  bool handheldWins = false;
  bool pcWins = false;
  // Directions 2 and 3 ask whether their source exists and ignore the times, so an older file can
  // replace a newer one.
  if (direction == 2) {
    handheldWins = handheld.exists;
  } else if (direction == 3) {
    pcWins = pc.exists;
  } else if (pc.exists && handheld.exists) {
    handheldWins = handheld.time > pc.time;
    pcWins = pc.time > handheld.time;
    if (!handheldWins && !pcWins) {
      sync.Step(action, "both files are as new: nothing copied");
      return true;
    }
  } else {
    // At most one file exists here, so the two flags cannot both be set.
    handheldWins = handheld.exists;
    pcWins = pc.exists;
  }
  if (handheldWins) {
    sync.Step(action, "handheld over PC");
    return Copy(sync, handheld, pc, true);
  }
  if (pcWins) {
    sync.Step(action, "PC over handheld");
    return Copy(sync, pc, handheld, false);
  }
  // Reached when the source that should win is missing. That is no failure: the sync still counts
  // as done.
  const Side& missing = direction == 3 ? pc : handheld;
  sync.Step(action, direction >= 2 ? "nothing copied: " + missing.path + " does not exist"
                                   : "nothing copied: neither file exists");
  return true;
}

}  // namespace brindle::brndl20
