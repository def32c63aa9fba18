/*
 * Checks how a DDE-style service and topic become a D-Bus address and back, and how the reply
 * timeout is read from the environment. MapAddress folds case and then escapes bytes; UnmapAddress
 * undoes only the escaping, so round trips are compared with FoldName of the input. The tests hold
 * each name to a single spelling, because a second one would be a separate bus name for the same
 * address. The timeout test changes a process-wide variable and clears it at the end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/notify/bus_address.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

TEST(MapAddress, FixedPathInterfaceAndMethod) {
  const BusAddress address = MapAddress("LumoView", "notify");
  EXPECT_EQ(address.busName, "org.brindle.Notify.LUMOVIEW.NOTIFY");
  EXPECT_EQ(address.objectPath, "/org/brindle/Notify");
  EXPECT_EQ(address.interface, "org.brindle.Notify");
  EXPECT_EQ(address.method, "Execute");
}

struct Row {
  std::string service;
  std::string topic;
  std::string busName;
};

// The fold and unmap give the capitals back; the table's service and topic are those an
// entry may store, in any case.
TEST(MapAddress, FoldsThenEscapesEveryByteIntoOneSpelling) {
  // A digit is escaped only in front: "3Com" gives _33COM, "Com3" stays COM3. A lone "_" stands
  // for an empty name, so a real underscore becomes _5F, and a dot becomes _2E because it would
  // otherwise start another element.
  for (const Row& row : {
           Row{"tamsel", "notify", "org.brindle.Notify.TAMSEL.NOTIFY"},
           Row{"PCashView", "Notify", "org.brindle.Notify.PCASHVIEW.NOTIFY"},
           Row{"Lumo View", "notify", "org.brindle.Notify.LUMO_20VIEW.NOTIFY"},
           Row{"back\\slash", "notify", "org.brindle.Notify.BACK_5CSLASH.NOTIFY"},
           Row{"caf\xE9", "notify", "org.brindle.Notify.CAF_C9.NOTIFY"},
           Row{"3Com", "notify", "org.brindle.Notify._33COM.NOTIFY"},
           Row{"Com3", "4", "org.brindle.Notify.COM3._34"},
           Row{"", "", "org.brindle.Notify._._"},
           Row{"a_b-c.d", "x y", "org.brindle.Notify.A_5FB_2DC_2ED.X_20Y"},
           Row{"_", "\xFF", "org.brindle.Notify._5F._9F"},  // y with diaeresis: 0x9F
       }) {
    EXPECT_EQ(MapAddress(row.service, row.topic).busName, row.busName) << row.service;
    std::string service, topic;
    ASSERT_TRUE(UnmapAddress(row.busName, &service, &topic)) << row.busName;
    EXPECT_EQ(service, FoldName(row.service));
    EXPECT_EQ(topic, FoldName(row.topic));
  }
}

// DDE compares names without regard to case; so does the bus mapping, letter for
// letter as the hive compares key names.
TEST(MapAddress, NamesThatDifferInCaseOnlyAreOneAddress) {
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"LumoView", "lumoview"}, {"LumoView", "LUMOVIEW"}, {"caf\xE9", "CAF\xC9"},
           {"\xFF", "\x9F"}, {"\x9A\x9C", "\x8A\x8C"}, {"\xE6\xF0", "\xC6\xD0"}}) {
    EXPECT_EQ(MapAddress(a, "notify").busName, MapAddress(b, "NOTIFY").busName) << a;
  }
  // Letters the hive keeps apart stay apart.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"\xDF", "SS"}, {"a", "\xE0"}, {"e", "\xC9"}}) {
    // The fold maps one byte to one byte and keeps accents, so 0xDF does not grow into "SS".
    EXPECT_NE(MapAddress(a, "notify").busName, MapAddress(b, "notify").busName) << a;
  }
  EXPECT_EQ(FoldName("Sync \xE9t\xE9"), "SYNC \xC9T\xC9");
}

TEST(MapAddress, EveryByteRoundTripsAndGivesValidElements) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    all += one;
    // The topic has the byte both in front and at the end, as the rule for digits depends on
    // position: '3' gives _33X3.
    const std::string busName = MapAddress(one, one + "x" + one).busName;
    for (char c : busName) {
      // Small letters are allowed here only for the fixed prefix.
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '_' || c == '.';
      ASSERT_TRUE(ok) << "byte " << b << " gives " << busName;
    }
    std::string service, topic;
    ASSERT_TRUE(UnmapAddress(busName, &service, &topic)) << b;
    EXPECT_EQ(service, FoldName(one));
    EXPECT_EQ(topic, FoldName(one + "x" + one));
    EXPECT_EQ(FoldName(FoldName(one)), FoldName(one)) << b;
  }
  std::string service;
  // Includes the zero byte, and shows that a caller may pass null for a part it does not need.
  ASSERT_TRUE(UnmapAddress(MapAddress(all, "t").busName, &service, nullptr));
  EXPECT_EQ(service, FoldName(all));
}

TEST(UnmapAddress, RefusesNamesThatAreNotOurs) {
  for (const char* name : {
           "org.brindle.Other.LumoView.notify",  // another prefix
           "org.brindle.Notify.LumoView",        // one element
           "org.brindle.Notify.a.b.c",           // three elements
           "org.brindle.Notify.LumoView.NOTIFY", // not folded
           "org.brindle.Notify.CAF_E9.NOTIFY",   // a small letter escaped
           "org.brindle.Notify.LUMO_2cVIEW.X",   // lower-case hex
           "org.brindle.Notify._41.X",           // "A" has a shorter spelling
           "org.brindle.Notify.3COM.X",          // a digit in front is escaped
           "org.brindle.Notify.AB_2.X",          // an escape cut short
           "org.brindle.Notify.A-B.X",           // '-' is always escaped
           "org.brindle.Notify..X",              // empty element
           "org.brindle.Notify.__.X",
       }) {
    std::string service = "kept", topic = "kept";
    EXPECT_FALSE(UnmapAddress(name, &service, &topic)) << name;
    // A refused name leaves the caller's string as it was.
    EXPECT_EQ(service, "kept");
  }
}

TEST(MapAddress, LongNamesStayLongSoTheyCanBeRefused) {
  // Each space takes three characters, so the name has 26 + 360 = 386; MapAddress returns it whole
  // and leaves the length check to its caller.
  const std::string busName = MapAddress(std::string(120, ' '), "notify").busName;
  EXPECT_GT(busName.size(), kMaxBusNameLength);
  // Letters map one to one, so this fills exactly what the prefix, dots and topic leave over.
  const std::string longest(kMaxBusNameLength - std::string("org.brindle.Notify..NOTIFY").size(),
                            'a');
  EXPECT_EQ(MapAddress(longest, "notify").busName.size(), kMaxBusNameLength);
}

TEST(ReplyTimeout, MinutesByDefaultAndSettable) {
  struct Case {
    const char* value;  // null: unset
    int ms;
  };
  // Zero, negative, empty, trailing text and a number too large for int milliseconds all fall back
  // to 600 s; "10s" is not read as 10.
  for (const Case& c : {Case{nullptr, kDefaultReplyTimeoutSeconds * 1000}, Case{"", 600000},
                        Case{"30", 30000}, Case{"3600", 3600000}, Case{"0", 600000},
                        Case{"-5", 600000}, Case{"10s", 600000}, Case{"99999999999", 600000}}) {
    if (c.value == nullptr) {
      unsetenv("BRINDLE_NOTIFY_TIMEOUT");
    } else {
      setenv("BRINDLE_NOTIFY_TIMEOUT", c.value, 1);
    }
    EXPECT_EQ(ReplyTimeoutMs(), c.ms) << (c.value ? c.value : "unset");
  }
  // Later tests in this process would otherwise inherit the last row's value.
  unsetenv("BRINDLE_NOTIFY_TIMEOUT");
  EXPECT_GE(kDefaultReplyTimeoutSeconds, 300);
}

}  // namespace
}  // namespace brindle::notify
