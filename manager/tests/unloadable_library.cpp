// Test fixture: a library that the loader refuses, because a routine it needs is found
// in no library.
extern "C" int brindle_fixture_missing_routine();

extern "C" __attribute__((visibility("default"))) int BrndlSyncEntry(const char*) {
  return brindle_fixture_missing_routine();
}
