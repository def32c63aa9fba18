#include <gtest/gtest.h>

#include <string>

#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

TEST(MapAddress, FixedPathInterfaceAndMethod) {
  const BusAddress address = MapAddress("LumoView", "notify");
  EXPECT_EQ(address.busName, "org.brindle.Notify.LumoView.notify");
  EXPECT_EQ(address.objectPath, "/org/brindle/Notify");
  EXPECT_EQ(address.interface, "org.brindle.Notify");
  EXPECT_EQ(address.method, "Execute");
}

struct Row {
  std::string service;
  std::string topic;
  std::string busName;
};

TEST(MapAddress, EscapesEveryByteIntoOneSpelling) {
  for (const Row& row : {
           Row{"tamsel", "notify", "org.brindle.Notify.tamsel.notify"},
           Row{"PCashView", "Notify", "org.brindle.Notify.PCashView.Notify"},
           Row{"Lumo View", "notify", "org.brindle.Notify.Lumo_20View.notify"},
           Row{"back\\slash", "notify", "org.brindle.Notify.back_5Cslash.notify"},
           Row{"caf\xE9", "notify", "org.brindle.Notify.caf_E9.notify"},
           Row{"3Com", "notify", "org.brindle.Notify._33Com.notify"},
           Row{"Com3", "4", "org.brindle.Notify.Com3._34"},
           Row{"", "", "org.brindle.Notify._._"},
           Row{"a_b-c.d", "x y", "org.brindle.Notify.a_5Fb_2Dc_2Ed.x_20y"},
           Row{"_", "\xFF", "org.brindle.Notify._5F._FF"},
       }) {
    EXPECT_EQ(MapAddress(row.service, row.topic).busName, row.busName) << row.service;
    std::string service, topic;
    ASSERT_TRUE(UnmapAddress(row.busName, &service, &topic)) << row.busName;
    EXPECT_EQ(service, row.service);
    EXPECT_EQ(topic, row.topic);
  }
}

TEST(MapAddress, EveryByteRoundTripsAndGivesValidElements) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    all += one;
    const std::string busName = MapAddress(one, one + "x" + one).busName;
    for (char c : busName) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '_' || c == '.';
      ASSERT_TRUE(ok) << "byte " << b << " gives " << busName;
    }
    std::string service, topic;
    ASSERT_TRUE(UnmapAddress(busName, &service, &topic)) << b;
    EXPECT_EQ(service, one);
    EXPECT_EQ(topic, one + "x" + one);
  }
  std::string service;
  ASSERT_TRUE(UnmapAddress(MapAddress(all, "t").busName, &service, nullptr));
  EXPECT_EQ(service, all);
}

TEST(UnmapAddress, RefusesNamesThatAreNotOurs) {
  for (const char* name : {
           "org.brindle.Other.LumoView.notify",  // another prefix
           "org.brindle.Notify.LumoView",        // one element
           "org.brindle.Notify.a.b.c",           // three elements
           "org.brindle.Notify.Lumo_2cView.x",   // lower-case hex
           "org.brindle.Notify._41.x",           // "A" has a shorter spelling
           "org.brindle.Notify.3Com.x",          // a digit in front is escaped
           "org.brindle.Notify.ab_2.x",          // an escape cut short
           "org.brindle.Notify.a-b.x",           // '-' is always escaped
           "org.brindle.Notify..x",              // empty element
           "org.brindle.Notify.__.x",
       }) {
    std::string service = "kept", topic = "kept";
    EXPECT_FALSE(UnmapAddress(name, &service, &topic)) << name;
    EXPECT_EQ(service, "kept");
  }
}

TEST(MapAddress, LongNamesStayLongSoTheyCanBeRefused) {
  const std::string busName = MapAddress(std::string(120, ' '), "notify").busName;
  EXPECT_GT(busName.size(), kMaxBusNameLength);
  const std::string longest(kMaxBusNameLength - std::string("org.brindle.Notify..notify").size(),
                            'a');
  EXPECT_EQ(MapAddress(longest, "notify").busName.size(), kMaxBusNameLength);
}

}  // namespace
}  // namespace brindle::notify
