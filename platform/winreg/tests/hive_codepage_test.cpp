// Names fold through the process's code page, not through a fixed one: run with
// BRINDLE_CODEPAGE=CP1251 (set by CTest).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/tests/registry_contract.h"
#include "platform/winreg/tests/temp_hive.h"

namespace brindle::winreg::testing {
namespace {

TEST(HiveCodePageTest, CyrillicNamesIgnoreCaseAndSortByLetter) {
  ASSERT_EQ(codepage::Name(), "CP1251");
  TempDir dir;
  setenv("BRINDLE_HIVE", dir.File("hive.sqlite").c_str(), 1);
  hive::Reset();
  ASSERT_EQ(hive::Open(), Status());

  const std::string beetle = codepage::FromUtf8("\u0416\u0443\u043A");     // Жук
  const std::string shouted = codepage::FromUtf8("\u0436\u0423\u041A");    // жУК
  const std::string hedgehog = codepage::FromUtf8("\u0451\u0436");         // ёж
  const std::string fox = codepage::FromUtf8("\u041B\u0438\u0441\u0430");  // Лиса
  Key key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + beetle).c_str(), key.out()),
            ERROR_SUCCESS);
  ASSERT_EQ(SetText(key.get(), hedgehog.c_str(), "small"), ERROR_SUCCESS);
  Key same;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ("SOFTWARE\\" + shouted).c_str(), 0, nullptr,
                            0, 0x3F, nullptr, same.out(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Read(same.get(), codepage::FromUtf8("\u0401\u0416").c_str()).bytes,
            std::string("small", 6));

  for (const std::string& name : {fox, hedgehog}) {
    Key sibling;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + name).c_str(), sibling.out()),
              ERROR_SUCCESS);
  }
  Key software;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", software.out()), ERROR_SUCCESS);
  // Ё (U+0401) comes before Ж (U+0416) and Л (U+041B).
  EXPECT_EQ(SubkeyNames(software.get()), (std::vector<std::string>{hedgehog, beetle, fox}));
  hive::Reset();
}

}  // namespace
}  // namespace brindle::winreg::testing
