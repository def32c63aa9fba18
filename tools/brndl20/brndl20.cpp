#include "tools/brndl20/brndl20.h"

BRNDL20_API int BrndlSyncEntry(const char* szEntryKey) {
  return szEntryKey != nullptr ? 0 : 1;
}
