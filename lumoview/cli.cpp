#include "lumoview/cli.h"

#include <cstdio>
#include <string_view>

#include "common/conversions.h"
#include "common/pdb.h"
#include "lumoview/extract.h"
#include "lumoview/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"

namespace brindle::lumoview {
namespace {

constexpr const char* kUsage =
    "Usage: LumoView [FILE | --list DB | --extract DIR DB | --help | --version]\n"
    "Edits the BASIC programs of a LumoPad database (lumovw.pdb).\n"
    "  (none)            open the window on the user's default database\n"
    "  FILE              open the window on the database FILE\n"
    "  --list DB         print index, unique ID, attributes and first line of each program\n"
    "  --extract DIR DB  write each program to DIR/<index>.bas\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "Deleted programs are left out. Neither mode changes the database.\n";

int Usage(std::ostream& err, const std::string& problem) {
  err << "LumoView: " << problem << "\n" << kUsage;
  return 2;
}

int Fail(std::ostream& err, const std::string& message) {
  err << "LumoView: " << message << "\n";
  return 1;
}

// The database, complete, its bodies kept in the file image.
Result<PdbDatabase> Read(const std::string& path) {
  Result<std::string> bytes = files::ReadFile(path, kPdbMaxFileSize);
  if (!bytes.ok()) return bytes.status();
  PdbReadResult read = ReadPdbImage(std::move(*bytes));
  if (!read.ok()) return read.status.WithContext(path + " could not be read completely");
  return std::move(read.database);
}

// Text for a terminal, appended to *out: control characters other than tab (C0, DEL
// and C1) become \xNN, so that bytes of a database cannot move the cursor or retitle
// the window.
void AppendForTerminal(std::string_view utf8, std::string* out) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    unsigned control = 0x100;
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) control = byte;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        control = next;
        ++i;
      }
    }
    if (control == 0x100) {
      out->push_back(static_cast<char>(byte));
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", control);
    out->append(escaped);
  }
}

// A program's first line as the handheld holds it: up to the first zero byte or LF,
// without CRs.
std::string_view FirstLine(std::string_view body, std::string* withoutCR) {
  std::string_view line = body.substr(0, body.find('\0'));
  line = line.substr(0, line.find('\n'));
  if (line.find('\r') == std::string_view::npos) return line;
  withoutCR->assign(line);
  RemoveCR(*withoutCR);
  return *withoutCR;
}

// The lines go out in blocks of this size rather than a write per field.
constexpr std::size_t kOutputBlock = 1 << 16;

int List(const std::string& path, std::ostream& out, std::ostream& err, bool toTerminal) {
  const Result<PdbDatabase> read = Read(path);
  if (!read.ok()) return Fail(err, read.message());
  const PdbDatabase& db = *read;
  std::string lines;
  lines.reserve(2 * kOutputBlock);
  std::string line;
  std::string shown;
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    const PdbRecordEntry& entry = db.entries[i];
    if (entry.Deleted()) continue;
    char fields[40];
    const int size = std::snprintf(fields, sizeof fields, "%zu\t%X\t0x%02X\t", i,
                                   static_cast<unsigned>(entry.UniqueId()),
                                   static_cast<unsigned>(entry.attributes >> 24));
    lines.append(fields, static_cast<std::size_t>(size));
    const std::string_view first = FirstLine(db.records[i], &line);
    if (toTerminal) {
      shown.clear();
      codepage::AppendUtf8(first, &shown);
      AppendForTerminal(shown, &lines);
    } else {
      codepage::AppendUtf8(first, &lines);
    }
    lines.push_back('\n');
    if (lines.size() >= kOutputBlock) {
      out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
      lines.clear();
    }
  }
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  out.flush();
  return out ? 0 : Fail(err, "cannot write the list");
}

}  // namespace

bool WantsWindow(const std::vector<std::string>& args) {
  return args.empty() || (args.size() == 1 && !args[0].empty() && args[0][0] != '-');
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool outIsTerminal) {
  if (args.empty()) return Usage(err, "no mode given");
  const std::string& mode = args[0];
  if (mode == "--help" && args.size() == 1) {
    out << kUsage;
    return 0;
  }
  if (mode == "--version" && args.size() == 1) {
    out << kCaption << "\n";
    return 0;
  }
  if (mode == "--list" && args.size() == 2) return List(args[1], out, err, outIsTerminal);
  if (mode == "--extract" && args.size() == 3) return ExtractPrograms(args[1], args[2], err);
  if (mode == "--help" || mode == "--version" || mode == "--list" || mode == "--extract") {
    return Usage(err, "wrong number of arguments for " + mode);
  }
  return Usage(err, "unknown option '" + mode + "'");
}

}  // namespace brindle::lumoview
