// CashView's window: the transaction list of one account of a money database, the
// detail of one transaction, the account and user selectors, and the QIF and CSV
// exports of the selected lines. It never writes the database, the registry or
// users.dat.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cashview/money.h"
#include "common/registry.h"
#include "forms/form.h"
#include "platform/files/files.h"

namespace brindle::cashview {

class Form1 : public forms::Form {
 public:
  // picture: the idle panel's picture file; empty for none.
  Form1(forms::Services& services, std::string picture = {});

  // Controls, in creation (z and tab) order.
  forms::Frame Frame4;
  forms::Label Label1;
  forms::Label Label9;
  forms::Label Label10;
  forms::Label Label11;
  forms::ListBox ListMain;
  forms::ComboBox ComboCat;
  forms::Frame Frame3;
  forms::Image Image1;
  forms::Label Label14;
  forms::Label Label13;
  forms::Frame Frame1;
  forms::Label Label2;  // "Date:"
  forms::TextBox TextDate;
  forms::Label Label3;  // "Time:"
  forms::TextBox TextTime;
  forms::Label Label4;  // "Desc:"
  forms::TextBox TextDesc;
  forms::Label Label5;  // "Amount:"
  forms::TextBox Text3;
  forms::Label Label6;  // "Chk:"
  forms::TextBox Text2;
  forms::Label Label7;  // "Type:"
  forms::ComboBox Combo3;
  forms::Label Label8;  // "Repeat:"
  forms::TextBox TextRepeat;
  forms::Label Label12;  // "Notes:"
  forms::TextBox Text4;
  forms::CheckBox Check4;
  forms::CheckBox Check1;
  forms::Frame Frame2;
  forms::ComboBox ComboUsers;
  forms::CommandButton btnOpen;
  forms::CommandButton btnQIF;
  forms::CommandButton btnCsv;
  forms::Timer Timer1;
  forms::CommonDialog CommonDialog1;

  // Form state. Paths and user directories are UTF-8; the database's texts stay the
  // code page's bytes.
  std::string sPilotDir;
  std::vector<std::string> asUserDir;
  std::string sDbFile;
  // The user line of the database shown (-1: none, or a file chosen with Browse); a
  // choice that cannot be shown puts the selector back on it.
  int nShownUser = -1;
  bool bRestoringUser = false;
  std::int16_t nCurCat = 0;
  std::int32_t nCurRec = 0;  // wide enough for every record index
  std::int16_t nTimerTicks = 0;
  std::string sSavedCaption;
  bool bSyncing = false;
  std::string sStartFile;  // shown at load; empty for none
  MoneyDatabase tDb;  // aTrans, asCatName, asTypeName of the database shown
  std::string sDecimal;  // the locale's decimal separator, in the code page

  void FillUserSelectionBox();
  void ShowRecords();
  // Shows the database at path as Browse shows a chosen file: on failure a message names
  // the file and what is wrong, and the window keeps what it showed. False on failure.
  bool OpenDatabase(std::string path);
  // A database to show once the form has loaded, as if the user had browsed to it (the
  // file named on the command line). A relative path counts from the current directory.
  void OpenAtLoad(std::string path);
  // The full path of the money database of the user with this directory name.
  std::string FindDatabaseFile(const std::string& userDir);

  // How an export reaches the disk; files::ReplaceFile unless a test puts in another.
  std::function<Status(const std::string&, const std::function<bool(files::Sink&)>&)>
      replaceFile = files::ReplaceFile;

  // The conversions and registry access of the shared code, as procedures of the form.
  static void AddCR(std::string& s);
  static std::int16_t SwapWord(const std::int16_t& w);
  static std::int32_t SwapLong(const std::int32_t& d);
  static std::int32_t SwapUInt(const std::int32_t& d);
  static std::int32_t QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue);

 private:
  void Layout();
  void LayoutDetail();
  void Wire();
  // Reads and decodes sDbFile whole, then shows it; on failure the window keeps what it
  // showed and a message names the file and the damage.
  bool LoadDatabase();
  void ShowDatabase(MoneyDatabase db);
  std::vector<int> SelectedTransactions() const;
  void Export(bool qif);

  // ListMain's lines of tDb, each made when it is first read; made anew with tDb.
  std::shared_ptr<const forms::ListBox::LineTexts> tLines;

  void Form_Load();
  void Form_LinkExecute(const std::string& command);
  void ComboUsers_Click();
  void btnOpen_Click();
  void Timer1_Timer();
  void ComboCat_Click();
  void ListMain_Click();
  void btnQIF_Click();
  void btnCsv_Click();
};

}  // namespace brindle::cashview
