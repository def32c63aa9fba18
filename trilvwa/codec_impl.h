// The drawing record codec's two routines on every path: the library's exports run the
// best path that this build has and this processor runs; the tests, the fuzz target and
// the benchmark run every such path beside the portable one, which every build keeps.
#pragma once

#include <cstdint>

#include "trilvwa/codec_decode.h"
#include "trilvwa/codec_encode.h"
#include "trilvwa/codec_paths.h"
#include "trilvwa/trilvwa.h"

namespace brindle::trilvwa::codec_detail {

// One path's two routines, as the exports take their arguments (less the reserved ones).
struct Routines {
  std::int32_t (*encode)(const BITMAPINFOHEADER*, const std::uint8_t*, const char*,
                         std::uint8_t*, std::int32_t*, std::int32_t*, std::int32_t*);
  std::int32_t (*decode)(const std::uint8_t*, std::int32_t, const std::uint8_t*, BITMAPINFO*,
                         std::uint8_t*, std::int32_t*);
};

// Only for a path that PathRuns (see Path).
inline Routines RoutinesFor(Path path) {
  switch (path) {
    case Path::kSse2: return {&BmpToTp<Path::kSse2>, &TpToBmp<Path::kSse2>};
    case Path::kSsse3: return {&BmpToTp<Path::kSsse3>, &TpToBmp<Path::kSsse3>};
    case Path::kAvx2: return {&BmpToTp<Path::kAvx2>, &TpToBmp<Path::kAvx2>};
    case Path::kPortable: break;
  }
  return {&BmpToTp<Path::kPortable>, &TpToBmp<Path::kPortable>};
}

}  // namespace brindle::trilvwa::codec_detail
