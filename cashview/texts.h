// CashView's fixed texts: captions, dialog settings, export texts and messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brindle::cashview {

inline constexpr std::string_view kCaption = "CashViewer 0.6";
inline constexpr std::string_view kProgramName = "CashView";
// Notifications are answered under the program's name and under the service name that
// the money conduit's preset stores.
inline constexpr std::array<std::string_view, 2> kServiceNames = {"CashView", "PCashView"};

// List headings and the idle panel.
inline constexpr std::string_view kDateHeading = "Date";
inline constexpr std::string_view kDescriptionHeading = "Description";
inline constexpr std::string_view kAmountHeading = "Amount";
inline constexpr std::string_view kBalanceHeading = "Balance";
inline constexpr std::string_view kIdleTitle = "PilotCash .PDB Viewer";
inline constexpr std::string_view kIdleName = "CashView";
inline constexpr std::string_view kPictureFile = "cashview.bmp";

inline constexpr std::string_view kDetailCaption = "Transaction Detail:";
inline constexpr std::array<std::string_view, 8> kDetailLabels = {
    "Date:", "Time:", "Desc:", "Amount:", "Chk:", "Type:", "Repeat:", "Notes:"};
inline constexpr std::string_view kReceiptCaption = "Receipt";
inline constexpr std::string_view kClearedCaption = "Cleared";

inline constexpr std::string_view kUserCaption = "User";
inline constexpr std::string_view kSelectUserPrompt = "Please select a user from this list";
inline constexpr std::string_view kBrowseCaption = "Browse...";
inline constexpr std::string_view kQifCaption = "Export QIF";
inline constexpr std::string_view kCsvCaption = "Export CSV";

inline constexpr int kTimerInterval = 2500;
inline constexpr std::int32_t kPromptColor = 0xFFCCCC;  // light blue
inline constexpr std::int32_t kButtonFace = -1;         // the system's button-face colour

// Where the money database is looked for.
inline constexpr std::uint32_t kMoneyCreator = 0x436F696E;  // Coin
inline constexpr int kLastApplicationSearched = 10;
inline constexpr std::string_view kUsersFile = "users.dat";
inline constexpr std::string_view kBackupDatabase = "backup\\cashdb.pdb";

// The file dialogs.
inline constexpr std::string_view kOpenFilter =
    "CashDBFiles (*.pdb,*.dat) |*.pdb;*.dat| All Files (*.*) |*.*";
inline constexpr std::string_view kOpenTitle = "Select the CashDB.PDB file to view";
inline constexpr std::int32_t kOpenFlags = 0x1801;
inline constexpr std::string_view kQifFilter = "Quicken (*.qif)|*.qif| All Files (*.*)|*.*";
inline constexpr std::string_view kCsvFilter =
    "Comma Sep. Files (*.csv)|*.csv| All Files (*.*)|*.*";
inline constexpr std::string_view kSaveTitle = "Select an output file name";
inline constexpr std::int32_t kSaveFlags = 0x2006;

// Repeat kinds 0..4, in the detail frame and in the CSV export; above 4: empty.
inline constexpr std::array<std::string_view, 5> kRepeatDetail = {
    "Non Recurring", "Every Week", "Every Two Weeks", "Every Month", "End of each Month"};
inline constexpr std::array<std::string_view, 5> kRepeatCsv = {
    "No", "Every Week", "Every Two Weeks", "Every Month", "End of each Month"};

// Export texts.
inline constexpr std::string_view kQifHeader = "!Type:Bank";
inline constexpr std::string_view kCsvTitle = "PilotCash";
inline constexpr std::string_view kCsvAccountTitle = "Export of account: ";
inline constexpr std::array<std::string_view, 9> kCsvHeadings = {
    "Date", "Time", "Check#", "Description", "Amount", "Cleared", "Type", "Recurring", "Notes"};
inline constexpr std::string_view kYes = "Yes";
inline constexpr std::string_view kNo = "No";

// Messages. reason is one line.
// The file is named once, also when the reason names it already.
inline std::string LoadFailed(const std::string& file, const std::string& reason) {
  const std::string detail = reason.find(file) != std::string::npos
                                 ? "The money database cannot be shown: " + reason
                                 : "The money database " + file + " cannot be shown: " + reason;
  return detail + ".\nThe window keeps what it showed before.";
}
inline std::string ExportFailed(const std::string& file, const std::string& reason) {
  const std::string detail =
      reason.find(file) != std::string::npos ? reason : "cannot write " + file + ": " + reason;
  return "The export was not written: " + detail + ".\nThe file was left as it was.";
}

// Added to the caption when another CashView already takes the sync notifications.
inline constexpr std::string_view kNotificationsElsewhere =
    " - sync notifications go to the first CashView";

}  // namespace brindle::cashview
