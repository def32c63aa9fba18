// Walking a registry key tree beside a second one, for the key move: the registry's tree
// walk (platform/winreg/key_tree.h), with each key's partner of the same path in the
// second tree opened or created along.
#pragma once

#include <functional>

#include "platform/winreg/key_tree.h"
#include "platform/winreg/winreg.h"

namespace trilvwa {

// A key handle closed at the end of its scope.
using Key = brindle::winreg::ScopedKey;

// Opens parent\name as RegOpenKey does (all access), always as a handle of its own: for
// a null or empty name RegOpenKey and RegCreateKey of Windows hand back parent itself,
// which closing would take from the caller.
LONG OpenOwnKey(HKEY parent, const char* name, HKEY* out);

// What the walk does with the key of the same path under the second tree.
enum class Partner {
  kNone,      // there is no second tree; visit gets null for it
  kExisting,  // opened where it exists; a key without one is skipped with its subtree
  kCreated,   // created where it is missing
};

// Returned by a visit to end the walk at once; the walk then returns it too.
constexpr LONG kWalkStopped = -1;

// Visits parent\name and every key below it in pre-order (a key before its subkeys,
// subkeys in the registry's order), each opened for reading, with its partner (opened
// with every right): the key of the same path below partnerParent\partnerName. visit
// returns ERROR_SUCCESS to go on; any other code ends the walk and is returned. The
// source tree must not change during the walk (the visits may change the partner tree).
// Errors of the registry calls are returned as they come.
LONG WalkTree(HKEY parent, const char* name, HKEY partnerParent, const char* partnerName,
              Partner partner, const std::function<LONG(HKEY key, HKEY partner)>& visit);

}  // namespace trilvwa
