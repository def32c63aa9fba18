// Contract: keys, handles and access.
#pragma once

#include "platform/winreg/tests/registry_contract.h"

namespace brindle::winreg::testing {

TYPED_TEST_P(RegistryContract, CreateAndOpenSeveralLevels) {
  Key created;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(this->root(), "One\\Two\\Three", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, 0x3F, nullptr, created.out(),
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetText(created.get(), "Here", "3"), ERROR_SUCCESS);

  Key again;
  ASSERT_EQ(RegCreateKeyExA(this->root(), "one\\TWO\\three\\", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, 0x3F, nullptr, again.out(),
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Read(again.get(), "Here").status, ERROR_SUCCESS);

  Key middle;
  ASSERT_EQ(RegOpenKeyExA(this->root(), "One\\Two", 0, 0x3F, middle.out()), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(middle.get()), std::vector<std::string>{"Three"});

  // An empty or null subkey opens the same key again, as a handle of its own.
  for (const char* same : {"", static_cast<const char*>(nullptr)}) {
    Key reopened;
    ASSERT_EQ(RegOpenKeyExA(created.get(), same, 0, 0x3F, reopened.out()), ERROR_SUCCESS);
    EXPECT_NE(reopened.get(), created.get());
    EXPECT_EQ(Read(reopened.get(), "Here").status, ERROR_SUCCESS);
  }

  Key missing;
  EXPECT_EQ(RegOpenKeyExA(this->root(), "One\\Nowhere", 0, 0x3F, missing.out()),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.get(), nullptr);
  EXPECT_EQ(RegOpenKeyExA(this->root(), "One\\\\Two", 0, 0x3F, missing.out()),
            ERROR_BAD_PATHNAME);
}

TYPED_TEST_P(RegistryContract, KeyNamesIgnoreCaseAndKeepTheirCase) {
  Key first(this->Create("MixedCase"));
  Key second;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(this->root(), "MIXEDCASE", 0, nullptr, 0, 0x3F, nullptr,
                            second.out(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(SubkeyNames(this->root()), std::vector<std::string>{"MixedCase"});
}

// Names are ANSI text in Windows-1252: its letters above 0x7F fold as well.
TYPED_TEST_P(RegistryContract, EightBitLettersIgnoreCase) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"Caf\xE9", "CAF\xC9", true},               // e acute
      {"\xE0\xF8\xFE", "\xC0\xD8\xDE", true},     // a grave, o stroke, thorn
      {"\x9A\x9C\x9E", "\x8A\x8C\x8E", true},     // s caron, oe, z caron
      {"\xFF", "\x9F", true},                     // y diaeresis
      {"Caf\xE9", "Cafe", false},                 // an accent is not case
      {"\xDF", "SS", false},                       // sharp s has no one-letter capital
      {"\xD7", "\xF7", false},                     // multiplication and division signs
      {"\xB5", "M", false},                        // micro sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    Key first(this->Create(c.first));
    Key second;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(this->root(), c.second, 0, nullptr, 0, 0x3F, nullptr,
                              second.out(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, c.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY);
    EXPECT_EQ(SubkeyNames(this->root()).size(), c.same ? 1u : 2u);

    ASSERT_EQ(SetText(first.get(), c.first, "first"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(first.get(), c.second, "second"), ERROR_SUCCESS);
    std::vector<EnumeratedValue> values = Values(first.get());
    ASSERT_EQ(values.size(), c.same ? 1u : 2u);
    EXPECT_EQ(values[0].name, c.first) << "the first spelling stays";
    EXPECT_EQ(Read(first.get(), c.first).bytes, c.same ? std::string("second", 7)
                                                       : std::string("first", 6));
    if (c.same) {
      EXPECT_EQ(RegDeleteValueA(first.get(), c.second), ERROR_SUCCESS);
    }

    RegCloseKey(first.release());
    RegCloseKey(second.release());
    if (!c.same) {
      EXPECT_EQ(RegDeleteKeyA(this->root(), c.second), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegDeleteKeyA(this->root(), c.second), c.same ? ERROR_SUCCESS
                                                            : ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubkeyNames(this->root()).size(), c.same ? 0u : 1u);
    if (!c.same) {
      EXPECT_EQ(RegDeleteKeyA(this->root(), c.first), ERROR_SUCCESS);
    }
  }
}

TYPED_TEST_P(RegistryContract, SubkeysEnumerateInCaseInsensitiveOrder) {
  for (const char* name : {"beta", "Alpha", "gamma", "_under", "Zulu", "delta", "ALPHA2"}) {
    Key key(this->Create(name));
  }
  // '_' sorts after the letters, as it does against their upper case.
  EXPECT_EQ(SubkeyNames(this->root()),
            (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "delta", "gamma", "Zulu",
                                      "_under"}));
  char name[16];
  EXPECT_EQ(RegEnumKeyA(this->root(), 7, name, sizeof name), ERROR_NO_MORE_ITEMS);

  // Letters beyond ASCII sort by their capital, as characters: e acute with E acute
  // whatever its case, and both before OE (U+0152, byte 0x8C) and after '_'.
  Key sub(this->Create("Eight"));
  for (const char* eight : {"\x8Cuvre", "\xC9t\xE9", "\xE9" "cole", "Zoo", "_x"}) {
    Key key;
    ASSERT_EQ(RegCreateKeyA(sub.get(), eight, key.out()), ERROR_SUCCESS);
  }
  EXPECT_EQ(SubkeyNames(sub.get()),
            (std::vector<std::string>{"Zoo", "_x", "\xE9" "cole", "\xC9t\xE9", "\x8Cuvre"}));
  char shortName[5];  // "Alpha" needs six with its terminator
  EXPECT_EQ(RegEnumKeyA(this->root(), 0, shortName, sizeof shortName), ERROR_MORE_DATA);
}

TYPED_TEST_P(RegistryContract, QueryInfoKeyCountsAndLongestLengths) {
  DWORD subkeys = 99, longestSubkey = 99, values = 99, longestName = 99, longestData = 99;
  auto query = [&](HKEY key) {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey,
                            nullptr, &values, &longestName, &longestData, nullptr,
                            nullptr);
  };
  Key empty(this->Create("Empty"));
  ASSERT_EQ(query(empty.get()), ERROR_SUCCESS);
  EXPECT_EQ(std::vector<DWORD>({subkeys, longestSubkey, values, longestName, longestData}),
            std::vector<DWORD>({0, 0, 0, 0, 0}));

  Key parent(this->Create("Full"));
  Key a(this->Create("Full\\a"));
  Key longest(this->Create("Full\\Longest"));
  ASSERT_EQ(SetText(parent.get(), "x", "0123456789"), ERROR_SUCCESS);       // 11 bytes
  ASSERT_EQ(SetText(parent.get(), "LongerName", "ab"), ERROR_SUCCESS);      // 3 bytes
  ASSERT_EQ(query(parent.get()), ERROR_SUCCESS);
  // Lengths without terminators; data in bytes as stored.
  EXPECT_EQ(std::vector<DWORD>({subkeys, longestSubkey, values, longestName, longestData}),
            std::vector<DWORD>({2, 7, 2, 10, 11}));

  char cls[8] = "junk";
  DWORD clsSize = sizeof cls;
  FILETIME written{1, 1};
  ASSERT_EQ(RegQueryInfoKeyA(parent.get(), cls, &clsSize, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_STREQ(cls, "");
  EXPECT_EQ(clsSize, 0u);
}

TYPED_TEST_P(RegistryContract, NarrowMaskRefusesEveryWrite) {
  Key full(this->Create("Guarded"));
  Key child(this->Create("Guarded\\Child"));
  ASSERT_EQ(SetText(full.get(), "Kept", "yes"), ERROR_SUCCESS);

  Key narrow;
  ASSERT_EQ(RegOpenKeyExA(this->root(), "Guarded", 0, 0x19, narrow.out()), ERROR_SUCCESS);
  EXPECT_EQ(SetText(narrow.get(), "New", "no"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetText(narrow.get(), "Kept", "changed"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(narrow.get(), "Kept"), ERROR_ACCESS_DENIED);
  Key made;
  EXPECT_EQ(RegCreateKeyExA(narrow.get(), "Made", 0, nullptr, 0, 0x3F, nullptr, made.out(),
                            nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(narrow.get(), "Child"), ERROR_ACCESS_DENIED);

  // Reading still works, and nothing was written.
  EXPECT_EQ(Read(narrow.get(), "Kept").bytes, std::string("yes", 4));
  EXPECT_EQ(SubkeyNames(narrow.get()), std::vector<std::string>{"Child"});
  EXPECT_EQ(Values(full.get()).size(), 1u);

  // The short forms open with full access.
  Key shortForm;
  ASSERT_EQ(RegOpenKeyA(this->root(), "Guarded", shortForm.out()), ERROR_SUCCESS);
  EXPECT_EQ(SetText(shortForm.get(), "New", "ok"), ERROR_SUCCESS);
  RegCloseKey(child.release());
  EXPECT_EQ(RegDeleteKeyA(shortForm.get(), "Child"), ERROR_SUCCESS);
}

TYPED_TEST_P(RegistryContract, DeleteKeyRefusesAKeyWithSubkeys) {
  Key leaf(this->Create("Tree\\Leaf"));
  EXPECT_EQ(RegDeleteKeyA(this->root(), "Tree"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetText(leaf.get(), "Still", "here"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(this->root(), "tree\\LEAF"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(this->root(), "Tree"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(this->root(), "Tree"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TYPED_TEST_P(RegistryContract, HandleToADeletedKey) {
  Key doomed(this->Create("Doomed"));
  Key other;
  ASSERT_EQ(RegOpenKeyExA(this->root(), "doomed", 0, 0x3F, other.out()), ERROR_SUCCESS);
  ASSERT_EQ(SetText(doomed.get(), "V", "1"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(this->root(), "Doomed"), ERROR_SUCCESS);
  // A new key of the same name is another key: the old handles stay dead.
  Key successor(this->Create("Doomed"));

  for (HKEY dead : {doomed.get(), other.get()}) {
    DWORD size = 0;
    char name[16];
    DWORD nameSize = sizeof name;
    DWORD count = 0;
    Key sub;
    EXPECT_EQ(RegQueryValueExA(dead, "V", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(dead, "V", "2"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(dead, "V"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyA(dead, 0, name, sizeof name), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueA(dead, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyA(dead, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyA(dead, "Sub", sub.out()), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyA(dead, "", sub.out()), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(dead, "Sub"), ERROR_KEY_DELETED);
  }
  EXPECT_EQ(Values(successor.get()).size(), 0u);
  EXPECT_EQ(RegCloseKey(doomed.release()), ERROR_SUCCESS);

  // Opening by the name again finds the new key, however the old one was found before.
  ASSERT_EQ(SetText(successor.get(), "New", "yes"), ERROR_SUCCESS);
  Key reopened;
  ASSERT_EQ(RegOpenKeyExA(this->root(), "DOOMED", 0, 0x3F, reopened.out()), ERROR_SUCCESS);
  EXPECT_EQ(Read(reopened.get(), "New").status, ERROR_SUCCESS);
  EXPECT_EQ(Read(reopened.get(), "V").status, ERROR_FILE_NOT_FOUND);
}

TYPED_TEST_P(RegistryContract, InvalidHandles) {
  HKEY closed = this->Create("Closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  const HKEY invalid[] = {nullptr, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS,
                          reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x12340)),
                          closed};
  for (HKEY handle : invalid) {
    Key key;
    DWORD size = 0;
    char name[8];
    EXPECT_EQ(RegOpenKeyExA(handle, "Software", 0, 0x3F, key.out()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyA(handle, "Software", key.out()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(handle, "V", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetText(handle, "V", "x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueA(handle, "V"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyA(handle, "Software"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKeyA(handle, 0, name, sizeof name), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
  }
}

TYPED_TEST_P(RegistryContract, NamesWithQuotesWildcardsAndEightBitBytes) {
  const std::vector<std::string> names = {
      "it's",  "say \"hi\"", "100%", "a_b", "%", "_", "caf\xE9 \xC4rger",
      "x'); DROP TABLE keys; --", "semi;colon", "back`tick"};
  for (const std::string& name : names) {
    Key key(this->Create(name.c_str()));
    ASSERT_NE(key.get(), nullptr) << name;
    ASSERT_EQ(SetText(this->root(), name.c_str(), name), ERROR_SUCCESS) << name;
  }
  for (const std::string& name : names) {
    Key key;
    EXPECT_EQ(RegOpenKeyExA(this->root(), name.c_str(), 0, 0x3F, key.out()), ERROR_SUCCESS)
        << name;
    EXPECT_EQ(Read(this->root(), name.c_str()).bytes, name + '\0') << name;
  }
  // Wildcard characters match only themselves.
  for (const char* lookalike : {"axb", "100x", "x", "cafe \xC4rger"}) {
    Key key;
    EXPECT_EQ(RegOpenKeyExA(this->root(), lookalike, 0, 0x3F, key.out()),
              ERROR_FILE_NOT_FOUND)
        << lookalike;
    EXPECT_EQ(Read(this->root(), lookalike).status, ERROR_FILE_NOT_FOUND) << lookalike;
  }
  EXPECT_EQ(Read(this->root(), "CAF\xC9 \xC4RGER").bytes, names[6] + '\0');
  EXPECT_EQ(SubkeyNames(this->root()).size(), names.size());
}

TYPED_TEST_P(RegistryContract, KeyNameLengthLimit) {
  std::string longest(255, 'k');
  Key fits(this->Create(longest.c_str()));
  EXPECT_NE(fits.get(), nullptr);
  Key tooLong;
  EXPECT_EQ(RegCreateKeyA(this->root(), (longest + "k").c_str(), tooLong.out()),
            ERROR_INVALID_PARAMETER);
}

}  // namespace brindle::winreg::testing
