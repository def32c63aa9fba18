// Test fixture: a library that the loader refuses, because its entry point says that it
// cannot start (a PE library cannot be linked with a routine that no library provides).
extern "C" int __stdcall DllMain(void* /*instance*/, unsigned long /*reason*/,
                                 void* /*reserved*/) {
  return 0;
}
