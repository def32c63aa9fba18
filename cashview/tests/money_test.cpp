/*
 * Checks that PilotCash database bytes, built in memory by the fixture, turn into the amounts,
 * dates, texts and list lines that are expected, and that damaged bytes are refused with an exact
 * message. Most decoding cases go from a MoneyRecordSpec through MakeDatabase and
 * ReadMoneyDatabase to a Transaction or a list line. The number texts are checked on their own
 * first, since list lines are built from the same fixed formats. Two cases patch file offsets
 * directly and so depend on the byte layout: a 78-byte header, 8 bytes per record-list entry, then
 * a two-byte gap. The last test reads the separate users file.
 */
#include "cashview/money.h"

#include <gtest/gtest.h>

#include <utility>

#include "cashview/numbers.h"
#include "cashview/tests/fixture.h"
#include "cashview/users.h"

namespace brindle::cashview {
namespace {

using namespace testing;

// One record, decoded as the reader decodes it; the database holds its texts.
MoneyDatabase DecodeOne(const MoneyRecordSpec& record, std::string_view decimal = ".") {
  Result<MoneyDatabase> read = ReadMoneyDatabase(MakeDatabase({record}), decimal);
  // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does not compile
  // in a function that returns a MoneyDatabase.
  EXPECT_TRUE(read.ok()) << read.message();
  return std::move(*read);
}

// The general text keeps seven significant digits, so 1234567.5 becomes 1234568, while the fixed
// text writes the float's own value to two decimals. 2147483647 has no float of its own and is
// held as 2147483648, which is what the fixed text shows. A negative value that rounds to zero
// loses its sign: -0.004 gives 0.00.
TEST(MoneyNumbers, GeneralAndFixedTexts) {
  struct Case {
    float value;
    const char* separator;
    const char* general;
    const char* fixed10;
  } cases[] = {
      {12.5f, ".", "12.5", "     12.50"},
      {-3, ".", "-3", "     -3.00"},
      {1234.56f, ".", "1234.56", "   1234.56"},
      {100, ".", "100", "    100.00"},
      {0.01f, ".", "0.01", "      0.01"},
      {-0.004f, ".", "-0.004", "      0.00"},
      {-12.5f, ".", "-12.5", "    -12.50"},
      {1234567.5f, ".", "1234568", "1234567.50"},
      {-1234567.5f, ".", "-1234568", "-1234567.50"},
      {2147483647.0f, ".", "2147484000", "2147483648.00"},
      {12.5f, ",", "12,5", "     12,50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeneralNumber(c.value, c.separator), c.general) << c.value;
    std::string fixed;
    // Ten is a minimum width. -1234567.50 has eleven characters and is expected whole, not cut.
    AppendFixed2(fixed, c.value, 10, c.separator);
    EXPECT_EQ(fixed, c.fixed10) << c.value;
  }
  // Where the number of digits changes.
  const std::pair<float, const char*> widths[] = {
      {0, "0.00"},
      {9.99f, "9.99"},
      {10, "10.00"},
      {99.99f, "99.99"},
      {100, "100.00"},
      {1e9f, "1000000000.00"},
      {8589934592.0f, "8589934592.00"},
      {1e15f, "999999986991104.00"},
  };
  // Width 0 asks for the bare text. The digits are those of the nearest float, so 1e15 is expected
  // as 999999986991104.00.
  for (const auto& [value, text] : widths) {
    std::string fixed;
    AppendFixed2(fixed, value, 0, ".");
    EXPECT_EQ(fixed, text) << value;
  }
  // Every field width is the unpadded text with blanks in front, whatever the sign,
  // separator and number of digits (narrow fields are written differently).
  for (const float value : {0.0f, 0.05f, -0.05f, 7.0f, -7.25f, 12345.67f, -99999.99f,
                            1234567.0f, -9999999.0f, 99999992.0f, 1e9f}) {
    // The separator may be longer than one character; both characters of "::" count towards the
    // width.
    for (const char* separator : {".", ",", "::"}) {
      std::string bare;
      AppendFixed2(bare, value, 0, separator);
      // The bare texts run from 4 characters (0.00) to 14 (1000000000::00), so widths 0 to 20 fall
      // below, on and above each length.
      for (std::size_t width = 0; width <= 20; ++width) {
        std::string fixed = "x";  // appended behind what is there
        AppendFixed2(fixed, value, width, separator);
        const std::string padded =
            width > bare.size() ? std::string(width - bare.size(), ' ') + bare : bare;
        EXPECT_EQ(fixed, "x" + padded) << value << " " << width << " " << separator;
      }
    }
  }
}

// The amount is whole plus hundredths over 100 with each sign kept: -12 and 34 give -12 + 0.34 =
// -11.66. Month and day are padded with a blank to two characters, the year shows its last two
// digits, and the parts of the time are not padded at all.
TEST(MoneyDecoding, RecordFields) {
  struct Case {
    const char* name;
    MoneyRecordSpec record;
    float amount;
    const char* date;
    const char* time;
  } cases[] = {
      {"negative whole and hundredths",
       {.whole = -12, .hundredths = -34},
       -12.34f,
       " 1/ 1/97",
       "0:0:0"},
      {"signs added as they are", {.whole = -12, .hundredths = 34}, -11.66f, " 1/ 1/97", "0:0:0"},
      {"seven digits and a half",
       {.whole = 1234567, .hundredths = 50},
       1234567.5f,
       " 1/ 1/97",
       "0:0:0"},
      {"year 2001, two-digit month and day",
       {.hour = 23, .minute = 59, .second = 58, .day = 25, .month = 12, .year = 2001},
       0,
       "12/25/01",
       "23:59:58"},
      {"single digits", {.hour = 9, .minute = 5, .day = 5, .month = 1}, 0, " 1/ 5/97", "9:5:0"},
      {"negative date parts", {.day = -5, .month = -12, .year = -1}, 0, "12/-5/-1", "0:0:0"},
  };
  for (const Case& c : cases) {
    const MoneyDatabase db = DecodeOne(c.record);
    const Transaction t = db.Trans(0);
    // An exact comparison: the decoder must arrive at the very float that the literal stands for,
    // not merely one close to it.
    EXPECT_EQ(t.fAmount, c.amount) << c.name;
    EXPECT_EQ(t.Date(), c.date) << c.name;
    EXPECT_EQ(t.Time(), c.time) << c.name;
  }
}

TEST(MoneyDecoding, TextsFlagsAndCodes) {
  const MoneyDatabase db = DecodeOne({.flags = 0x81,
                                      .checkNo = 0xFFFFFE,
                                      .repeat = 4,
                                      .receipt = 3,
                                      .type = 19,
                                      .desc = "a\nb",
                                      .notes = "one\ntwo\r\nthree"});
  const Transaction t = db.Trans(0);
  EXPECT_EQ(t.bFlags, 0x81);
  EXPECT_TRUE(t.Cleared());
  // The check number is read as unsigned: 0xFFFFFE is 16777214, not -2.
  EXPECT_EQ(t.nCheckNo, 16777214);
  EXPECT_EQ(t.bRepeat, 4);
  EXPECT_EQ(t.bReceipt, 3);
  EXPECT_EQ(t.bType, 19);
  EXPECT_EQ(t.Desc(), "a\r\nb");
  // Every LF gains a CR, even one that already has a CR in front, so CR LF in the record becomes
  // CR CR LF.
  EXPECT_EQ(t.Notes(), "one\r\ntwo\r\r\nthree");

  // A description of 19 bytes has no terminator and is kept whole.
  EXPECT_EQ(DecodeOne({.desc = "ABCDEFGHIJKLMNOPQRS"}).Trans(0).Desc(), "ABCDEFGHIJKLMNOPQRS");
  // Shorter than the fixed part: the missing bytes are zero.
  const MoneyRecordSpec shortOne{.flags = 1, .checkNo = 7, .desc = "Short"};
  const std::string bytes = MakeDatabase({shortOne});
  // Cuts the file 38 bytes into its last record. Two characters of the description survive, so the
  // text is "Sh", and the notes and type behind it read as empty and zero. The view points into
  // bytes, which must stay alive during the read.
  const Result<MoneyDatabase> read = ReadMoneyDatabase(
      std::string_view(bytes).substr(0, bytes.size() - MoneyRecordBytes(shortOne).size() + 38));
  ASSERT_TRUE(read.ok()) << read.message();
  const Transaction cut = read->Trans(0);
  EXPECT_EQ(cut.nCheckNo, 7);
  EXPECT_EQ(cut.Desc(), "Sh");
  EXPECT_EQ(cut.Notes(), "");
  EXPECT_EQ(cut.bType, 0);
}

TEST(MoneyDecoding, ListLines) {
  const Result<MoneyDatabase> read = ReadMoneyDatabase(SampleDatabase());
  ASSERT_TRUE(read.ok()) << read.message();
  const MoneyDatabase& db = *read;
  ASSERT_EQ(db.Count(), 5u);
  //                    date  desc (19)             amount (10) balance (12)
  EXPECT_EQ(db.Line(0), " 1/ 5 Groceries              -12.50       987.50");
  EXPECT_EQ(db.Line(1), "12/25 Interest               100.00      1100.00");
  EXPECT_EQ(db.Line(4), " 1/ 7 ABCDEFGHIJKLMNOPQRS1234567.50        -3.00");
  EXPECT_TRUE(db.Trans(2).Deleted());
  EXPECT_EQ(db.Trans(2).Desc(), "Gone");  // deleted records are decoded like the others
  EXPECT_EQ(db.Trans(1).Category(), 1);
  // Record 1 is left out because it is in category 1, record 2 because it is deleted. The result
  // holds record indexes, in file order.
  EXPECT_EQ(db.Listed(0), (std::vector<int>{0, 3, 4}));
  EXPECT_THROW(db.Trans(5), std::out_of_range);

  // A description that gained CRs moves the columns right.
  const MoneyDatabase wide = DecodeOne({.desc = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj"});
  EXPECT_EQ(wide.Line(0),
            " 1/ 1 a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj      0.00         0.00");
  EXPECT_EQ(DecodeOne({.whole = 3, .hundredths = 5}, ",").Line(0),
            " 1/ 1                          3,05         0,00");
  // The description's column, whatever its field holds behind the text.
  struct Case {
    std::string desc;
    std::string column;  // from character 7 up to the amount
  } cases[] = {
      {std::string("ab\0cd", 5), "ab                 "},
      {std::string("ab\0c\nd", 7), "ab                 "},
      {"x\n", "x\r\n                "},
      {"\xE9t\xE9", "\xE9t\xE9                "},
      {std::string(18, 'z') + "\n", std::string(18, 'z') + "\r\n"},
  };
  // The text ends at the first NUL, so an LF behind it adds no CR. Padding to 19 counts the added
  // CRs: "x\n" becomes three characters and 16 blanks, while 18 letters and an LF become 20
  // characters and get none.
  for (const Case& c : cases) {
    const std::string line = DecodeOne({.desc = c.desc}).Line(0);
    // Takes off the date and its blank (6) in front, and behind it the amount (10), a blank and
    // the balance (12), which make 23. This holds only while both numbers fit their fields.
    EXPECT_EQ(line.substr(6, line.size() - 6 - 23), c.column) << c.desc;
  }
}

// The list writes a line straight from the record's whole and hundredths; it must be the
// line of the float the decoded transaction holds, also where that float is off by more
// than a cent's part (131072.01 is held as 131072.015625).
TEST(MoneyDecoding, ListLineFromTheRecordIsTheTransactionsLine) {
  std::vector<MoneyRecordSpec> records;
  // Floats lie 1/128 apart just below 131072 and 1/64 apart from there on, which is wider than a
  // cent, so both sides of that step are here. 16777217 is the first whole number a float cannot
  // hold.
  const std::int32_t wholes[] = {0,      1,       -1,      99,        100,       12345,
                                 -12345, 83886,   99999,   -99999,    100000,    -100000,
                                 131071, 131072,  -131072, 16777217,  INT32_MAX, INT32_MIN};
  // Hundredths are not limited to 99 in a record; these carry into the whole part, up to the ends
  // of the 16-bit range.
  std::vector<std::int16_t> hundredths = {100, -100, 150, 32767, -32768};
  for (int h = -99; h <= 99; ++h) hundredths.push_back(static_cast<std::int16_t>(h));
  for (const std::int32_t whole : wholes) {
    for (const std::int16_t h : hundredths) {
      // The complement gives the balance the opposite sign without overflow: ~INT32_MIN is
      // INT32_MAX, whereas negating INT32_MIN would overflow.
      records.push_back({.whole = whole, .hundredths = h, .balanceWhole = ~whole,
                         .balanceHundredths = static_cast<std::int16_t>(~h)});
    }
  }
  // Amounts of every size the fast path takes, and dates of every width.
  std::uint32_t seed = 99;
  // With the 18 * 204 = 3672 records above, this makes 23672. The total must stay below 32768,
  // because the reader refuses a count that is negative as a signed 16-bit number.
  for (int i = 0; i < 20000; ++i) {
    // The fixed seed and wrapping unsigned arithmetic give the same records in every run.
    seed = seed * 1103515245u + 12345u;
    const auto whole = static_cast<std::int32_t>(seed % 200001) - 100000;
    seed = seed * 1103515245u + 12345u;
    // The divisor runs from 1 to 1000 and spreads the amounts over different digit counts. It is
    // cast to signed because an unsigned divisor would first turn a negative whole into a huge
    // positive number.
    records.push_back({.whole = whole / static_cast<std::int32_t>(1 + seed % 1000),
                       .hundredths = static_cast<std::int16_t>(static_cast<int>(seed % 199) - 99),
                       .balanceWhole = whole,
                       .day = static_cast<std::int16_t>(static_cast<int>(seed % 300) - 100),
                       .month = static_cast<std::int16_t>(i % 20 == 0 ? -32768 : i % 13)});
  }
  for (const char* decimal : {".", ",", "::"}) {
    const Result<MoneyDatabase> read = ReadMoneyDatabase(MakeDatabase(records), decimal);
    ASSERT_TRUE(read.ok()) << read.message();
    std::string written(Transaction::LineCapacity(decimal), '\0');
    for (std::size_t i = 0; i < read->Count(); ++i) {
      const char* end = read->WriteLine(i, written.data());
      // The buffer is reused, so only the characters up to the returned end belong to this line.
      // ASSERT stops at the first difference instead of reporting thousands.
      ASSERT_EQ(std::string_view(written.data(), static_cast<std::size_t>(end - written.data())),
                read->Line(i))
          << i << " " << decimal;
    }
  }
  // The amount is held as 131072.015625 and therefore shows as 131072.02, not .01; the balance is
  // held as 99999.9921875 and still shows .99.
  const MoneyDatabase odd = DecodeOne({.whole = 131072, .hundredths = 1, .balanceWhole = 99999,
                                       .balanceHundredths = 99});
  EXPECT_EQ(odd.Line(0), " 1/ 1                     131072.02     99999.99");
}

TEST(MoneyDecoding, ApplicationInfoNames) {
  std::array<std::string, kCategoryCount> categories;
  categories[0] = "ABCDEFGHIJKLMNOP";        // 16 letters: used whole
  categories[1] = std::string(16, '\0');     // NULs only: empty
  categories[2] = "Cash";                    // padded with 12 NULs
  categories[7] = std::string("ab\0cd", 5);  // a NUL inside stays
  std::array<std::string, kTypeCount> types;
  types[0] = "Zero";
  types[19] = "0123456789";
  const Result<MoneyDatabase> read = ReadMoneyDatabase(BuildMoneyDatabase(categories, types, {}));
  ASSERT_TRUE(read.ok()) << read.message();
  const MoneyDatabase& db = *read;
  EXPECT_EQ(db.asCatName[0], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(db.asCatName[1], "");
  EXPECT_EQ(db.asCatName[2], "Cash");
  EXPECT_EQ(db.asCatName[7], std::string("ab\0cd", 5));
  EXPECT_EQ(db.asTypeName[0], "Zero");
  EXPECT_EQ(db.asTypeName[19], "0123456789");
  // A type number without a name gives an empty text rather than an error.
  EXPECT_EQ(db.TypeName(20), "");
  EXPECT_EQ(db.Count(), 0u);
}

void SetU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  // Writes the high byte first, as the file stores its numbers: 200 becomes 00 00 00 C8. The four
  // bytes must already exist, since nothing is appended.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

TEST(MoneyDecoding, BlockWhereTheHeaderPointsElsewhere) {
  // Six bytes more between the gap and the block, and the header points at the block.
  std::string bytes = SampleDatabase();
  const std::size_t listEnd = 78 + 8 * 5;
  // The list ends at 78 + 40 = 118 and the gap at 120, so the block moves from 120 to 126. A
  // reader that assumed the block follows the gap would take the filler bytes for its start.
  bytes.insert(listEnd + 2, std::string(6, '\x7F'));
  SetU32(bytes, 52, listEnd + 8);
  for (int i = 0; i < 5; ++i) {
    const std::size_t at = 78 + 8 * static_cast<std::size_t>(i);
    // Reads only the low two bytes of the offset, which is enough while the sample stays under 64
    // KB. The casts to unsigned char keep bytes from 0x80 up from being sign-extended.
    const auto old = static_cast<std::uint32_t>((static_cast<unsigned char>(bytes[at + 2]) << 8) |
                                                static_cast<unsigned char>(bytes[at + 3]));
    SetU32(bytes, at, old + 6);
  }
  const Result<MoneyDatabase> read = ReadMoneyDatabase(bytes);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read->asCatName[1], "Savings");
  EXPECT_EQ(read->asTypeName[3], " Fuel ");
  EXPECT_EQ(read->Trans(3).Desc(), "Say \"hi\", Bob");
}

TEST(MoneyDecoding, DamagedDatabasesAreRefused) {
  const std::string good = SampleDatabase();
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string pastEnd = good;
  SetU32(pastEnd, 78 + 8 * 2, 0x00FFFFFF);
  std::string descending = good;
  // Offset 200 lies inside the file but in front of record 2, so the order check is what refuses
  // it, not the check against the end.
  SetU32(descending, 78 + 8 * 3, 200);
  std::string negativeCount = good;
  // The count's high byte; 0x80 there sets the sign bit of the 16-bit count.
  negativeCount[76] = '\x80';
  std::string blockOutside = good;
  SetU32(blockOutside, 52, 0x7FFFFFFF);
  const Case cases[] = {
      {"header cut short", good.substr(0, 60), "the header is cut short"},
      {"record list cut short", good.substr(0, 78 + 8 * 3), "the record list is cut short"},
      {"count negative as a signed number", negativeCount, "the record list is cut short"},
      {"offset past the end", pastEnd, "record 2 starts past the end of the file"},
      {"offsets decrease", descending, "record 3 starts before the record in front of it"},
      {"block cut short", MakeDatabase({}).substr(0, 78 + 2 + 300),
       "the application-info block is cut short or lies outside the file"},
      {"block outside the file", blockOutside,
       "the application-info block is cut short or lies outside the file"},
  };
  for (const Case& c : cases) {
    const Result<MoneyDatabase> read = ReadMoneyDatabase(c.bytes);
    EXPECT_FALSE(read.ok()) << c.name;
    // Messages count records from 0, like Trans, so the entry patched at 8 * 2 is named record 2.
    EXPECT_EQ(read.message(), c.message) << c.name;
  }
}

TEST(Users, ReadsEntriesInFileOrder) {
  using Users = std::vector<std::pair<std::string, std::string>>;
  const std::string several =
      testing::UsersFile({{"Ann", "AnnD"}, {"Bob Smith", "Bob"}, {"C", ""}});
  // A cut file still yields the users read before the cut, together with an error that counts
  // users from 1. A file with no users is valid, but one without a single byte is an error.
  struct Case {
    const char* name;
    std::string bytes;
    Users expected;
    Status status;
  } cases[] = {
      {"no users", testing::UsersFile({}), {}, {}},
      {"one user", testing::UsersFile({{"Demo", "DemoUser"}}), {{"Demo", "DemoUser"}}, {}},
      {"several", several, {{"Ann", "AnnD"}, {"Bob Smith", "Bob"}, {"C", ""}}, {}},
      {"cut inside the second", several.substr(0, 1 + 22 + 20), {{"Ann", "AnnD"}},
       Status::Error("user 2 is cut short")},
      {"trailing bytes ignored", testing::UsersFile({{"A", "a"}}) + "junk", {{"A", "a"}}, {}},
      {"empty file", "", {}, Status::Error("the file is empty")},
  };
  for (const Case& c : cases) {
    const UsersReadResult read = ReadUsers(c.bytes);
    Users got;
    for (const PilotUser& u : read.users) got.emplace_back(u.name, u.directory);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(read.status, c.status) << c.name;
  }
}

}  // namespace
}  // namespace brindle::cashview
