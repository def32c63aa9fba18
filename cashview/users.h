// The Pilot Desktop's user list, users.dat: a count byte, then per user 16 bytes that the
// viewer skips, the name and the user's directory name, each behind its length byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace brindle::cashview {

struct PilotUser {
  std::string name;       // code-page bytes
  std::string directory;  // code-page bytes, relative to the Pilot Desktop directory
};

// What a read produced: the users read whole, in file order, also when the file ends
// inside an entry; the status says so then ("user 2 is cut short").
struct UsersReadResult {
  std::vector<PilotUser> users;
  Status status;
};

// Reads users.dat from its bytes; nothing after the last counted entry is read. An empty
// file has no users and fails.
UsersReadResult ReadUsers(std::string_view bytes);

}  // namespace brindle::cashview
