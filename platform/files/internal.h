// Helpers shared by the file operations; not part of the interface.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

namespace brindle::files::detail {

// Case-insensitive comparison of UTF-8 file names, the way the Windows file system
// compares them for the characters the code pages hold: ASCII, Latin-1 and the few
// Latin Extended-A letters of Windows-1252.

// The name as a sequence of case-folded code points. A byte that does not start a
// valid UTF-8 sequence stands for itself, so every name folds to something.
std::vector<char32_t> FoldedCodePoints(std::string_view utf8);

bool EqualNoCase(std::string_view a, std::string_view b);

// The entries of path's folder whose names pass keep(last component of path, name), in
// the order the system lists them; none when the folder cannot be read. Each platform
// lists a folder its own way.
std::vector<std::string> FindInFolder(
    const std::string& path,
    const std::function<bool(const std::string&, const std::string&)>& keep);

// How ReplaceFile asks whether the process may write a file: access(2), unless a test
// puts in another to play a user without the right.
extern int (*accessCheck)(const char* path, int mode);

#ifdef _WIN32
// How the file sinks write their bytes: WriteFile, unless a test puts in a failing device
// (testing/failing_device.h) to play a full disk. Takes and returns what WriteFile does
// (file is a HANDLE), with the thread's last error set on failure.
extern int (*writeCall)(void* file, const void* data, unsigned long size,
                        unsigned long* written);
#else
// How the file sinks write their bytes: write(2), unless a test puts in a failing device
// (testing/failing_device.h) to play a full disk. Returns what write(2) returns, with
// errno set on failure.
extern long (*writeCall)(int fd, const void* data, std::size_t size);
#endif

}  // namespace brindle::files::detail
