// Single registry values as the programs read and write them: a tagged value that holds
// nothing (an absent value), a text or a 32-bit integer. Texts are UTF-8 here and the
// code page's bytes in the registry; they are converted at every call.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/winreg/winreg.h"

namespace brindle {

using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

inline bool IsNothing(const RegValue& v) { return std::holds_alternative<std::monostate>(v); }

// Reads one value of an open key. 0 on success with vValue set (REG_SZ: the text
// without its last byte, which is taken for the terminator; REG_DWORD: the number);
// otherwise the registry's error code (2: no such value) or -1 for another type, and
// vValue is left as it was (except a failed second read of a text: vValue is nothing).
std::int32_t QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue);

// Stores one value in a key opened with set-value access. lType 1 (REG_SZ): the text,
// or a number's decimal text (nothing: the empty text), with its terminating zero; a
// character the code page cannot hold is stored as '?'. lType 4 (REG_DWORD): the
// number, or a text read as a number by TextToInt32 (nothing: 0); a text that is not a
// number or does not fit in 32 bits stores nothing and gives ERROR_INVALID_PARAMETER
// (87). Another lType stores nothing and gives 0. Otherwise the registry's status.
std::int32_t SetValueEx(HKEY hKey, const std::string& sValueName, std::int32_t lType,
                        const RegValue& vValue);

// Opens HKEY_CURRENT_USER\sKeyName, reads sValueName and closes the key again. Nothing
// when the key or the value is missing, has another type or cannot be read.
RegValue ReadKeyValue(const std::string& sKeyName, const std::string& sValueName);
// The same below an open key: lhParent\sKeyName; nothing too when lhParent is null.
RegValue ReadKeyValue(HKEY lhParent, const std::string& sKeyName,
                      const std::string& sValueName);

// True when the Conduit value of the key sKeyName directly under the Pilot Desktop
// root, in lower case, is "brndl20.dll" as a whole.
bool IsBrindleConduit(const std::string& sKeyName);

// A text read as a number as SetValueEx does: optional blanks and sign, digits,
// optional fraction; rounds half to even; false when it is not a number or does not
// fit in 32 bits.
bool TextToInt32(const std::string& text, std::int32_t* out);

}  // namespace brindle
