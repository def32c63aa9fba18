// The stand-in conduit library's one export, for the sync simulator.
#pragma once

#if defined(_WIN32)
#define BRNDL20_API extern "C" __declspec(dllexport)
#else
#define BRNDL20_API extern "C" __attribute__((visibility("default")))
#endif

// Runs the conduit's part of a sync for one entry. Returns 0 when the entry synced.
BRNDL20_API int BrndlSyncEntry(const char* szEntryKey);
