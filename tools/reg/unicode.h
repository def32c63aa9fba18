// UTF-8 <-> UTF-16LE for version-5 .reg files. Strict both ways: an unpaired
// surrogate, an odd byte count or a malformed UTF-8 sequence is a failure, never
// replaced, so that nothing changes silently on the way through a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::regfile {

// On failure returns false; *consumed (when given) is how many input bytes converted
// cleanly before the fault, so a caller can point at the line.
bool Utf16LeToUtf8(std::string_view utf16, std::string* utf8, std::size_t* consumed = nullptr);
bool Utf8ToUtf16Le(std::string_view utf8, std::string* utf16);
// As Utf8ToUtf16Le, appending to *utf16; on failure *utf16 holds what came before the
// fault.
bool AppendUtf8AsUtf16Le(std::string_view utf8, std::string* utf16);

}  // namespace brindle::regfile
