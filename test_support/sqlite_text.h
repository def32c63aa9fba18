// One look at a hive file through a connection of the test's own, beside the registry
// calls: as foreign to the registry library as another process.
#pragma once

#include <string>

namespace brindle::test_support {

enum class SqlAccess { kReadWrite, kReadOnly };

// The first column of the first row that sql yields on the database at path (an existing
// file; none is created). Otherwise SQLite's message, or "(cannot open)" when the file
// cannot be opened. kReadOnly opens without the right to write, so a busy writer's file
// is looked at as a reader would.
std::string SqlText(const std::string& path, const char* sql,
                    SqlAccess access = SqlAccess::kReadWrite);

}  // namespace brindle::test_support
