// On Windows the registry is the system's own: there is no hive file to find or check.
#include "platform/winreg/hive.h"

namespace brindle::hive {

std::string Path() { return {}; }

Status Open() { return {}; }

Status InTransaction(const std::function<Status()>& fn) { return fn(); }

Status InReadTransaction(const std::function<Status()>& fn) { return fn(); }

Status InOneTransaction(const std::function<Status()>& fn) { return fn(); }

void SetWriteCheckForTesting(WriteCheck /*check*/) {}

void Reset() {}

}  // namespace brindle::hive
