// The manager's fixed texts: captions of the window, its controls and menus, and every
// message it shows. Texts are UTF-8; they are the program's own and used byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace brindle::manager::texts {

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
inline constexpr std::string_view kCheckYourWork =
    "Please check your work and hit the Update button";

inline std::string MissingRemote0(const std::string& keyName) {
  return "Warning: each conduit entry needs a REMOTE0. The " + keyName +
         " conduit does not have one.";
}
inline std::string MissingCreator(const std::string& keyName) {
  return "Warning: each conduit entry needs a CREATOR. The " + keyName +
         " conduit does not have one.";
}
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
inline std::string CannotStore(const std::string& label, const std::string& codePage) {
  return "The " + label + " holds characters that the code page " + codePage +
         " cannot store.";
}

// Help menu. The page lies below the program's directory; a registry-style path.
inline constexpr std::string_view kHelpPage = "doc\\tamsel.htm";
inline std::string About(const std::string& contact) {
  return "BrindleConduit Manager (tamsel)\nVersion 2.3\n\nManages the HotSync conduit "
         "entries of the Pilot Desktop set-up.\n\nContact the author at " +
         contact;
}
inline std::string HelpNotOpened(const std::string& page, const std::string& reason) {
  const bool ends = !reason.empty() && reason.back() == '.';
  return "The help page " + page + " could not be opened: " + reason + (ends ? "" : ".");
}

// Added to the caption when another tamsel already takes the sync notifications.
inline constexpr std::string_view kNotificationsElsewhere =
    " - sync notifications go to the first tamsel";

// Internal-error messages: "Program bug <n>" + kProgramBugTail + " " + the contact address.
inline constexpr std::string_view kProgramBugTail =
    ": the BrindleConduit Manager program has an internal problem. It is not safe to save "
    "the information that you modified. Please contact the author at";

}  // namespace brindle::manager::texts
