// Reading the entry at an index of a key's values or subkeys, as RegEnumValue and
// RegEnumKey number them: values in creation order, subkeys in the order of their folded
// names.
//
// A caller that walks the indexes upwards (0, 1, 2, ..., repeating one after
// ERROR_MORE_DATA) is answered from the rows that the handle's cursor read ahead, and
// each further batch is one indexed search from the cursor's last row. The cursor is
// only trusted while the hive is unchanged (HiveStamp, checked on every call); after any
// change, by this process or another, the index is counted from the start again, so
// every answer is the one a count from the start at the time of the call would give.
#pragma once

#include <cstdint>
#include <string>

#include "platform/winreg/call.h"

namespace brindle::winreg {

// ERROR_SUCCESS with *row pointing at the entry (valid until the next registry call),
// ERROR_NO_MORE_ITEMS past the last value, ERROR_KEY_DELETED when the key is gone, or the
// hive's error. call.status must be ERROR_SUCCESS.
LONG ValueAt(Call& call, DWORD index, const ValueRow** row);

// The same for the subkeys.
LONG SubkeyAt(Call& call, DWORD index, const SubkeyRow** row);

}  // namespace brindle::winreg
