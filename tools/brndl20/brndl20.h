// The stand-in conduit library's one export, for the sync simulator. The library does the
// conduit's part of a sync for one entry: it tells the program the entry names that the
// sync starts, exchanges the entry's data file with the handheld, and tells it that the
// sync has finished. It links nothing but the system's libraries; whatever needs the
// bus, the registry or TrilVwA.dll the host lends it through BrndlHost.
//
// Plain C types only, so that any host can call it. Every text is UTF-8 and
// zero-terminated; paths are the platform's.
#pragma once

#if defined(_WIN32)
#define BRNDL20_API extern "C" __declspec(dllexport)
#else
#define BRNDL20_API extern "C" __attribute__((visibility("default")))
#endif

extern "C" {

#define BRNDL_HOST_VERSION 1

// Results of BrndlHost::SendExecute.
#define BRNDL_SENT 0         // the receiver replied: it has handled the command
#define BRNDL_NOT_RUNNING 1  // nothing serves that service and topic
#define BRNDL_FAILED 2       // anything else (no bus, no reply in time)

// BrndlEntry::nFlags.
#define BRNDL_DRY_RUN 0x1  // say what would be done; send, run and write nothing
#define BRNDL_EXEC 0x2     // run the Execute-mode command lines (otherwise only print them)

// What the host lends the library. Every function gets pContext back.
struct BrndlHost {
  int nVersion;  // BRNDL_HOST_VERSION
  void* pContext;
  // Sends one execute command and waits for the reply; on failure writes one line
  // (at most nErrorSize bytes with the terminator) to szError.
  int (*SendExecute)(void* pContext, const char* szService, const char* szTopic,
                     const char* szCommand, char* szError, int nErrorSize);
  // TrilVwA's MakeBackupFiles: 0 when nothing was done (no file, or the rename failed).
  int (*MakeBackupFiles)(void* pContext, const char* szFile, int nLimit);
  // Prints one step of the sync: the entry, what was done, what came of it.
  void (*PrintStep)(void* pContext, const char* szEntry, const char* szAction,
                    const char* szResult);
};

// One conduit entry, as the host read it from the registry.
struct BrndlEntry {
  const char* szEntry;         // how steps name the entry ("Application1 LumoView")
  const char* szPcFile;        // the PC data file (it may not exist yet)
  const char* szHandheldFile;  // the handheld's copy, or null: nothing to exchange with
  int nDirection;  // 0, 1: the newer file wins; 2: handheld over PC; 3: PC over handheld
  int nBackups;    // MakeBackupFiles' limit for the PC file
  const char* szNotifyService;  // DDE mode: service and topic to notify; null in Execute mode
  const char* szNotifyTopic;
  const char* szExecStart;  // Execute mode: command lines at start and end; null in DDE mode
  const char* szExecEnd;
  int nFlags;  // BRNDL_DRY_RUN, BRNDL_EXEC
};

// Syncs one entry: "sync start" (or the start command), the data exchange, "sync
// finished" (or the end command), each step reported through PrintStep. Returns 0 when
// the entry synced, 1 when a step failed, 2 for a host or entry it cannot use. A
// receiver that is not running is reported and the sync goes on.
BRNDL20_API int BrndlSyncEntry(const BrndlHost* pHost, const BrndlEntry* pEntry);

}  // extern "C"
