// The manager's fixed texts: captions of the window, its controls and menus, and every
// message it shows. Texts are UTF-8; they are the program's own and used byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace brindle::manager::texts {

// Supplies wording to the rest of the manager in two forms: constants that view string literals,
// valid for the whole run, and small functions that build a sentence around a key name, an error
// code or a reason at the time of the call. The functions keep no state and return a new
// std::string that the caller owns. They insert their arguments unchanged, so an argument has to
// be UTF-8 already. BrindleWindowMain turns kNotificationsElsewhere into a std::string once and
// uses that same text to extend the caption and later to find and erase the addition.
inline constexpr std::string_view kCaption = "BrindleConduit Manager 2.3";
// The name the manager takes sync notifications under (topic "notify").
inline constexpr std::string_view kServiceName = "tamsel";

// Left column.
inline constexpr std::string_view kLabel1 = "Conduit:";
inline constexpr std::string_view kMoveUp = "Move Up ^";
inline constexpr std::string_view kMoveDown = "Move Down v";
inline constexpr std::string_view kFrame1 = "Global Backup";
inline constexpr std::string_view kLabel3 = "Directory:";
inline constexpr std::string_view kDone = "Done";
inline constexpr std::string_view kUpdate = "Update";

// Frames of the editor, by index of frmData.
inline constexpr std::string_view kFrameConduit = "Conduit";
// These are separate constants, not an array: moving a line here renumbers no control, and the
// compiler does not check the order against the indexes.
inline constexpr std::string_view kFramePcConfig = "PC Config";
inline constexpr std::string_view kFramePilotConfig = "Pilot Config";
inline constexpr std::string_view kFrameHotSync = "HotSync";
inline constexpr std::string_view kFrameNotify = "Notify Application";
inline constexpr std::string_view kFrameMisc = "Misc";

// Field labels, by index of Label2.
inline constexpr std::string_view kLabelName = "Conduit Name";
inline constexpr std::string_view kLabelConduit = "Full Conduit DLL Path";
inline constexpr std::string_view kLabelModule = "Module Name";
inline constexpr std::string_view kLabelCreator = "Creator Key";
inline constexpr std::string_view kLabelRemote0 = "Pilot DB Name";
inline constexpr std::string_view kLabelDirectory = "Data Directory";
inline constexpr std::string_view kLabelFile0 = "Data File Name";
inline constexpr std::string_view kLabelBackups = "Number of Backups";
inline constexpr std::string_view kLabelSyncDirection = "Sync Dir (default)";
// Continues the caption of kLabelSyncDirection and makes sense only beside it.
inline constexpr std::string_view kLabelNextSyncDirection = "(next)";
inline constexpr std::string_view kLabelPriority = "Priority";
inline constexpr std::string_view kLabelNotifyService = "Notify App Service";
inline constexpr std::string_view kLabelNotifyTopic = "Notify App Topic";
inline constexpr std::string_view kLabelExecStart = "Execute on Sync Start";
inline constexpr std::string_view kLabelExecEnd = "Execute on Sync End";

inline constexpr std::string_view kOptDde = "DDE Notify";
inline constexpr std::string_view kOptExecute = "Execute";
inline constexpr std::string_view kChkDisabled = "Disabled";

// Menus.
inline constexpr std::string_view kMenuInstall = "&Install";
inline constexpr std::string_view kInstallTV = "Install TrillView Conduit";
inline constexpr std::string_view kInstallLV = "Install LumoView Conduit";
inline constexpr std::string_view kInstallMC = "Install Money Conduit";
inline constexpr std::string_view kInstallJolt = "Install Jolt Conduit";
inline constexpr std::string_view kInstallNew = "Install New Conduit";
// By the Windows menu convention the letter after & is the access key, here x.
inline constexpr std::string_view kExit = "E&xit";
inline constexpr std::string_view kMenuRemove = "&Remove";
inline constexpr std::string_view kRemoveTV = "Remove TrillView Conduit";
inline constexpr std::string_view kRemoveLV = "Remove LumoView Conduit";
inline constexpr std::string_view kRemoveMC = "Remove Money Conduit";
inline constexpr std::string_view kRemoveJolt = "Remove Jolt Conduit";
inline constexpr std::string_view kRemoveThis = "Remove Selected Conduit";
inline constexpr std::string_view kMenuHelp = "&Help";
inline constexpr std::string_view kAbout = "&About";
inline constexpr std::string_view kGeneralHelp = "&General Help";

// List lines: key name, separator, Name (or a component's Conduit).
inline constexpr std::string_view kListSeparator = " - ";

// Questions and messages.
inline constexpr std::string_view kAskSaveFirst =
    "The conduit data has been changed. Do you wish to save it first?";
// Names the button by its caption, so it has to change together with kUpdate.
inline constexpr std::string_view kCheckYourWork =
    "Please check your work and hit the Update button";

// The message uses the entry's own name, REMOTE0, while the editor labels that field "Pilot DB
// Name" (kLabelRemote0).
inline std::string MissingRemote0(const std::string& keyName) {
  return "Warning: each conduit entry needs a REMOTE0. The " + keyName +
         " conduit does not have one.";
}
// CREATOR is the field that the editor labels "Creator Key" (kLabelCreator).
inline std::string MissingCreator(const std::string& keyName) {
  return "Warning: each conduit entry needs a CREATOR. The " + keyName +
         " conduit does not have one.";
}
// Announces that an update replaces the stored value, so it is of use only before the user presses
// Update.
inline constexpr std::string_view kBadSyncDirection =
    "Warning: This conduit currently has incorrect information concerning the default "
    "hotsync-direction. If you update this conduit, the hotsync-direction will be changed.";
inline constexpr std::string_view kBadNextSyncDirection =
    "Warning: This conduit currently has incorrect information concerning the next "
    "hotsync-direction. If you update this conduit, the next hotsync-direction will be "
    "changed.";

// Input that Update refuses before it writes anything.
inline constexpr std::string_view kCreatorNeedsFour = "The Creator Key must have four characters.";
inline constexpr std::string_view kBackupsNotWhole = "The Number of Backups must be a whole number.";
// label goes in without an article, since "The " is supplied here: "Module Name" and
// "WINDOWS-1252" give "The Module Name holds characters that the code page WINDOWS-1252 cannot
// store." An example is U+03A9, which has no byte in Windows-1252. CodePage::FromUtf8 would turn
// it into '?', and the typed character would be lost.
inline std::string CannotStore(const std::string& label, const std::string& codePage) {
  return "The " + label + " holds characters that the code page " + codePage +
         " cannot store.";
}

// Removing entries.
inline constexpr std::string_view kCannotRemoveComponent = "You cannot remove PilotDesktop conduits";
inline constexpr std::string_view kSelectConduitFirst = "Please select a conduit in the list first.";
// code is printed as a plain decimal number, so 5 reads "(error 5)"; no system text is looked up
// for it.
inline std::string CannotDeleteKey(const std::string& keyName, long code) {
  return "The conduit entry " + keyName + " could not be removed (error " +
         std::to_string(code) + ").";
}

// Moving entries and closing gaps in their numbering.
inline constexpr std::string_view kCannotChangeComponent = "Sorry, you cannot change ";
inline constexpr std::string_view kGapDetected =
    "There is a gap detected in the numbering system for your conduits. Do you wish to have "
    "this gap repaired?";
// The sentence names the routine before the library, the reverse of the parameter order. All three
// parameters have the same type, so the compiler does not notice swapped arguments.
inline std::string RenameUnavailable(const std::string& library, const std::string& routine,
                                     const std::string& reason) {
  // reason follows after a blank line as a paragraph of its own and needs no particular
  // punctuation.
  return "The conduits cannot be renumbered: the routine " + routine + " of the library " +
         library + " cannot be used. Nothing has been changed.\n\n" + reason;
}
// Promises that nothing has been changed, so it fits only a check made before the first rename.
inline std::string MoveLeftover(const std::string& keyName) {
  return "The conduit cannot be moved: the key " + keyName +
         " is left over from a move that did not finish. Nothing has been changed.";
}
// Holds only when no rename took effect or the earlier ones were undone. When undoing fails as
// well, MoveNotUndone is the message that fits.
inline std::string MoveFailed(const std::string& from, const std::string& to, long code) {
  return "The conduit cannot be moved: renaming " + from + " to " + to + " failed (error " +
         std::to_string(code) + "). Nothing has been changed.";
}
// parked is empty when the neighbour was not moved aside yet.
inline std::string MoveNotUndone(const std::string& from, const std::string& to, long code,
                                 const std::string& parked) {
  // The list of keys is punctuated by whether parked is empty. With from A and to B it ends "keys
  // A and B."; with parked P as well it ends "keys A, B and P." The parentheses are needed because
  // + binds tighter than ?:.
  return "The conduit cannot be moved: renaming " + from + " to " + to + " failed (error " +
         std::to_string(code) + "), and the entries could not be put back. Please check the "
         "keys " + from + (parked.empty() ? " and " : ", ") + to +
         (parked.empty() ? "" : " and " + parked) + ".";
}
// For a failure in the last step: the chosen entry has already arrived, and only the neighbour is
// still under its parking name. The text therefore names parked as the key where the other entry's
// values can be found.
inline std::string MoveHalfDone(const std::string& parked, const std::string& to, long code) {
  return "The conduit was moved, but renaming " + parked + " to " + to + " failed (error " +
         std::to_string(code) + "). The key " + parked +
         " now holds the values of the other entry.";
}

// Set-up checks before an install.
inline constexpr std::string_view kHotSyncV1 =
    "Your Pilot HotSync system is set up for HotSync version 1.0. This version of the "
    "Brindle Conduit System is not compatible with HotSync 1.0, and has not been installed. "
    "Please install BRM13. Sorry.";
inline constexpr std::string_view kOldManagerFound =
    "Your computer has an installation of the Brindle Conduit Manager 1, which is not "
    "compatible with your HotSync system. Do you want to delete it";
inline constexpr std::string_view kFilesNeeded =
    "In order to install a brindle conduit, some files must be installed in your system. Is "
    "this alright?";
inline constexpr std::string_view kNoPilotDirectory =
    "The Pilot Desktop directory is not set up (value Path of the key Core). Please install "
    "the Pilot Desktop first.";
// Covers a failed copy of the library; kLibraryNotLoaded covers support files that were not found.
inline constexpr std::string_view kLibraryNotCopied =
    "The very important file \"brndl20.dll\" has not been copied to the correct place. Please "
    "make sure that this file exists in the same directory that you are using for the Conduit "
    "Manager, and that the disk with the Pilot Desktop is not write protected. Thanks.";
inline constexpr std::string_view kLibraryNotLoaded =
    "The brindle conduit system needs some system support files that were not found. Please "
    "check in your c:\\windows\\system directory for the file MSVCRT40.DLL. Also, check that "
    "you have installed the Pilot Desktop 1.1";
// Help menu. The page lies below the program's directory; a registry-style path.
inline constexpr std::string_view kHelpPage = "doc\\tamsel.htm";
// The version is written out here and again in kCaption, so both have to change together. contact
// ends the text, with no full stop added after it.
inline std::string About(const std::string& contact) {
  return "BrindleConduit Manager (tamsel)\nVersion 2.3\n\nManages the HotSync conduit "
         "entries of the Pilot Desktop set-up.\n\nContact the author at " +
         contact;
}
// reason is one line; the page is named once, by the reason when it names it already.
inline std::string HelpNotOpened(const std::string& page, const std::string& reason) {
  // Prevents a doubled full stop when reason brings its own. The empty test must come first,
  // because back() on an empty string is undefined.
  const bool ends = !reason.empty() && reason.back() == '.';
  // A plain, case-sensitive search: a page spelled differently in reason counts as not named and
  // is then printed in front.
  const bool named = reason.find(page) != std::string::npos;
  // With page P, the reason "access denied" gives "The help page P could not be opened: access
  // denied." The reason "P is missing." gives "The help page could not be opened: P is missing."
  return "The help page " + (named ? std::string() : page + " ") + "could not be opened: " +
         reason + (ends ? "" : ".");
}

// Asked when "sync finished" arrives without a "sync start" before it while the editor
// holds unsaved changes. Yes, the default answer, is the one that loses nothing.
inline constexpr std::string_view kKeepEditsAfterSync =
    "A HotSync has finished, but the conduit data has been changed here and not saved. Do "
    "you wish to keep the changes? (No reads the list again and drops them.)";

// Added to the caption when another tamsel already takes the sync notifications.
inline constexpr std::string_view kNotificationsElsewhere =
    " - sync notifications go to the first tamsel";

// Internal-error messages: "Program bug <n>" + kProgramBugTail + " " + the contact address.
inline constexpr std::string_view kProgramBugTail =
    ": the BrindleConduit Manager program has an internal problem. It is not safe to save "
    "the information that you modified. Please contact the author at";

}  // namespace brindle::manager::texts
