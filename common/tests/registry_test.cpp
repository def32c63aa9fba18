#include "common/registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/layout.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "test_support/case_name.h"
#include "test_support/temp_hive.h"

namespace brindle {
namespace {

// A value as the registry holds it: code-page bytes for names and data.
struct Raw {
  std::string key;  // under the Pilot Desktop root
  std::string name;
  DWORD type = REG_SZ;
  std::string bytes;
};

std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (const int b : list) out.push_back(static_cast<char>(b));
  return out;
}

std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

std::string Dword(std::uint32_t n) {
  return Bytes({static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                static_cast<int>((n >> 16) & 0xFF), static_cast<int>(n >> 24)});
}

std::string FullPath(const std::string& key) { return layout::KeyPath(key); }

// A fresh hive in a temporary folder for every test and every case.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(hive::Open(), Status()); }

  static HKEY Create(const std::string& key) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, FullPath(key).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, layout::kKeyAccess, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    return h;
  }

  static void Put(const Raw& raw) {
    HKEY h = Create(raw.key);
    EXPECT_EQ(RegSetValueExA(h, raw.name.c_str(), 0, raw.type,
                             reinterpret_cast<const BYTE*>(raw.bytes.data()),
                             static_cast<DWORD>(raw.bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }

  // The stored value, or nothing when the key or the value is missing.
  static std::optional<Raw> Get(const std::string& key, const std::string& name) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, FullPath(key).c_str(), 0, layout::kKeyAccess, &h) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    Raw raw{key, name, REG_NONE, {}};
    DWORD size = 0;
    LONG status = RegQueryValueExA(h, name.c_str(), nullptr, &raw.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
      raw.bytes.assign(size, '\0');
      status = RegQueryValueExA(h, name.c_str(), nullptr, &raw.type,
                                reinterpret_cast<BYTE*>(raw.bytes.data()), &size);
    }
    RegCloseKey(h);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return raw;
  }

  test_support::TempHive hive_;
};

const RegValue kUntouched = std::string("untouched");
const std::string kApp = "Application0";

// QueryValueEx on Application0; what the hive holds before the call, the value passed in,
// the status and the value afterwards.
struct QueryCase {
  const char* what;
  std::vector<Raw> hive;
  std::string name;  // UTF-8
  RegValue in;
  std::int32_t status;
  RegValue out;
  // Only the hive keeps the bytes as stored: the system's registry of Windows ends a text
  // stored without its terminator with one when it is read.
  bool hiveOnly = false;
};

const QueryCase kQueryCases[] = {
    {"missing value: 2, value untouched", {{kApp, "Other", REG_SZ, Sz("x")}}, "Name",
     kUntouched, 2, kUntouched},
    {"REG_EXPAND_SZ: -1, value untouched", {{kApp, "Name", REG_EXPAND_SZ, Sz("%HOME%")}},
     "Name", kUntouched, -1, kUntouched},
    {"REG_BINARY: -1, value untouched", {{kApp, "Name", REG_BINARY, Bytes({1, 2, 3})}},
     "Name", kUntouched, -1, kUntouched},
    {"single zero byte: empty text", {{kApp, "Name", REG_SZ, Sz("")}}, "Name", kUntouched, 0,
     std::string()},
    {"zero bytes: empty text", {{kApp, "Name", REG_SZ, ""}}, "Name", kUntouched, 0,
     std::string()},
    {"text with terminator", {{kApp, "Name", REG_SZ, Sz("LumoView")}}, "Name", {}, 0,
     std::string("LumoView")},
    {"text without terminator loses its last byte", {{kApp, "Name", REG_SZ, "LumoView"}},
     "Name", {}, 0, std::string("LumoVie"), true},
    {"code-page text comes back as UTF-8", {{kApp, "Name", REG_SZ, Sz("Caf\xE9 \x80")}},
     "Name", {}, 0, std::string("Caf\u00E9 \u20AC")},
    {"value name converted too", {{kApp, "Gr\xF6\xDF" "e", REG_SZ, Sz("1")}},
     "Gr\u00F6\u00DF" "e", {}, 0, std::string("1")},
    {"names compare without regard to case", {{kApp, "NAME", REG_SZ, Sz("a")}}, "name", {}, 0,
     std::string("a")},
    {"REG_DWORD", {{kApp, "Backups", REG_DWORD, Dword(5)}}, "Backups", kUntouched, 0,
     std::int32_t{5}},
    {"REG_DWORD of two bytes reads as its number", {{kApp, "Backups", REG_DWORD, Bytes({7, 1})}},
     "Backups", kUntouched, 0, std::int32_t{0x107}},
    {"REG_DWORD of eight bytes: 234, value untouched",
     {{kApp, "Backups", REG_DWORD, Dword(5) + Dword(0)}}, "Backups", kUntouched,
     ERROR_MORE_DATA, kUntouched},
    {"REG_DWORD is signed", {{kApp, "Creator", REG_DWORD, Dword(0xFFFFFFFE)}}, "Creator", {}, 0,
     std::int32_t{-2}},
};

using QueryValueExTest = test_support::CasesOf<RegistryTest, QueryCase>;

TEST_P(QueryValueExTest, GivesTheStoredValue) {
  const QueryCase& c = GetParam();
  if (c.hiveOnly && hive::Path().empty()) GTEST_SKIP() << "no hive: the system's registry";
  for (const Raw& raw : c.hive) Put(raw);
  HKEY h = Create(kApp);
  RegValue value = c.in;
  EXPECT_EQ(QueryValueEx(h, c.name, value), c.status);
  EXPECT_EQ(value, c.out);
  RegCloseKey(h);
}
INSTANTIATE_TEST_SUITE_P(Cases, QueryValueExTest, ::testing::ValuesIn(kQueryCases),
                         test_support::CaseNameOfWhat());

// ReadKeyValue of a key under the root: what the hive holds and what comes back.
struct ReadCase {
  const char* what;
  std::vector<Raw> hive;
  std::string key;   // under the root
  std::string name;  // UTF-8
  RegValue out;
};

const ReadCase kReadCases[] = {
    {"text", {{kApp, "Conduit", REG_SZ, Sz("brndl20.dll")}}, kApp, "Conduit",
     std::string("brndl20.dll")},
    {"number", {{kApp, "Priority", REG_DWORD, Dword(2)}}, kApp, "Priority", std::int32_t{2}},
    {"missing value", {{kApp, "Name", REG_SZ, Sz("x")}}, kApp, "Conduit", std::monostate{}},
    {"missing key", {}, "Application9", "Name", std::monostate{}},
    {"another type", {{kApp, "Name", REG_BINARY, Bytes({0x41, 0})}}, kApp, "Name",
     std::monostate{}},
    {"key path converted", {{"Pr\xE9" "f", "Name", REG_SZ, Sz("x")}}, "Pr\u00E9" "f", "Name",
     std::string("x")},
};

using ReadKeyValueTest = test_support::CasesOf<RegistryTest, ReadCase>;

TEST_P(ReadKeyValueTest, GivesTheStoredValueOrNothing) {
  const ReadCase& c = GetParam();
  for (const Raw& raw : c.hive) Put(raw);
  EXPECT_EQ(ReadKeyValue(FullPath(c.key), c.name), c.out);
}
INSTANTIATE_TEST_SUITE_P(Cases, ReadKeyValueTest, ::testing::ValuesIn(kReadCases),
                         test_support::CaseNameOfWhat());

// SetValueEx on Application0: what the hive holds before, the call, its status and what
// the value's name holds afterwards (nothing: absent).
struct SetCase {
  const char* what;
  std::vector<Raw> hive;
  std::string name;   // UTF-8
  std::int32_t type;  // SetValueEx's lType
  RegValue in;
  std::int32_t status;
  std::optional<Raw> stored;
};

const SetCase kSetCases[] = {
    {"empty text: one zero byte", {}, "Name", 1, std::string(), 0,
     Raw{kApp, "Name", REG_SZ, Sz("")}},
    {"text in the code page with terminator", {}, "Name", 1, std::string("\u20AC 5 \u00E9"), 0,
     Raw{kApp, "Name", REG_SZ, Sz("\x80 5 \xE9")}},
    {"character outside the code page stored as '?'", {}, "Name", 1, std::string("a\u4E2Db"), 0,
     Raw{kApp, "Name", REG_SZ, Sz("a?b")}},
    {"number as text type 1", {}, "Name", 1, std::int32_t{-42}, 0,
     Raw{kApp, "Name", REG_SZ, Sz("-42")}},
    {"text \"5\" as type 4", {}, "Backups", 4, std::string("5"), 0,
     Raw{kApp, "Backups", REG_DWORD, Dword(5)}},
    {"number as type 4", {}, "Creator", 4, std::int32_t{0x4C556D56}, 0,
     Raw{kApp, "Creator", REG_DWORD, Dword(0x4C556D56)}},
    {"fraction rounds half to even", {}, "Backups", 4, std::string("2.5"), 0,
     Raw{kApp, "Backups", REG_DWORD, Dword(2)}},
    {"not a number: 87, old value kept", {{kApp, "Backups", REG_DWORD, Dword(7)}}, "Backups", 4,
     std::string("five"), 87, Raw{kApp, "Backups", REG_DWORD, Dword(7)}},
    {"not a number: 87, nothing created", {}, "Backups", 4, std::string(""), 87, std::nullopt},
    {"out of the 32-bit range: 87", {}, "Backups", 4, std::string("2147483648"), 87,
     std::nullopt},
    {"replaces a value of another type", {{kApp, "Name", REG_BINARY, Bytes({9, 9})}}, "Name", 1,
     std::string("x"), 0, Raw{kApp, "Name", REG_SZ, Sz("x")}},
    {"another type stores nothing and gives 0", {}, "Name", 3, std::string("x"), 0,
     std::nullopt},
    {"value name converted", {}, "Gr\u00F6\u00DF" "e", 1, std::string("1"), 0,
     Raw{kApp, "Gr\xF6\xDF" "e", REG_SZ, Sz("1")}},
};

using SetValueExTest = test_support::CasesOf<RegistryTest, SetCase>;

TEST_P(SetValueExTest, StoresTheValueInTheRegistryForm) {
  const SetCase& c = GetParam();
  for (const Raw& raw : c.hive) Put(raw);
  HKEY h = Create(kApp);
  EXPECT_EQ(SetValueEx(h, c.name, c.type, c.in), c.status);
  RegCloseKey(h);
  const std::string stored_name = c.stored ? c.stored->name : codepage::FromUtf8(c.name);
  const std::optional<Raw> now = Get(kApp, stored_name);
  ASSERT_EQ(now.has_value(), c.stored.has_value());
  if (now) {
    EXPECT_EQ(now->type, c.stored->type);
    EXPECT_EQ(now->bytes, c.stored->bytes);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, SetValueExTest, ::testing::ValuesIn(kSetCases),
                         test_support::CaseNameOfWhat());

// IsBrindleConduit of a key under the root.
struct BrindleCase {
  const char* what;
  std::vector<Raw> hive;
  std::string key;  // under the root
  bool brindle;
};

const BrindleCase kBrindleCases[] = {
    {"Conduit in capitals", {{"Application3", "Conduit", REG_SZ, Sz("BRNDL20.DLL")}},
     "Application3", true},
    {"Conduit in lower case", {{"Application3", "Conduit", REG_SZ, Sz("brndl20.dll")}},
     "Application3", true},
    {"full path to brndl20.dll",
     {{"Application3", "Conduit", REG_SZ, Sz("C:\\Pilot\\brndl20.dll")}}, "Application3", false},
    {"component key", {{"Component0", "Conduit", REG_SZ, Sz("mmcond.dll")}}, "Component0", false},
    {"missing key", {}, "Application3", false},
    {"missing Conduit value", {{"Application3", "Name", REG_SZ, Sz("x")}}, "Application3", false},
    {"Conduit of another type", {{"Application3", "Conduit", REG_BINARY, "brndl20.dll"}},
     "Application3", false},
    {"Conduit with a trailing blank", {{"Application3", "Conduit", REG_SZ, Sz("brndl20.dll ")}},
     "Application3", false},
};

using IsBrindleConduitTest = test_support::CasesOf<RegistryTest, BrindleCase>;

TEST_P(IsBrindleConduitTest, NamesOnlyTheBrindleConduitLibrary) {
  const BrindleCase& c = GetParam();
  for (const Raw& raw : c.hive) Put(raw);
  EXPECT_EQ(IsBrindleConduit(c.key), c.brindle);
}
INSTANTIATE_TEST_SUITE_P(Cases, IsBrindleConduitTest, ::testing::ValuesIn(kBrindleCases),
                         test_support::CaseNameOfWhat());

// The registry's own refusals come back as its status and change nothing.
TEST_F(RegistryTest, RegistryStatusesPassThrough) {
  Put({"Application0", "Name", REG_SZ, Sz("kept")});
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, FullPath("Application0").c_str(), 0,
                          layout::kKeyExistsAccess, &readOnly),
            ERROR_SUCCESS);
  EXPECT_EQ(SetValueEx(readOnly, "Name", 1, std::string("new")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetValueEx(readOnly, "Backups", 4, std::int32_t{3}), ERROR_ACCESS_DENIED);
  RegValue value = kUntouched;
  EXPECT_EQ(QueryValueEx(readOnly, "Name", value), ERROR_SUCCESS);
  EXPECT_EQ(value, RegValue(std::string("kept")));
  RegCloseKey(readOnly);
  EXPECT_FALSE(Get("Application0", "Backups").has_value());

  value = kUntouched;
  EXPECT_EQ(QueryValueEx(readOnly, "Name", value), ERROR_INVALID_HANDLE);
  EXPECT_EQ(value, kUntouched);
  EXPECT_EQ(SetValueEx(readOnly, "Name", 1, std::string("new")), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Get("Application0", "Name")->bytes, Sz("kept"));
}

// What SetValueEx stores, QueryValueEx gives back, for every character the code page
// holds, the five stand-ins for its undefined bytes included.
TEST_F(RegistryTest, TextsRoundTripThroughTheCodePage) {
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  const std::string texts[] = {
      "Gr\u00FC\u00DFe aus K\u00F6ln", "\u20AC 12,50 \u2013 \u201Cquoted\u201D",
      "\u0152uvre \u2122 \u0178", "\u0081\u008D\u008F\u0090\u009D", codepage::ToUtf8(every)};
  HKEY h = Create("Application0");
  int n = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string name = "T\u00E9xt " + std::to_string(++n);
    ASSERT_EQ(SetValueEx(h, name, 1, text), ERROR_SUCCESS);
    RegValue back;
    ASSERT_EQ(QueryValueEx(h, name, back), ERROR_SUCCESS);
    EXPECT_EQ(back, RegValue(text));
    EXPECT_EQ(Get("Application0", codepage::FromUtf8(name))->bytes,
              Sz(codepage::FromUtf8(text)));
  }
  RegCloseKey(h);
}

TEST(TextToInt32Test, ReadsNumbersAsSetValueExDoes) {
  struct NumberCase {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  const NumberCase cases[] = {
      {"5", true, 5},
      {"  -17\t", true, -17},
      {"+8", true, 8},
      {"007", true, 7},
      {"2.5", true, 2},
      {"3.5", true, 4},
      {"-2.5", true, -2},
      {"-3.5", true, -4},
      {"0.5", true, 0},
      {"2.51", true, 3},
      {"2.49999", true, 2},
      {"2.500001", true, 3},
      {".5", true, 0},
      {"5.", true, 5},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483647.4", true, 2147483647},
      {"2147483647.5", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"five", false, 0},
      {"5 apples", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {"1,5", false, 0},
      {"- 5", false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = 12345;
    EXPECT_EQ(TextToInt32(c.text, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345);
  }
}

}  // namespace
}  // namespace brindle
