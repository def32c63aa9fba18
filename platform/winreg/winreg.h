// The ANSI registry calls the programs use, with their Win32 names, argument order and
// error codes. On Windows they are the system's own; elsewhere they run over the
// user's SQLite hive (hive.h says which file that is).
//
// Only HKEY_CURRENT_USER is a root; any other predefined key gives ERROR_INVALID_HANDLE.
// Names and REG_SZ data are the code page's bytes, exactly as the caller passes them.
//
// How the hive behaves where the system leaves room:
// - Key and value names compare without regard to case, letters of the code page above
//   0x7F included: each letter folds to its capital when the code page holds one
//   ("Caf\xE9" and "CAF\xC9" name one key in Windows-1252). A hive keeps the code
//   page it was made with and refuses a process whose code page differs.
//   A name keeps the spelling it was created with; writing a value under another
//   spelling replaces its data and type but keeps its name and place.
// - Subkey paths use '\', several levels at once; one trailing '\' is allowed, an
//   empty component elsewhere gives ERROR_BAD_PATHNAME. A null or empty subkey opens
//   (or creates) the key itself again, always as a new handle. A component longer than
//   255 bytes cannot be created (ERROR_INVALID_PARAMETER).
// - Data of every type is stored and returned as the bytes passed, REG_SZ with or
//   without its terminator. REG_DWORD is the four bytes of the number, little-endian.
// - Access: reading values and RegQueryInfoKey/RegEnumValue need KEY_QUERY_VALUE,
//   RegEnumKey KEY_ENUMERATE_SUB_KEYS, setting and deleting values KEY_SET_VALUE,
//   creating a subkey and deleting one KEY_CREATE_SUB_KEY on the handle passed;
//   otherwise ERROR_ACCESS_DENIED. Opening needs nothing. RegOpenKey and RegCreateKey
//   ask for KEY_ALL_ACCESS.
// - RegDeleteKey refuses a key that has subkeys (ERROR_ACCESS_DENIED); an empty subkey
//   deletes the handle's own key; HKEY_CURRENT_USER itself cannot be deleted.
// - Every call on a handle whose key has been deleted since, through any handle or by
//   any process, gives ERROR_KEY_DELETED; RegCloseKey still closes it. A closed,
//   null or made-up handle gives ERROR_INVALID_HANDLE.
// - RegEnumKey goes through the subkeys in the order of their names in capitals, as
//   Unicode orders them (a name is decoded in the code page to compare and sort it);
//   RegEnumValue through the values in the order they were created; past the end
//   ERROR_NO_MORE_ITEMS. Keys have no class, security descriptor or write time: they
//   are reported empty and zero.
// - Volatile keys are stored like others. Every call is one transaction of the hive;
//   when the hive cannot be opened, calls give ERROR_REGISTRY_IO_FAILED, and a write
//   that finds the disk full ERROR_DISK_FULL.
#pragma once

#ifdef _WIN32
// The system's registry calls and the types they take, without the rest of <windows.h>
// (its GDI and window declarations stay with the Win32 parts that need them).
#include <windef.h>
#include <winbase.h>
#include <winreg.h>
// The kit's file functions share these names (platform/files/files.h).
#undef MoveFile
#undef DeleteFile
#undef CopyFile
#undef ReplaceFile
#undef SetCurrentDirectory
#else

#include <cstdint>

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using BOOL = int;
using REGSAM = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using CONST_BYTE_PTR = const BYTE*;

struct BrindleRegKey;
using HKEY = BrindleRegKey*;
using PHKEY = HKEY*;

// Opaque; the hive ignores security attributes and last-write times.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

// Predefined roots, as the system numbers them.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The registry library exports these calls and the hive's functions, nothing else.
#pragma GCC visibility push(default)

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                     DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LONG RegCloseKey(HKEY hKey);
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                      LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

#pragma GCC visibility pop

// The unsuffixed names, as the system's headers map them in an ANSI build.
#define RegOpenKeyEx RegOpenKeyExA
#define RegCreateKeyEx RegCreateKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
#define RegDeleteKey RegDeleteKeyA
#define RegOpenKey RegOpenKeyA
#define RegCreateKey RegCreateKeyA
#define RegQueryInfoKey RegQueryInfoKeyA
#define RegEnumKey RegEnumKeyA
#define RegEnumValue RegEnumValueA

#endif  // _WIN32
