// Reading and writing the program database, and the status line.
#include <cstdio>

#include "common/conversions.h"
#include "common/layout.h"
#include "lumoview/form1.h"
#include "lumoview/program_text.h"
#include "lumoview/texts.h"
#include "platform/codepage/codepage.h"

namespace brindle::lumoview {

std::string Form1::GetDefaultDbFile() {
  std::string result;
  const std::string key = layout::KeyPath(layout::kPreferencesKey);
  HKEY hKey = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, layout::kKeyAccess, &hKey) != ERROR_SUCCESS) {
    return result;
  }
  RegValue vValue;
  if (QueryValueEx(hKey, std::string(layout::kLastUserDir), vValue) == 0 &&
      std::holds_alternative<std::string>(vValue)) {
    result = files::ResolvePath(
        files::JoinPath(std::get<std::string>(vValue), std::string(kDefaultDbName)));
  }
  RegCloseKey(hKey);
  return result;
}

void Form1::LoadRecords() {
  bDbModified = false;
  List1.Clear();
  bReadOnly = !ReadTables();

  Text1.SetEnabled(false);
  Text1.SetLocked(bReadOnly);
  nCurRec = 0;
  if (List1.ListCount() > 0) {
    List1.SetListIndex(0);
    btnNew.SetEnabled(!bReadOnly);
    btnDelete.SetEnabled(!bReadOnly);
    List1.SetEnabled(true);
  } else {
    bSettingText = true;
    Text1.SetText({});
    bSettingText = false;
    if (bReadOnly) {
      btnNew.SetEnabled(false);
      btnDelete.SetEnabled(false);
    }
  }
  if (bReadOnly) {
    const bool missing = !files::FileExists(sDbFile);
    lblStatus.SetCaption(missing ? std::string() : std::string(kStatusIncomplete));
  } else if (List1.ListCount() == 0) {
    lblStatus.SetCaption({});
  }
  bDbModified = false;
}

bool Form1::ReadTables() {
  // The tables are emptied first, so that programs of the previous database can never
  // end up in this file.
  tHeader = PdbHeader{};
  aEntries.clear();
  abAppInfo.clear();
  aProgText.clear();

  Result<std::string> bytes = files::ReadFile(sDbFile, kPdbMaxFileSize);
  // No file, or one that cannot be read: the editor has no database.
  if (!bytes.ok()) return false;
  PdbReadResult read = ReadPdbImage(std::move(*bytes));
  PdbDatabase& db = read.database;
  tHeader = db.header;
  abAppInfo = std::move(db.appInfo);
  // Only records whose bodies were read are held.
  db.entries.resize(db.records.size());
  aEntries = std::move(db.entries);
  tHeader.recordCount = static_cast<std::uint16_t>(aEntries.size());
  // AddCR, in UTF-8, for each program when it is first shown or used.
  aProgText.Load(std::move(db.records));
  // The list's lines are the same texts, made as the list reads them.
  std::vector<std::int32_t> lines;
  lines.reserve(aProgText.size());
  for (std::size_t i = 0; i < aProgText.size(); ++i) {
    if (!aEntries[i].Deleted()) lines.push_back(static_cast<std::int32_t>(i));
  }
  List1.AddItems(aProgText.Loaded(), lines);
  return read.ok();
}

Status Form1::SaveRecords() {
  if (bReadOnly) return Status::Error("the database was not read completely");
  PdbDatabase db;
  db.header = tHeader;
  db.entries = aEntries;
  db.appInfo = abAppInfo;
  const PdbBodies& loadedBodies = aProgText.Bodies();
  db.records.reserve(aProgText.size(), loadedBodies.Bytes().size());
  for (std::size_t i = 0; i < aProgText.size(); ++i) {
    // Only the programs that changed are converted; the others keep the bytes they had
    // (and one never shown is not made into a text at all).
    if (aProgText.AsLoaded(i) ||
        (i < loadedBodies.size() && IsProgramText(aProgText[i], loadedBodies[i]))) {
      const std::string_view loaded = loadedBodies[i];
      if (SavesAsItself(loaded)) {
        db.records.push_back(loaded);
      } else {
        db.records.push_back(SavedBody(loaded));
      }
      continue;
    }
    std::string body = codepage::FromUtf8(aProgText[i]);
    RemoveCR(body);
    body.push_back('\0');
    db.records.push_back(body);
  }
  return replaceFile(sDbFile, [&db](files::Sink& sink) { return WritePdb(db, sink); });
}

void Form1::ShowStatus() {
  if (bReadOnly) {
    lblStatus.SetCaption(std::string(kStatusIncomplete));
    return;
  }
  const auto record = static_cast<std::size_t>(nCurRec);
  if (record >= aProgText.size()) return;
  const PdbRecordEntry& entry = aEntries[record];
  std::size_t unmappable = 0;
  codepage::FromUtf8(aProgText[record], &unmappable);
  std::string status;
  if (unmappable > 0) {
    status = UnmappableWarning(unmappable) + std::string(kStatusLenAfterWarning);
  } else {
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(entry.UniqueId()));
    status = std::string(kStatusRec) + std::to_string(nCurRec) + std::string(kStatusId) + id +
             std::string(kStatusLen);
  }
  status += std::to_string(codepage::Length(aProgText[record]));
  if (entry.Dirty()) status += kStatusModified;
  lblStatus.SetCaption(std::move(status));
}

}  // namespace brindle::lumoview
