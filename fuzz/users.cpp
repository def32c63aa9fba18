#include "cashview/users.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindle::cashview;
  const UsersReadResult read =
      ReadUsers(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size == 0) {
    if (read.status.ok() || !read.users.empty()) std::abort();
    return 0;
  }
  if (read.users.size() > data[0]) std::abort();
  if (read.status.ok() != (read.users.size() == data[0])) std::abort();
  // What was read, written again the same way, reads back the same.
  std::string again(1, static_cast<char>(read.users.size()));
  std::size_t at = 1;
  for (const PilotUser& user : read.users) {
    again.append(reinterpret_cast<const char*>(data) + at, 16);
    at += 16 + 2 + user.name.size() + user.directory.size();
    again += static_cast<char>(user.name.size());
    again += user.name;
    again += static_cast<char>(user.directory.size());
    again += user.directory;
  }
  const UsersReadResult second = ReadUsers(again);
  if (!second.status.ok() || second.users.size() != read.users.size()) std::abort();
  for (std::size_t i = 0; i < read.users.size(); ++i) {
    if (second.users[i].name != read.users[i].name ||
        second.users[i].directory != read.users[i].directory) {
      std::abort();
    }
  }
  return 0;
}
