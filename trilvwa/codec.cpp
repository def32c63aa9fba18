// The library's two codec routines, on the best path that this processor runs; the work
// is in codec_impl.h.
#include <cstdint>

#include "trilvwa/codec_impl.h"
#include "trilvwa/trilvwa.h"

namespace codec = brindle::trilvwa::codec_detail;

// Each export drops its reserved pointer and forwards the rest to a routine table picked on its
// first call. With pOut null the encoder only returns the record's size and leaves the three
// lengths unset, so callers can measure, allocate and call again.
TRILVWA_API std::int32_t TRILVWA_CALL TvBmpToTpEx(const brindle::trilvwa::BITMAPINFOHEADER* pInfo,
                                                  const std::uint8_t* pBits,
                                                  const void* /*pReserved*/,
                                                  const char* pszName, std::uint8_t* pOut,
                                                  std::int32_t* pnPictureLen,
                                                  std::int32_t* pnExtraLen,
                                                  std::int32_t* pnNameLen) {
  // Initialised once even if threads race here; later calls reuse the chosen path.
  static const codec::Routines routines = codec::RoutinesFor(codec::BestPath());
  return routines.encode(pInfo, pBits, pszName, pOut, pnPictureLen, pnExtraLen, pnNameLen);
}

// With pBits null this fills pInfo, returns 0 and leaves *pnRows unset, yet still reads pExtra[0].
// *pnRows omits extra bands: 2 picture bands plus 1 extra give 16, though biHeight is -24.
TRILVWA_API std::int32_t TRILVWA_CALL TvTpToBmpEx(const std::uint8_t* pRecord,
                                                  std::int32_t nPictureLen,
                                                  const std::uint8_t* pExtra,
                                                  const void* /*pReserved*/,
                                                  brindle::trilvwa::BITMAPINFO* pInfo,
                                                  std::uint8_t* pBits, std::int32_t* pnRows) {
  static const codec::Routines routines = codec::RoutinesFor(codec::BestPath());
  return routines.decode(pRecord, nPictureLen, pExtra, pInfo, pBits, pnRows);
}
