#include "cashview/users.h"

#include <cstdint>

#include "common/byte_cursor.h"

namespace brindle::cashview {
namespace {

bool ReadCounted(ByteCursor& cursor, std::string* out) {
  std::uint8_t length = 0;
  std::string_view text;
  if (!cursor.U8(&length) || !cursor.Bytes(length, &text)) return false;
  out->assign(text);
  return true;
}

}  // namespace

UsersReadResult ReadUsers(std::string_view bytes) {
  UsersReadResult result;
  ByteCursor cursor(bytes);
  std::uint8_t count = 0;
  if (!cursor.U8(&count)) {
    result.status = Status::Error("the file is empty");
    return result;
  }
  for (int i = 0; i < count; ++i) {
    std::string_view skipped;
    PilotUser user;
    if (!cursor.Bytes(16, &skipped) || !ReadCounted(cursor, &user.name) ||
        !ReadCounted(cursor, &user.directory)) {
      result.status = Status::Error("user " + std::to_string(i + 1) + " is cut short");
      break;
    }
    result.users.push_back(std::move(user));
  }
  return result;
}

}  // namespace brindle::cashview
