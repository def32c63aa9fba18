/*
 * Makes up a small set of money data for the demo and writes it where a conduit entry can find it.
 * A fixed table of transactions is turned into records with running balances, joined with account
 * and type names, and built into a database. The registry values of the entry and the written file
 * use the same folder and file constants, so the two stay in step. Writing also adds a user list,
 * keeps files that already exist, and adds a line to the caller's report for each file written or
 * failed.
 */
#include "tools/demo/demo_money.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "cashview/money_builder.h"
#include "common/layout.h"
#include "platform/files/files.h"

namespace brindle::demo {
namespace {

constexpr std::string_view kUserName = "Demo User";
constexpr std::string_view kMoneyDirectory = "PCash";
constexpr std::string_view kMoneyFile = "pcash.pdb";

// Builds the bytes of the user list: a 1, sixteen zero bytes, then the user name and the folder
// name, each after a byte with its length. "Demo User" is preceded by 9. One byte holds the
// length, so userDir must be at most 255 bytes long.
std::string UsersFile(std::string_view userDir) {
  std::string out(1, '\1');
  out.append(16, '\0');
  out += static_cast<char>(kUserName.size());
  out += kUserName;
  out += static_cast<char>(userDir.size());
  out += userDir;
  return out;
}

using cashview::MoneyRecordSpec;

// One transaction; the balance of its account runs along.
struct Entry {
  // Index into balance in Records and into accounts in DemoMoneyDatabase, so it must stay within 0
  // to 2 unless both grow.
  int account;
  int month, day;
  // Negative for money that leaves the account.
  std::int32_t cents;
  const char* desc;
  // Position in the types array of DemoMoneyDatabase: 4 is "Fuel", for instance.
  std::uint8_t type;
  // 0 means no check, which Records also uses to decide on the receipt mark.
  std::uint32_t check = 0;
  const char* notes = "";
  std::uint8_t repeat = 0;
};

// The order counts, because balances add up row by row. Money moved between accounts takes two
// rows of opposite sign, such as 50000 for account 1 and -50000 for account 0; changing one
// without the other makes the accounts disagree.
constexpr Entry kEntries[] = {
    {0, 1, 2, 250000, "Salary January", 3, 0, "", 3},
    {0, 1, 3, -85000, "Rent", 2, 1001, "January rent\npaid by check", 3},
    {0, 1, 5, -6245, "Grocer's", 1},
    {0, 1, 7, -4010, "Filling station", 4},
    {0, 1, 9, -12999, "Power & water", 5, 1002, "Quarterly bill"},
    {1, 1, 10, 50000, "Transfer in", 7},
    {0, 1, 10, -50000, "To savings", 7},
    {2, 1, 11, -1250, "Coffee \"Bean\"", 6},
    {0, 1, 14, -5320, "Grocer's", 1, 0, "Party food:\n- cheese\n- bread\n- grapes"},
    {2, 1, 15, 10000, "Cash machine", 7},
    {0, 1, 15, -10000, "Cash machine", 7},
    {2, 1, 18, -2475, "Lunch, Anna", 6},
    {0, 1, 21, -2599, "Phone", 5, 1003},
    {0, 1, 23, -7812, "Grocer's", 1},
    {2, 1, 25, -899, "Newspaper", 10},
    {0, 1, 28, -3890, "Filling station", 4},
    {1, 1, 31, 312, "Interest", 8},
    {0, 2, 2, 250000, "Salary February", 3, 0, "", 3},
    {0, 2, 3, -85000, "Rent", 2, 1004, "February rent", 3},
    {0, 2, 6, -5833, "Grocer's", 1},
    {2, 2, 7, -1575, "Cinema", 6, 0, "Two tickets\nand popcorn"},
    {0, 2, 9, -15000, "Birthday present", 9, 1005, "For Tom"},
    {0, 2, 12, -4120, "Filling station", 4},
    {1, 2, 14, 50000, "Transfer in", 7},
    {0, 2, 14, -50000, "To savings", 7},
    {0, 2, 17, -6934, "Grocer's", 1},
    {2, 2, 19, 5000, "Cash machine", 7},
    {0, 2, 19, -5000, "Cash machine", 7},
    {2, 2, 20, -1840, "Market", 1},
    {0, 2, 23, -2599, "Phone", 5, 1006},
    {0, 2, 26, -4477, "Filling station", 4},
    {1, 2, 28, 331, "Interest", 8},
    {0, 3, 2, 250000, "Salary March", 3, 0, "", 3},
    {0, 3, 3, -85000, "Rent", 2, 1007, "March rent", 3},
    {0, 3, 4, -6102, "Grocer's", 1},
    {2, 3, 5, -650, "Bus tickets", 10},
};

std::vector<MoneyRecordSpec> Records() {
  std::vector<MoneyRecordSpec> records;
  std::int64_t balance[3] = {120000, 500000, 4000};  // opening balances in cents
  int second = 0;
  for (const Entry& e : kEntries) {
    // Added first, so that the record shows the balance after its own transaction: 120000 + 250000
    // gives 3700 whole and 0 hundredths for the first row.
    balance[e.account] += e.cents;
    MoneyRecordSpec r;
    r.attributes = static_cast<std::uint8_t>(e.account);
    // Everything before March has come through the bank.
    r.flags = e.month < 3 ? 1 : 0;
    r.checkNo = e.check;
    // Division truncates toward zero and the remainder keeps the sign, so -6245 cents becomes -62
    // and -45, with both parts negative.
    r.whole = e.cents / 100;
    r.hundredths = static_cast<std::int16_t>(e.cents % 100);
    r.balanceWhole = static_cast<std::int32_t>(balance[e.account] / 100);
    r.balanceHundredths = static_cast<std::int16_t>(balance[e.account] % 100);
    // The time is derived from the day and the row, not from a clock, so the database comes out
    // the same on each run. Day 14 gives 8 + 4 = 12 hours and 98 % 60 = 38 minutes.
    r.hour = static_cast<std::int16_t>(8 + e.day % 10);
    r.minute = static_cast<std::int16_t>((e.day * 7) % 60);
    r.second = static_cast<std::int16_t>(second++ % 60);
    r.day = static_cast<std::int16_t>(e.day);
    r.month = static_cast<std::int16_t>(e.month);
    r.year = 1998;
    r.repeat = e.repeat;
    // Set for spending without a check: -6245 with check 0 gets 1, while the rent paid by check
    // 1001 and the salary get 0.
    r.receipt = e.check == 0 && e.cents < 0 ? 1 : 0;
    r.type = e.type;
    r.desc = e.desc;
    r.notes = e.notes;
    records.push_back(std::move(r));
  }
  // A transaction deleted on the handheld stays in the file, marked.
  MoneyRecordSpec deleted = records[2];
  // The mark shares the byte with the account number, hence the |= that keeps the account.
  deleted.attributes |= 0x80;
  deleted.desc = "Deleted entry";
  records.insert(records.begin() + 3, deleted);
  return records;
}

Status WriteNew(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A folder that already exists is no error here; the test catches one that could not be made.
  if (ec) return Status::Error("cannot create the folder of " + path + ": " + ec.message());
  return files::ReplaceFile(path, [&bytes](files::Sink& sink) { return sink.Write(bytes); });
}

}  // namespace

std::vector<std::pair<std::string_view, RegValue>> MoneyEntryValues() {
  return {
      {layout::kName, RegValue(std::string("PilotCash"))},
      {layout::kConduit, RegValue(std::string(layout::kBrindleConduitDll))},
      {layout::kModule, RegValue(std::string(layout::kBrindleConduitDll))},
      {layout::kCreator, RegValue(std::int32_t{0x436F696E})},  // Coin
      {layout::kRemote0, RegValue(std::string("CashDB"))},
      {layout::kDirectory, RegValue(std::string(kMoneyDirectory))},
      {layout::kFile0, RegValue(std::string(kMoneyFile))},
      {layout::kBackups, RegValue(std::int32_t{layout::kDefaultBackups})},
      {layout::kSyncDirection, RegValue(std::int32_t{2})},
      {layout::kNotifyAppService, RegValue(std::string("PCashView"))},
      {layout::kNotifyAppTopic, RegValue(std::string(layout::kNotifyTopic))},
      {layout::kDisabled, RegValue(std::int32_t{0})},
      {layout::kIntegrate, RegValue(std::int32_t{0})},
  };
}

std::string MoneyEntryReport() {
  // PilotCash, PCashView and the topic are spelled out here, so a change in MoneyEntryValues must
  // be repeated in this text.
  return std::string(kMoneyEntryKey) +
         ": PilotCash (Brindle conduit brndl20.dll, notifies PCashView on topic notify)";
}

std::string DemoMoneyDatabase() {
  // Accounts beyond the first three stay empty strings.
  std::array<std::string, cashview::kCategoryCount> accounts;
  accounts[0] = "Checking";
  accounts[1] = "Savings";
  accounts[2] = "Cash";
  // The position is the type number used in kEntries, so names may be added at the end but not
  // reordered.
  const std::array<std::string, cashview::kTypeCount> types = {
      "",        "Groceries", "Rent",     "Salary", "Fuel", "Utilities",
      "Leisure", "Transfer",  "Interest", "Gifts",  "Other"};
  return cashview::BuildMoneyDatabase(accounts, types, Records());
}

// Handles the two files independently: a failure is reported and the loop goes on. The report
// pointer must not be null.
void WriteDemoMoneyFiles(const std::string& pilotDir, const std::string& userDirName,
                         std::vector<std::string>* report) {
  const std::string users = files::JoinPath(pilotDir, "users.dat");
  const std::string money = files::JoinPath(
      files::JoinPath(files::JoinPath(pilotDir, userDirName), std::string(kMoneyDirectory)),
      std::string(kMoneyFile));
  const std::pair<std::string, std::string> wanted[] = {{users, UsersFile(userDirName)},
                                                        {money, DemoMoneyDatabase()}};
  // Parallel to wanted: the same index picks the file and its words.
  const char* says[] = {"the user list with the user ", "a money database for CashView in "};
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    const auto& [path, bytes] = wanted[i];
    // An existing file is kept and not reported, so running the demo again does not undo changes
    // made to it.
    if (files::FileExists(path)) continue;
    if (const Status written = WriteNew(path, bytes); written.ok()) {
      report->push_back(says[i] + (i == 0 ? std::string(kUserName) + " in " + path : path));
    } else {
      report->push_back("no " + path + ": " + written.message());
    }
  }
}

}  // namespace brindle::demo
