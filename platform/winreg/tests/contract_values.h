// Contract: values.
#pragma once

#include "platform/winreg/tests/registry_contract.h"

namespace brindle::winreg::testing {

TYPED_TEST_P(RegistryContract, SizeQueryWithNullBufferAndShortBuffer) {
  ASSERT_EQ(SetText(this->root(), "Greeting", "Hello"), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(this->root(), "Greeting", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);

  char small[3] = {'x', 'x', 'x'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(this->root(), "Greeting", nullptr, &type,
                             reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u) << "the needed size comes back with ERROR_MORE_DATA";

  char exact[6];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(this->root(), "Greeting", nullptr, &type,
                             reinterpret_cast<BYTE*>(exact), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(exact, size), std::string("Hello", 6));

  EXPECT_EQ(RegQueryValueExA(this->root(), "Greeting", nullptr, &type,
                             reinterpret_cast<BYTE*>(exact), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(this->root(), "Missing", nullptr, &type, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
}

TYPED_TEST_P(RegistryContract, DataIsStoredAndEnumeratedWithItsType) {
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"text with terminator", REG_SZ, std::string("abc\0", 4)},
      {"text without terminator", REG_SZ, "abc"},
      {"empty text", REG_SZ, std::string(1, '\0')},
      {"no bytes at all", REG_SZ, ""},
      {"number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"binary", REG_BINARY, std::string("\x00\xFF\x00\x80 ", 5)},
      {"expandable", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
      {"list", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
      {"unknown type", 0x1234, "raw"},
  };
  std::vector<EnumeratedValue> expected;
  for (const Case& c : cases) {
    ASSERT_EQ(SetBytes(this->root(), c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    expected.push_back({c.name, c.type, c.bytes});
  }
  for (const Case& c : cases) {
    Stored got = Read(this->root(), c.name);
    EXPECT_EQ(got.status, ERROR_SUCCESS) << c.name;
    EXPECT_EQ(got.type, c.type) << c.name;
    EXPECT_EQ(got.bytes, c.bytes) << c.name;
  }
  EXPECT_EQ(Values(this->root()), expected) << "values enumerate in creation order";
}

TYPED_TEST_P(RegistryContract, DwordIsFourLittleEndianBytes) {
  DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExA(this->root(), "Number", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  EXPECT_EQ(Read(this->root(), "Number").bytes, std::string("\x78\x56\x34\x12", 4));

  ASSERT_EQ(SetBytes(this->root(), "Bytes", REG_DWORD, std::string("\x01\x00\x00\x80", 4)),
            ERROR_SUCCESS);
  DWORD back = 0;
  DWORD size = sizeof back;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(this->root(), "Bytes", nullptr, &type,
                             reinterpret_cast<BYTE*>(&back), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(back, 0x80000001u);
}

TYPED_TEST_P(RegistryContract, ValueNamesIgnoreCaseAndKeepTheirCase) {
  ASSERT_EQ(SetText(this->root(), "Alpha", "1"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(this->root(), "Beta", "2"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(this->root(), "Gamma", "3"), ERROR_SUCCESS);

  EXPECT_EQ(Read(this->root(), "BETA").bytes, std::string("2", 2));
  EXPECT_EQ(Read(this->root(), "beta").bytes, std::string("2", 2));

  // Replacing through another spelling keeps the first spelling and the place.
  DWORD number = 7;
  ASSERT_EQ(RegSetValueExA(this->root(), "bEtA", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  std::vector<EnumeratedValue> values = Values(this->root());
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[1].name, "Beta");
  EXPECT_EQ(values[1].type, REG_DWORD);

  // A value deleted and made again goes to the end.
  EXPECT_EQ(RegDeleteValueA(this->root(), "ALPHA"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(this->root(), "alpha"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read(this->root(), "Alpha").status, ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(SetText(this->root(), "ALPHA", "again"), ERROR_SUCCESS);
  values = Values(this->root());
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].name, "Beta");
  EXPECT_EQ(values[2].name, "ALPHA");
}

TYPED_TEST_P(RegistryContract, NullAndEmptyValueNameAreTheDefaultValue) {
  ASSERT_EQ(SetText(this->root(), nullptr, "default"), ERROR_SUCCESS);
  EXPECT_EQ(Read(this->root(), "").bytes, std::string("default", 8));
  EXPECT_EQ(RegDeleteValueA(this->root(), ""), ERROR_SUCCESS);
  EXPECT_EQ(Read(this->root(), nullptr).status, ERROR_FILE_NOT_FOUND);
}

TYPED_TEST_P(RegistryContract, EnumValueBuffers) {
  ASSERT_EQ(SetText(this->root(), "Name", "0123456789"), ERROR_SUCCESS);
  char name[5];
  DWORD nameSize = sizeof name;
  DWORD type = 0;
  DWORD dataSize = 0;
  // No data buffer: the size of the data.
  EXPECT_EQ(RegEnumValueA(this->root(), 0, name, &nameSize, nullptr, &type, nullptr,
                          &dataSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "Name");
  EXPECT_EQ(nameSize, 4u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(dataSize, 11u);

  BYTE data[4];
  nameSize = sizeof name;
  dataSize = sizeof data;
  EXPECT_EQ(RegEnumValueA(this->root(), 0, name, &nameSize, nullptr, &type, data,
                          &dataSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 11u);

  char shortName[4];
  nameSize = sizeof shortName;  // "Name" needs five with its terminator
  EXPECT_EQ(RegEnumValueA(this->root(), 0, shortName, &nameSize, nullptr, nullptr,
                          nullptr, nullptr),
            ERROR_MORE_DATA);

  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(this->root(), 1, name, &nameSize, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_NO_MORE_ITEMS);
}

}  // namespace brindle::winreg::testing
