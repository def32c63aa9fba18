// A process that uses the hive beside others, for the multi-process tests.
//   hive_worker share <index> <rounds>   own keys plus one shared counter, <rounds> times
//   hive_worker writer                   writes keys until killed, one line per write
//   hive_worker recreate <path>          deletes the key and makes it anew, value "Made"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

namespace {

// Does one of three jobs on the hive that the environment leads to and reports through its exit
// code: 0 for success, 1 when the hive or a call fails, 2 for wrong arguments. The hive is opened
// before the arguments are looked at. Failures go to stderr, where the parent collects them, while
// stdout carries only the writer's progress. In the share job every round works on the worker's
// own key first and then raises the shared counter.
constexpr const char* kShared = "Software\\Brindle Workers";

bool Check(LONG rc, const char* what) {
  if (rc == ERROR_SUCCESS) return true;
  std::fprintf(stderr, "hive_worker: %s failed with %d\n", what, static_cast<int>(rc));
  return false;
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

LONG GetDword(HKEY key, const char* name, DWORD* value) {
  // Goes in as the room available in value, so it has to be set before the call.
  DWORD size = sizeof *value;
  DWORD type = 0;
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
}

// The counter goes up by one per round in a read-modify-write that only a transaction
// keeps from losing other processes' updates.
bool Increment() {
  const brindle::Status ok = brindle::hive::InTransaction(
      [] {
        HKEY shared = nullptr;
        // Creating opens the key if it is already there, so it does not matter which worker comes
        // first.
        if (!Check(RegCreateKeyA(HKEY_CURRENT_USER, kShared, &shared), "create shared")) {
          return brindle::Status::Error("the increment failed");
        }
        DWORD counter = 0;
        LONG rc = GetDword(shared, "Counter", &counter);
        // A missing counter is the normal start: it counts as 0 and 1 is stored. That is why rc
        // does not go through Check, which would report it as a failure.
        bool done = (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) &&
                    Check(SetDword(shared, "Counter", counter + 1), "set counter");
        RegCloseKey(shared);
        return done ? brindle::Status() : brindle::Status::Error("the increment failed");
      });
  if (!ok.ok()) std::fprintf(stderr, "hive_worker: increment: %s\n", ok.message().c_str());
  return ok.ok();
}

// One round on the worker's own key: write, read back, then make and delete a subkey. After a
// failure the remaining steps are skipped through ok, but the handles are still closed, and the
// shared counter is left alone.
bool Round(const std::string& own, DWORD round) {
  HKEY key = nullptr;
  if (!Check(RegCreateKeyA(HKEY_CURRENT_USER, own.c_str(), &key), "create own")) return false;
  bool ok = Check(SetDword(key, "Round", round), "set round");
  std::string text = own + " round " + std::to_string(round);
  ok = ok && Check(RegSetValueExA(key, "Text", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1)),
                   "set text");
  DWORD back = 0;
  ok = ok && Check(GetDword(key, "Round", &back), "read round");
  if (ok && back != round) {
    std::fprintf(stderr, "hive_worker: read %u after writing %u\n", back, round);
    ok = false;
  }
  HKEY scratch = nullptr;
  ok = ok && Check(RegCreateKeyA(key, "Scratch", &scratch), "create scratch");
  // Stays null if an earlier step failed and the creation was skipped. Closed here so that no
  // handle is open on the key when it is deleted.
  if (scratch != nullptr) RegCloseKey(scratch);
  ok = ok && Check(RegDeleteKeyA(key, "Scratch"), "delete scratch");
  RegCloseKey(key);
  return ok && Increment();
}

// The index picks the worker's own key, so workers with different indexes meet only at the shared
// parent and its counter.
int Share(int index, int rounds) {
  std::string own = std::string(kShared) + "\\Worker" + std::to_string(index);
  for (int round = 0; round < rounds; ++round) {
    if (!Round(own, static_cast<DWORD>(round))) return 1;
  }
  return 0;
}

// Reports each write only after the call returned, so the parent knows what must survive.
int Writer() {
  HKEY parent = nullptr;
  if (!Check(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Brindle Writer", &parent), "create")) {
    return 1;
  }
  for (DWORD i = 0; i < 1000000; ++i) {
    std::string name = "K" + std::to_string(i);
    HKEY key = nullptr;
    if (!Check(RegCreateKeyA(parent, name.c_str(), &key), "create key")) return 1;
    LONG rc = SetDword(key, "N", i);
    // Closed before rc is examined, so the early return leaks no handle.
    RegCloseKey(key);
    if (!Check(rc, "set value")) return 1;
    std::printf("%u\n", i);
    // Output to a pipe is buffered in blocks. Without the flush, finished writes would go
    // unreported, and their lines would be lost when the process is killed.
    std::fflush(stdout);
  }
  return 0;
}

int Recreate(const char* path) {
  // The key has to exist already, as a failed delete ends the job before anything is made.
  if (!Check(RegDeleteKeyA(HKEY_CURRENT_USER, path), "delete")) return 1;
  HKEY key = nullptr;
  if (!Check(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), "create")) return 1;
  LONG rc = SetDword(key, "Made", 2);
  RegCloseKey(key);
  return Check(rc, "set") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const brindle::Status opened = brindle::hive::Open(); !opened.ok()) {
    std::fprintf(stderr, "%s\n", opened.message().c_str());
    return 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "share") == 0) {
    return Share(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc == 2 && std::strcmp(argv[1], "writer") == 0) return Writer();
  if (argc == 3 && std::strcmp(argv[1], "recreate") == 0) return Recreate(argv[2]);
  std::fprintf(stderr, "usage: hive_worker share <index> <rounds> | writer | recreate <path>\n");
  return 2;
}
