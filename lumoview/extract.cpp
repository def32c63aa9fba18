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
  std::string bytes;
  std::string error;
  if (!files::ReadFile(database, &bytes, &error)) return Fail(err, error);
  const PdbReadResult read = ReadPdb(bytes);
  if (!read.Complete()) {
    return Fail(err, database + " could not be read completely: " + read.Describe());
  }
  files::BatchWriter writer;
  if (!writer.Open(dir, &error)) return Fail(err, error);
  const PdbDatabase& db = read.database;
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    if (db.entries[i].Deleted()) continue;
    const std::string_view body = db.records[i];
    const std::string_view text = body.substr(0, body.find('\0'));
    const std::string name = std::to_string(i) + ".bas";
    bool written = false;
    if (files::kCrLfLineEnds) {
      std::string pc(text);
      AddCR(pc);
      written = writer.Write(name, pc, &error);
    } else {
      written = writer.Write(name, text, &error);
    }
    if (!written) return Fail(err, error);
  }
  return 0;
}

}  // namespace brindle::lumoview
