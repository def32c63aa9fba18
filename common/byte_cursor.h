// A read position over bytes that are already in memory. Every getter checks that the
// bytes it needs are there: on a short read it returns false and leaves both the
// position and its output untouched, so a reader can stop and report where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brindle {

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Size() const { return bytes_.size(); }
  std::size_t Offset() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  // Moves to an absolute offset; false (and no move) when it lies past the end. The
  // end itself is a valid position with nothing left to read.
  bool Seek(std::size_t offset) {
    if (offset > bytes_.size()) return false;
    pos_ = offset;
    return true;
  }

  bool U8(std::uint8_t* out) {
    if (Remaining() < 1) return false;
    *out = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
  }

  // Big-endian: the most significant byte comes first in the file.
  bool U16(std::uint16_t* out) {
    if (Remaining() < 2) return false;
    *out = static_cast<std::uint16_t>((Byte(0) << 8) | Byte(1));
    pos_ += 2;
    return true;
  }

  bool U32(std::uint32_t* out) {
    if (Remaining() < 4) return false;
    *out = (std::uint32_t{Byte(0)} << 24) | (std::uint32_t{Byte(1)} << 16) |
           (std::uint32_t{Byte(2)} << 8) | std::uint32_t{Byte(3)};
    pos_ += 4;
    return true;
  }

  // The next size bytes as a view into the underlying buffer (valid as long as it is).
  bool Bytes(std::size_t size, std::string_view* out) {
    if (Remaining() < size) return false;
    *out = bytes_.substr(pos_, size);
    pos_ += size;
    return true;
  }

 private:
  std::uint8_t Byte(std::size_t i) const {
    return static_cast<std::uint8_t>(bytes_[pos_ + i]);
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace brindle
