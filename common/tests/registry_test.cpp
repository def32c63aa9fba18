#include "common/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/layout.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/tests/temp_hive.h"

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

// A fresh registry of the test's own for every test and every case.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { hive_.reset(); }

  void Fresh() {
    hive_.reset();
    hive_ = std::make_unique<winreg::testing::TempHive>();
    ASSERT_EQ(hive::Open(), Status());
  }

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

  std::unique_ptr<winreg::testing::TempHive> hive_;
};

enum class Call { kQuery, kSet, kRead, kIsBrindle };

struct Case {
  const char* what = "";
  std::vector<Raw> hive{};  // stored before the call
  Call call = Call::kQuery;
  std::string key{};   // under the root
  std::string name{};  // value name (UTF-8)
  std::int32_t type = 0;  // SetValueEx's lType
  RegValue in{};          // SetValueEx's value; QueryValueEx's vValue before the call
  std::int32_t status = 0;
  RegValue out{};  // vValue after QueryValueEx, or what ReadKeyValue gives
  bool brindle = false;
  // For SetValueEx: what the value's name holds afterwards (nothing: absent).
  std::optional<Raw> stored{};
  // Only the hive keeps the bytes as stored: the system's registry of Windows ends a text
  // stored without its terminator with one when it is read.
  bool hiveOnly = false;
};

const RegValue kUntouched = std::string("untouched");

TEST_F(RegistryTest, ValueAccess) {
  const std::string app = "Application0";
  const Case cases[] = {
      // QueryValueEx
      {.what = "missing value: 2, value untouched", .hive = {{app, "Other", REG_SZ, Sz("x")}},
       .call = Call::kQuery, .key = app, .name = "Name", .in = kUntouched, .status = 2,
       .out = kUntouched},
      {.what = "REG_EXPAND_SZ: -1, value untouched",
       .hive = {{app, "Name", REG_EXPAND_SZ, Sz("%HOME%")}}, .call = Call::kQuery, .key = app,
       .name = "Name", .in = kUntouched, .status = -1, .out = kUntouched},
      {.what = "REG_BINARY: -1, value untouched",
       .hive = {{app, "Name", REG_BINARY, Bytes({1, 2, 3})}}, .call = Call::kQuery,
       .key = app, .name = "Name", .in = kUntouched, .status = -1, .out = kUntouched},
      {.what = "single zero byte: empty text", .hive = {{app, "Name", REG_SZ, Sz("")}},
       .call = Call::kQuery, .key = app, .name = "Name", .in = kUntouched,
       .out = std::string()},
      {.what = "zero bytes: empty text", .hive = {{app, "Name", REG_SZ, ""}},
       .call = Call::kQuery, .key = app, .name = "Name", .in = kUntouched,
       .out = std::string()},
      {.what = "text with terminator", .hive = {{app, "Name", REG_SZ, Sz("LumoView")}},
       .call = Call::kQuery, .key = app, .name = "Name", .out = std::string("LumoView")},
      {.what = "text without terminator loses its last byte",
       .hive = {{app, "Name", REG_SZ, "LumoView"}}, .call = Call::kQuery, .key = app,
       .name = "Name", .out = std::string("LumoVie"), .hiveOnly = true},
      {.what = "code-page text comes back as UTF-8",
       .hive = {{app, "Name", REG_SZ, Sz("Caf\xE9 \x80")}}, .call = Call::kQuery, .key = app,
       .name = "Name", .out = std::string("Caf\u00E9 \u20AC")},
      {.what = "value name converted too", .hive = {{app, "Gr\xF6\xDF" "e", REG_SZ, Sz("1")}},
       .call = Call::kQuery, .key = app, .name = "Gr\u00F6\u00DF" "e", .out = std::string("1")},
      {.what = "names compare without regard to case", .hive = {{app, "NAME", REG_SZ, Sz("a")}},
       .call = Call::kQuery, .key = app, .name = "name", .out = std::string("a")},
      {.what = "REG_DWORD", .hive = {{app, "Backups", REG_DWORD, Dword(5)}},
       .call = Call::kQuery, .key = app, .name = "Backups", .in = kUntouched,
       .out = std::int32_t{5}},
      {.what = "REG_DWORD of two bytes reads as its number",
       .hive = {{app, "Backups", REG_DWORD, Bytes({7, 1})}}, .call = Call::kQuery, .key = app,
       .name = "Backups", .in = kUntouched, .out = std::int32_t{0x107}},
      {.what = "REG_DWORD of eight bytes: 234, value untouched",
       .hive = {{app, "Backups", REG_DWORD, Dword(5) + Dword(0)}}, .call = Call::kQuery,
       .key = app, .name = "Backups", .in = kUntouched, .status = ERROR_MORE_DATA,
       .out = kUntouched},
      {.what = "REG_DWORD is signed", .hive = {{app, "Creator", REG_DWORD, Dword(0xFFFFFFFE)}},
       .call = Call::kQuery, .key = app, .name = "Creator", .out = std::int32_t{-2}},

      // ReadKeyValue
      {.what = "ReadKeyValue: text", .hive = {{app, "Conduit", REG_SZ, Sz("brndl20.dll")}},
       .call = Call::kRead, .key = app, .name = "Conduit", .out = std::string("brndl20.dll")},
      {.what = "ReadKeyValue: number", .hive = {{app, "Priority", REG_DWORD, Dword(2)}},
       .call = Call::kRead, .key = app, .name = "Priority", .out = std::int32_t{2}},
      {.what = "ReadKeyValue: missing value", .hive = {{app, "Name", REG_SZ, Sz("x")}},
       .call = Call::kRead, .key = app, .name = "Conduit", .out = std::monostate{}},
      {.what = "ReadKeyValue: missing key", .hive = {}, .call = Call::kRead,
       .key = "Application9", .name = "Name", .out = std::monostate{}},
      {.what = "ReadKeyValue: another type",
       .hive = {{app, "Name", REG_BINARY, Bytes({0x41, 0})}}, .call = Call::kRead, .key = app,
       .name = "Name", .out = std::monostate{}},
      {.what = "ReadKeyValue: key path converted",
       .hive = {{"Pr\xE9" "f", "Name", REG_SZ, Sz("x")}}, .call = Call::kRead,
       .key = "Pr\u00E9" "f", .name = "Name", .out = std::string("x")},

      // SetValueEx
      {.what = "empty text: one zero byte", .call = Call::kSet, .key = app, .name = "Name",
       .type = 1, .in = std::string(), .stored = Raw{app, "Name", REG_SZ, Sz("")}},
      {.what = "text in the code page with terminator", .call = Call::kSet, .key = app,
       .name = "Name", .type = 1, .in = std::string("\u20AC 5 \u00E9"),
       .stored = Raw{app, "Name", REG_SZ, Sz("\x80 5 \xE9")}},
      {.what = "character outside the code page stored as '?'", .call = Call::kSet, .key = app,
       .name = "Name", .type = 1, .in = std::string("a\u4E2Db"),
       .stored = Raw{app, "Name", REG_SZ, Sz("a?b")}},
      {.what = "number as text type 1", .call = Call::kSet, .key = app, .name = "Name",
       .type = 1, .in = std::int32_t{-42}, .stored = Raw{app, "Name", REG_SZ, Sz("-42")}},
      {.what = "text \"5\" as type 4", .call = Call::kSet, .key = app, .name = "Backups",
       .type = 4, .in = std::string("5"), .stored = Raw{app, "Backups", REG_DWORD, Dword(5)}},
      {.what = "number as type 4", .call = Call::kSet, .key = app, .name = "Creator",
       .type = 4, .in = std::int32_t{0x4C556D56},
       .stored = Raw{app, "Creator", REG_DWORD, Dword(0x4C556D56)}},
      {.what = "fraction rounds half to even", .call = Call::kSet, .key = app,
       .name = "Backups", .type = 4, .in = std::string("2.5"),
       .stored = Raw{app, "Backups", REG_DWORD, Dword(2)}},
      {.what = "not a number: 87, old value kept",
       .hive = {{app, "Backups", REG_DWORD, Dword(7)}}, .call = Call::kSet, .key = app,
       .name = "Backups", .type = 4, .in = std::string("five"), .status = 87,
       .stored = Raw{app, "Backups", REG_DWORD, Dword(7)}},
      {.what = "not a number: 87, nothing created", .call = Call::kSet, .key = app,
       .name = "Backups", .type = 4, .in = std::string(""), .status = 87,
       .stored = std::nullopt},
      {.what = "out of the 32-bit range: 87", .call = Call::kSet, .key = app,
       .name = "Backups", .type = 4, .in = std::string("2147483648"), .status = 87,
       .stored = std::nullopt},
      {.what = "replaces a value of another type",
       .hive = {{app, "Name", REG_BINARY, Bytes({9, 9})}}, .call = Call::kSet, .key = app,
       .name = "Name", .type = 1, .in = std::string("x"),
       .stored = Raw{app, "Name", REG_SZ, Sz("x")}},
      {.what = "another type stores nothing and gives 0", .call = Call::kSet, .key = app,
       .name = "Name", .type = 3, .in = std::string("x"), .stored = std::nullopt},
      {.what = "value name converted", .call = Call::kSet, .key = app,
       .name = "Gr\u00F6\u00DF" "e", .type = 1, .in = std::string("1"),
       .stored = Raw{app, "Gr\xF6\xDF" "e", REG_SZ, Sz("1")}},

      // IsBrindleConduit
      {.what = "Conduit in capitals",
       .hive = {{"Application3", "Conduit", REG_SZ, Sz("BRNDL20.DLL")}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = true},
      {.what = "Conduit in lower case",
       .hive = {{"Application3", "Conduit", REG_SZ, Sz("brndl20.dll")}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = true},
      {.what = "full path to brndl20.dll",
       .hive = {{"Application3", "Conduit", REG_SZ, Sz("C:\\Pilot\\brndl20.dll")}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = false},
      {.what = "component key", .hive = {{"Component0", "Conduit", REG_SZ, Sz("mmcond.dll")}},
       .call = Call::kIsBrindle, .key = "Component0", .brindle = false},
      {.what = "missing key", .hive = {}, .call = Call::kIsBrindle, .key = "Application3",
       .brindle = false},
      {.what = "missing Conduit value", .hive = {{"Application3", "Name", REG_SZ, Sz("x")}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = false},
      {.what = "Conduit of another type",
       .hive = {{"Application3", "Conduit", REG_BINARY, "brndl20.dll"}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = false},
      {.what = "Conduit with a trailing blank",
       .hive = {{"Application3", "Conduit", REG_SZ, Sz("brndl20.dll ")}},
       .call = Call::kIsBrindle, .key = "Application3", .brindle = false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hiveOnly && hive::Path().empty()) continue;  // no hive: the system's registry
    Fresh();
    for (const Raw& raw : c.hive) Put(raw);

    switch (c.call) {
      case Call::kQuery: {
        HKEY h = Create(c.key);
        RegValue value = c.in;
        EXPECT_EQ(QueryValueEx(h, c.name, value), c.status);
        EXPECT_EQ(value, c.out);
        RegCloseKey(h);
        break;
      }
      case Call::kSet: {
        HKEY h = Create(c.key);
        EXPECT_EQ(SetValueEx(h, c.name, c.type, c.in), c.status);
        RegCloseKey(h);
        const std::string stored_name = c.stored ? c.stored->name : codepage::FromUtf8(c.name);
        const std::optional<Raw> now = Get(c.key, stored_name);
        ASSERT_EQ(now.has_value(), c.stored.has_value());
        if (now) {
          EXPECT_EQ(now->type, c.stored->type);
          EXPECT_EQ(now->bytes, c.stored->bytes);
        }
        break;
      }
      case Call::kRead:
        EXPECT_EQ(ReadKeyValue(FullPath(c.key), c.name), c.out);
        break;
      case Call::kIsBrindle:
        EXPECT_EQ(IsBrindleConduit(c.key), c.brindle);
        break;
    }
  }
}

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
