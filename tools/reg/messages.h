// The fixed texts of the reg command line.
#pragma once

#include <string_view>

namespace brindle::reg::text {

inline constexpr std::string_view kSuccess = "The operation completed successfully.";
inline constexpr std::string_view kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";
inline constexpr std::string_view kCanceled = "The operation was canceled by the user.";
inline constexpr std::string_view kOnlyCurrentUser =
    "ERROR: Only keys under HKEY_CURRENT_USER (HKCU) are supported.";
inline constexpr std::string_view kInvalidKey = "ERROR: Invalid key name.";
inline constexpr std::string_view kRootNotDeletable =
    "ERROR: HKEY_CURRENT_USER itself cannot be deleted.";
inline constexpr std::string_view kDefaultName = "(Default)";
// The data shown for a default value that was never set.
inline constexpr std::string_view kValueNotSet = "(value not set)";
inline constexpr std::string_view kUsage =
    "Usage:\n"
    "  reg query KEY [/v NAME | /ve] [/s]\n"
    "  reg add KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]\n"
    "  reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  reg import FILE\n"
    "  reg export KEY FILE [/y]\n"
    "  reg /? | --help | --version\n"
    "KEY is HKCU\\path or HKEY_CURRENT_USER\\path. Options ignore case and may start with '-'.\n";

}  // namespace brindle::reg::text
