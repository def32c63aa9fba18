// The codec's sets of band functions ("paths") and which of them this build has and
// this processor runs.
#pragma once

#include <vector>

#include "trilvwa/codec_avx2.h"

// TRILVWA_LINE_ALIGNED starts a function on a cache line: the speed of the band loops
// otherwise swings by a tenth as unrelated code moves them.
#if defined(__GNUC__)
#define TRILVWA_ALWAYS_INLINE __attribute__((always_inline)) inline
#define TRILVWA_LINE_ALIGNED __attribute__((aligned(64)))
#else
#define TRILVWA_ALWAYS_INLINE inline
#define TRILVWA_LINE_ALIGNED
#endif

namespace brindle::trilvwa::codec_detail {

// The sets of band functions, slowest first. The routines of a path that the build
// lacks run a slower path's band functions in its place; a path that the processor
// lacks must not be run at all (its instructions would stop the program), so callers
// pick among RunnablePaths.
enum class Path { kPortable, kSse2, kSsse3, kAvx2 };

inline const char* PathName(Path path) {
  switch (path) {
    case Path::kPortable: return "portable";
    case Path::kSse2: return "sse2";
    case Path::kSsse3: return "ssse3";
    case Path::kAvx2: return "avx2";
  }
  return "?";
}

// Whether this build has the path and this processor can run it.
inline bool PathRuns(Path path) {
#ifdef TRILVWA_CODEC_RUNTIME
  // Idempotent; makes the answer right even before the run-time library's own start-up
  // code has asked the processor (a caller's static constructor).
  __builtin_cpu_init();
#endif
  switch (path) {
    case Path::kPortable: return true;
#ifdef TRILVWA_CODEC_SSE2
    case Path::kSse2: return true;
#endif
#ifdef TRILVWA_CODEC_RUNTIME
    case Path::kSsse3:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case Path::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
    default: return false;
  }
}

// The paths that PathRuns, slowest first: the portable one always.
inline std::vector<Path> RunnablePaths() {
  std::vector<Path> paths;
  for (Path path : {Path::kPortable, Path::kSse2, Path::kSsse3, Path::kAvx2}) {
    if (PathRuns(path)) paths.push_back(path);
  }
  return paths;
}

// The fastest runnable path, asked of the processor once.
inline Path BestPath() {
  static const Path best = RunnablePaths().back();
  return best;
}

}  // namespace brindle::trilvwa::codec_detail
