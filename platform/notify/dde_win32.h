// Pieces that the DDE server and client share; not part of the interface. Includes
// <windows.h>, so only the Win32 parts of platform/notify include it.
#pragma once

#include "platform/notify/notify.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <ddeml.h>

#include <string>

namespace brindle::notify::detail {

// DDE names are atoms: 1 to 255 characters, compared without regard to case.
inline constexpr std::size_t kMaxDdeName = 255;

// Empty when service and topic can be DDE names, otherwise why not.
std::string CheckNames(const std::string& service, const std::string& topic);

// DDEML's error code (DdeGetLastError) as words.
std::string DdeReason(UINT code);

// Whether some server answers (service, topic) now, through a conversation of a
// client instance of its own; *pid is then the process of the one that answered (0 when
// unknown). False with *error set when DDEML itself failed, with *error empty when no
// server answered.
bool FindServer(const std::string& service, const std::string& topic, DWORD* pid,
                std::string* error);

}  // namespace brindle::notify::detail
