// On Windows the registry is the system's own: there is no hive file to find or check.
#include "platform/winreg/hive.h"

namespace brindle::hive {

std::string Path() { return {}; }

std::string Open() { return {}; }

bool InTransaction(const std::function<bool()>& fn, std::string* /*error*/) { return fn(); }

bool InReadTransaction(const std::function<bool()>& fn, std::string* /*error*/) { return fn(); }

bool InOneTransaction(const std::function<bool()>& fn, std::string* /*error*/) { return fn(); }

void SetWriteCheckForTesting(WriteCheck /*check*/) {}

void Reset() {}

}  // namespace brindle::hive
