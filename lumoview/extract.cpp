#include "lumoview/extract.h"

#include <string_view>

#include "common/conversions.h"
#include "common/pdb.h"
#include "platform/files/batch_writer.h"
#include "platform/files/files.h"

namespace brindle::lumoview {
namespace {

int Fail(std::ostream& err, const std::string& message) {
  err << "LumoView: " << message << "\n";
  return 1;
}

}  // namespace

int ExtractPrograms(const std::string& dir, const std::string& database, std::ostream& err) {
  const Result<std::string> bytes = files::ReadFile(database);
  if (!bytes.ok()) return Fail(err, bytes.message());
  const PdbReadResult read = ReadPdb(*bytes);
  if (!read.ok()) {
    return Fail(err, database + " could not be read completely: " + read.status.message());
  }
  files::BatchWriter writer;
  if (const Status opened = writer.Open(dir); !opened.ok()) return Fail(err, opened.message());
  const PdbDatabase& db = read.database;
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    if (db.entries[i].Deleted()) continue;
    const std::string_view body = db.records[i];
    const std::string_view text = body.substr(0, body.find('\0'));
    const std::string name = std::to_string(i) + ".bas";
    Status written;
    if (files::kCrLfLineEnds) {
      std::string pc(text);
      AddCR(pc);
      written = writer.Write(name, pc);
    } else {
      written = writer.Write(name, text);
    }
    if (!written.ok()) return Fail(err, written.message());
  }
  return 0;
}

}  // namespace brindle::lumoview
