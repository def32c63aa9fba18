// LumoView's window: the list of BASIC programs of one database and an editor for the
// selected program. The database is written back whole when the window closes and
// before a HotSync starts, and read again when the HotSync has finished.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/pdb.h"
#include "common/registry.h"
#include "forms/form.h"
#include "lumoview/program_texts.h"
#include "platform/files/files.h"

namespace brindle::lumoview {

class Form1 : public forms::Form {
 public:
  explicit Form1(forms::Services& services);

  // Controls, in creation (tab) order.
  forms::CommandButton btnOpen;
  forms::Label Label1;
  forms::ListBox List1;
  forms::CommandButton btnNew;
  forms::CommandButton btnDelete;
  forms::Line Line1;
  forms::TextBox Text1;
  forms::Label lblStatus;
  forms::CommonDialog CommonDialog1;

  // Form state. Texts in aProgText are UTF-8 with CR LF line ends; the file holds the
  // code page's bytes with LF line ends.
  std::string sDbFile;
  PdbHeader tHeader;
  std::vector<PdbRecordEntry> aEntries;
  std::string abAppInfo;
  // Each text is made from its record's body when first shown or used; the bodies as
  // read stay in it, and a program whose text is still the one read is saved from its
  // body without converting it at all.
  ProgramTexts aProgText;
  std::int32_t nCurRec = 0;  // wide enough for every index up to 65,534
  bool bDbModified = false;
  bool bSettingText = false;
  std::string sSavedCaption;
  // The last load did not read the whole file: what was read is shown, nothing is
  // changed and nothing is written back.
  bool bReadOnly = false;
  // Between "sync start" and "sync finished".
  bool bSyncing = false;
  // Why the save at "sync start" failed, when it did: the changes exist only here, so
  // "sync finished" asks, with this reason, before reading the file again (as it does
  // for changes made when no "sync start" came before it).
  std::optional<std::string> sUnsavedAtSync;

  // Opens sFile at start, before Load, in place of the user's default database: Load
  // then opens it as Open opens the file chosen, and refuses what Open refuses (with its
  // message), a file that cannot be opened at all too; the editor then starts without a
  // database. Empty keeps the default.
  void SetStartFile(std::string sFile) { sStartFile = std::move(sFile); }

  // Writes the whole database to sDbFile without ever destroying the old file. Fails
  // (one line) when the write failed or the database is read-only; bDbModified is not
  // changed either way.
  Status SaveRecords();

  // How a save reaches the disk; files::ReplaceFile unless a test puts in another.
  std::function<Status(const std::string&, const std::function<bool(files::Sink&)>&)>
      replaceFile = files::ReplaceFile;

  // The conversions and registry access of the shared code, as procedures of the form.
  static void AddCR(std::string& s);
  static void RemoveCR(std::string& s);
  static std::int16_t SwapWord(const std::int16_t& w);
  static std::int32_t SwapLong(const std::int32_t& d);
  static std::int32_t QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue);

 private:
  std::string GetDefaultDbFile();
  // Opens sFile as the database being edited, unless it is no database file (or, with
  // bMustOpen, cannot be opened): then it tells so and keeps what is shown.
  void OpenDatabase(const std::string& sFile, bool bMustOpen);
  void LoadRecords();
  // Fills the tables and List1 from sDbFile; false when the file was not read whole.
  bool ReadTables();
  void ShowStatus();
  bool SaveReportingFailure();

  void Form_Load();
  void Form_QueryUnload(int& cancel, int unloadMode);
  void Form_LinkExecute(const std::string& command);
  void btnOpen_Click();
  void btnNew_Click();
  void btnDelete_Click();
  void List1_Click();
  void Text1_Change();

  std::string sStartFile;
};

}  // namespace brindle::lumoview
