/*
 * Checks the exact bytes of both export formats, built straight from a database in memory without
 * a window. The numbers handed to QifBytes and CsvBytes are record positions, so each case picks
 * the records whose values put a line or a field to the test.
 */
#include <gtest/gtest.h>

#include "cashview/qif_csv.h"
#include "cashview/tests/fixture.h"

namespace brindle::cashview {
namespace {

MoneyDatabase Sample() {
  Result<MoneyDatabase> read = ReadMoneyDatabase(testing::SampleDatabase());
  EXPECT_TRUE(read.ok()) << read.message();
  return std::move(*read);
}

TEST(QifExport, BlocksWithEveryOptionalLine) {
  const MoneyDatabase db = Sample();
  // Check number 0, blank notes and type 0 leave out their lines, whereas type 25, which has no
  // name, writes an empty L line. The amount 1234567.50 is rounded to seven digits.
  EXPECT_EQ(QifBytes(db, {0, 3, 4}),
            "!Type:Bank\r\n"
            "D1/ 5/97\r\nPGroceries\r\nT-12.5\r\nN101\r\nMWeekly shopping\r\nLFood\r\nCX\r\n^\r\n"
            "D1/ 6/97\r\nPSay \"hi\", Bob\r\nT100\r\n^\r\n"
            "D1/ 7/97\r\nPABCDEFGHIJKLMNOPQRS\r\nT1234568\r\nN70000\r\nMa b c\r\nL\r\n^\r\n");
  EXPECT_EQ(QifBytes(db, {}), "!Type:Bank\r\n");
  EXPECT_EQ(QifBytes(db, {1}, ","), "!Type:Bank\r\nD12/25/01\r\nPInterest\r\nT100\r\n^\r\n");
}

// A line end inside a value would begin a new QIF field, so a run of them becomes one blank and
// the ends are trimmed.
TEST(QifExport, EveryValueKeepsToOneLine) {
  const MoneyRecordSpec record{.hundredths = -50,
                               .day = 2,
                               .month = 1,
                               .year = 2003,
                               .type = 2,
                               .desc = "Two\nlines ",
                               .notes = "\n memo\r\n\nend \n"};
  Result<MoneyDatabase> read = ReadMoneyDatabase(testing::MakeDatabase({record}));
  ASSERT_TRUE(read.ok()) << read.message();
  MoneyDatabase& db = *read;
  db.asTypeName[2] = " Car\r\nFuel";
  EXPECT_EQ(QifBytes(db, {0}),
            "!Type:Bank\r\nD1/ 2/03\r\nPTwo lines\r\nT-0.5\r\nMmemo end\r\nLCar Fuel\r\n^\r\n");
}

TEST(CsvExport, QuotedFieldsAndMultiLineNotes) {
  const MoneyDatabase db = Sample();
  const std::string head =
      "\"PilotCash\"\r\n\"Export of account: Checking\"\r\n"
      "\"Date\",\"Time\",\"Check#\",\"Description\",\"Amount\",\"Cleared\",\"Type\",\"Recurring\","
      "\"Notes\"\r\n";
  // Unlike QIF, CSV keeps the line ends of notes, as CR LF inside the quotes, and writes a field
  // even when it is empty.
  EXPECT_EQ(
      CsvBytes(db, 0, {0, 3, 4}),
      head +
          "\"1/ 5/97\",\"9:5:0\",\"101\",\"Groceries\",\"-12.5\",\"Yes\",\"Food\",\"Every Month\","
          "\"Weekly\r\nshopping\"\r\n"
          "\"1/ 6/97\",\"0:0:0\",\"0\",\"Say \"\"hi\"\", Bob\",\"100\",\"No\",\"\",\"No\",\"\"\r\n"
          "\"1/ 7/97\",\"0:0:0\",\"70000\",\"ABCDEFGHIJKLMNOPQRS\",\"1234568\",\"No\",\"\",\"\","
          "\"a\r\nb\r\n\r\nc\"\r\n");
  EXPECT_EQ(CsvBytes(db, 0, {}), head);
  // The account's name loses its blanks; type 0 writes type name 0.
  MoneyDatabase named = Sample();
  named.asTypeName[0] = " None ";
  // The first 38 characters end with the quote right after Cash, so the trailing blank is gone.
  // Record 3 belongs to account 0: the account given here supplies the heading and does not filter
  // the records.
  EXPECT_EQ(CsvBytes(named, 3, {3}).substr(0, 38), "\"PilotCash\"\r\n\"Export of account: Cash\"");
  EXPECT_NE(CsvBytes(named, 3, {3}).find("\"No\",\"None\",\"No\""), std::string::npos);
}

}  // namespace
}  // namespace brindle::cashview
