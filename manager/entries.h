// Conduit entries as the manager reads them from the registry: key paths, the list of
// entries that the window shows (also printed by `tamsel --list`), and the conversions
// between stored values and the editor's texts. No window here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/registry.h"

namespace brindle::manager {

// Path of a key directly under the Pilot Desktop root, relative to HKEY_CURRENT_USER.
std::string EntryPath(std::string_view keyName);

// "Application7", "Component3".
std::string NumberedKey(std::string_view prefix, int number);

// What one list build learns from the registry. Reads only.
struct ConduitListing {
  std::vector<std::string> lines;  // "Application3 - Name", in list order
  std::vector<std::string> keys;   // key name of each line, same order
  std::int16_t nextAppNumber = 0;  // one more than the highest listed Application number
  bool brindleInUse = false;       // an Application0..20 names brndl20.dll (any case)
  bool oldManagerFound = false;    // a listed entry is named "Conduit Manager"
  bool hotSyncV1 = false;          // HotSync Manager's BackupConduit is "bakcond.dll"
};

// True when text begins with prefix, letter case included: how list lines are told apart.
bool StartsWith(std::string_view text, std::string_view prefix);

// The key name of a list line: its text up to the first space.
std::string LineKeyName(const std::string& line);

// n of a line that names Application<n>, or -1 for any other line (and for none).
int ApplicationNumber(const std::string& line);

// Application0..20 that have a Name, then Component0..10 up to the first one without a
// non-empty Conduit. Every failed read counts as an absent value.
ConduitListing ReadConduitListing();

// A stored value as the editor shows it: a text as it is, a number in decimal, nothing
// as the empty text.
std::string ValueText(const RegValue& value);

// A stored value as a number: a number as it is, a text that reads as a number (as
// SetValueEx reads it) as that number. False for nothing and for other texts.
bool ValueNumber(const RegValue& value, std::int32_t* out);

// True when text, compared without regard to case, is "brndl20.dll" as a whole: the rule
// IsBrindleConduit applies to a stored Conduit value.
bool NamesBrindleConduit(std::string_view text);

// The Creator Key field for a stored Creator: a number unpacks into its four bytes, most
// significant first, as code-page characters (zero bytes show nothing, so 0 is the empty
// field); a text shows its first four characters.
std::string CreatorText(const RegValue& value);

// The Creator number for the Creator Key field: empty -> 0; otherwise the code-page
// codes c1..c4 of the first four characters as c1<<24 | c2<<16 | c3<<8 | c4, unsigned,
// later characters ignored. False when there are fewer than four characters or one of
// the four has no byte in the code page.
bool PackCreator(const std::string& text, std::int32_t* out);

// True when text is a whole number that fits in 32 bits: optional blanks around an
// optional sign and decimal digits.
bool WholeNumber(const std::string& text, std::int32_t* out);

}  // namespace brindle::manager
