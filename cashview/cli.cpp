/*
 * Answers the command line of the money database viewer: it lists accounts or transactions, or
 * exports an account as QIF or CSV. WantsWindow tells the caller whether the arguments ask for the
 * window; the others go to RunCommandLine, which checks the mode, has Parse sort the arguments
 * into a Request, and passes that to Run. Run reads the whole database before it writes anything,
 * so an unreadable one leaves an existing export file as it was. The exit code is 0 for success, 1
 * when the work failed and 2 when the arguments were wrong.
 */
#include "cashview/cli.h"

#include <algorithm>
#include <optional>

#include "cashview/money.h"
#include "cashview/numbers.h"
#include "cashview/qif_csv.h"
#include "cashview/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"

namespace brindle::cashview {
namespace {

constexpr const char* kUsage =
    "Usage: CashView [DB | --accounts DB | --list [--account N] DB |\n"
    "                 --export-qif FILE [--account N] DB | --export-csv FILE [--account N] DB |\n"
    "                 --help | --version]\n"
    "Shows the transactions of a PilotCash money database (pcash.pdb).\n"
    "  (none)                  open the window\n"
    "  DB                      open the window on that database\n"
    "  --accounts DB           print number and name of each named account\n"
    "  --list DB               print the list lines of an account, as the window shows them\n"
    "  --export-qif FILE DB    write every transaction of an account as a QIF file\n"
    "  --export-csv FILE DB    write them as a CSV file\n"
    "  --account N             the account: its number (0-15) or its name; without it,\n"
    "                          the account the window shows first\n"
    "  --help, --version       show this text, or the version\n"
    "FILE - is standard output. The database is never changed.\n";

int Usage(std::ostream& err, const std::string& problem) {
  err << kProgramName << ": " << problem << "\n" << kUsage;
  return 2;
}

int Fail(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << "\n";
  return 1;
}

struct Request {
  std::string mode;
  std::string file;  // the export's target
  // Unset when --account was not given, which differs from an empty name: unset picks the account
  // shown first, while an empty name matches none.
  std::optional<std::string> account;
  std::string database;
};

// The request, or an exit code of 2 with the usage already written.
bool Parse(const std::vector<std::string>& args, Request* request, std::ostream& err, int* code) {
  // The caller must have made sure that there is at least one argument.
  request->mode = args[0];
  const bool exporting = request->mode == "--export-qif" || request->mode == "--export-csv";
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // With --accounts the word --account gets no special meaning and counts as a positional
    // argument, so "--accounts --account 3 DB" fails on the count below.
    if (args[i] == "--account" && request->mode != "--accounts") {
      if (i + 1 >= args.size() || request->account) {
        *code = Usage(err, "--account needs one account");
        return false;
      }
      // The next argument is taken as it stands, even if it starts with a dash, and skipped by the
      // loop.
      request->account = args[++i];
    } else {
      // Unknown options land here too, so they are noticed only if they upset the count. A file
      // name of - has to pass, as it means standard output.
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != (exporting ? 2u : 1u)) {
    *code = Usage(err, "wrong number of arguments for " + request->mode);
    return false;
  }
  if (exporting) request->file = positional[0];
  // The database comes last: "--export-csv out.csv --account 3 pcash.pdb" leaves out.csv and
  // pcash.pdb, in that order.
  request->database = positional.back();
  return true;
}

// The account the request names in db.
Result<int> Account(const MoneyDatabase& db, const Request& request) {
  if (!request.account) return db.ShownAccount(0);
  const std::string& wanted = *request.account;
  // One or two digits are tried as a number first, so an account named "7" cannot be reached by
  // that name. The limit on length also keeps std::stoi from overflowing, which would throw. "07"
  // gives account 7, while "99" is too large and goes on to the names. A number is accepted even
  // if its account has no name.
  if (!wanted.empty() && wanted.size() <= 2 &&
      wanted.find_first_not_of("0123456789") == std::string::npos) {
    const int number = std::stoi(wanted);
    if (number < kCategoryCount) return number;
  }
  for (int i = 0; i < kCategoryCount; ++i) {
    // The argument is compared as UTF-8, so the stored name is converted first. Case counts, and
    // of two accounts with the same name the lower number wins.
    if (!db.asCatName[i].empty() && codepage::ToUtf8(db.asCatName[i]) == wanted) return i;
  }
  return Status::Error("no account '" + wanted + "' in " + request.database);
}

int Run(const Request& request, std::ostream& out, std::ostream& err) {
  const Result<std::string> bytes = files::ReadFile(request.database);
  if (!bytes.ok()) return Fail(err, bytes.message());
  // The same separator goes into reading the database and writing the export, so both treat
  // amounts alike.
  const std::string decimal = LocaleDecimalSeparator();
  const Result<MoneyDatabase> read = ReadMoneyDatabase(*bytes, decimal);
  if (!read.ok()) return Fail(err, request.database + " cannot be read: " + read.message());
  const MoneyDatabase& db = *read;

  if (request.mode == "--accounts") {
    for (int i = 0; i < kCategoryCount; ++i) {
      // Unnamed accounts are left out, so the printed numbers may have gaps; they are the numbers
      // that --account takes.
      if (!db.asCatName[i].empty()) out << i << '\t' << codepage::ToUtf8(db.asCatName[i]) << '\n';
    }
    // Flushing first brings out errors of buffered output, such as a full disk, while the exit
    // code can still report them.
    out.flush();
    return out ? 0 : Fail(err, "cannot write the list");
  }
  const Result<int> chosen = Account(db, request);
  if (!chosen.ok()) return Fail(err, chosen.message());
  const int account = *chosen;
  const std::vector<int> listed = db.Listed(account);
  if (request.mode == "--list") {
    for (int i : listed) {
      // One row per transaction, as the window shows it: a line end inside a description
      // stays one blank wide.
      std::string line = codepage::ToUtf8(db.Line(static_cast<std::size_t>(i)));
      // Replacing single bytes after the conversion is sound, because in UTF-8 these two values
      // never occur inside a longer character.
      std::replace(line.begin(), line.end(), '\r', ' ');
      std::replace(line.begin(), line.end(), '\n', ' ');
      out << line << '\n';
    }
    out.flush();
    return out ? 0 : Fail(err, "cannot write the list");
  }
  // Only the two export modes get this far, so whatever is not QIF is CSV. A new mode must be
  // handled above, or it would write CSV.
  const std::string exported = request.mode == "--export-qif"
                                   ? QifBytes(db, listed, decimal)
                                   : CsvBytes(db, account, listed, decimal);
  if (request.file == "-") {
    out.write(exported.data(), static_cast<std::streamsize>(exported.size()));
    out.flush();
    return out ? 0 : Fail(err, "cannot write the export");
  }
  // The export is complete in memory by now, so no error in choosing the account or building the
  // text can interrupt the writing.
  if (const Status written = files::ReplaceFile(
          request.file, [&exported](files::Sink& sink) { return sink.Write(exported); });
      !written.ok()) {
    return Fail(err, written.message());
  }
  return 0;
}

}  // namespace

bool WantsWindow(const std::vector<std::string>& args) {
  // An empty argument does not open the window; RunCommandLine then refuses it as an unknown
  // option.
  return args.empty() || (args.size() == 1 && !args[0].empty() && args[0][0] != '-');
}

// Meant for arguments that WantsWindow turned down: a lone database path would be refused here as
// an unknown option.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no mode given");
  const std::string& mode = args[0];
  if (mode == "--help" || mode == "--version") {
    if (args.size() != 1) return Usage(err, "wrong number of arguments for " + mode);
    if (mode == "--help") {
      out << kUsage;
    } else {
      out << kCaption << "\n";
    }
    return 0;
  }
  // Checking the mode before Parse gives a mistyped option its own message instead of one about
  // the number of arguments.
  if (mode != "--accounts" && mode != "--list" && mode != "--export-qif" &&
      mode != "--export-csv") {
    return Usage(err, "unknown option '" + mode + "'");
  }
  Request request;
  int code = 0;
  if (!Parse(args, &request, err, &code)) return code;
  return Run(request, out, err);
}

}  // namespace brindle::cashview
