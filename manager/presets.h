// The ready-made entries of the Install menu: the values each puts into the editor, the
// word that finds an entry of that application in the list (for the already-installed
// test and the Remove menu), and its messages. Every field is used as it stands.
#pragma once

#include <string_view>

namespace brindle::manager {

struct Preset {
  std::string_view name;           // txtData(0), Name
  std::string_view creator;        // txtData(3), Creator
  std::string_view remote0;        // txtData(4), Remote0
  std::string_view directory;      // txtData(5), Directory
  std::string_view file0;          // txtData(6), File0
  std::string_view backups;        // txtData(7), Backups
  int syncDirection;               // choice of comboData(8)
  int nextSyncDirection;           // choice of comboData(9); 4 is "(default)"
  std::string_view notifyService;  // txtData(10)
  std::string_view notifyTopic;    // txtData(11)
  std::string_view searchWord;     // case-sensitive, anywhere in a list line; empty: none
  std::string_view alreadyInstalled;
  std::string_view closing;        // shown once the editor holds the entry
};

inline constexpr std::string_view kCheckAndUpdate =
    "Please check the information on the right hand side and click on the Update button";

inline constexpr Preset kTrillViewPreset = {
    "TrillView", "twTP", "trilldat", "TrillVw", "trillvw.pdb", "5", 0, 2, "TrillVw", "notify",
    "TrillView", "The TrillView conduit is already installed.", kCheckAndUpdate};
inline constexpr Preset kLumoViewPreset = {
    "LumoView", "lUMO", "lumoDB", "LumoView", "lumovw.pdb", "5", 0, 2, "LumoView", "notify",
    "LumoView", "The LumoView conduit is already installed.", kCheckAndUpdate};
inline constexpr Preset kPilotCashPreset = {
    "PilotCash", "Coin", "CashDB", "PCash", "pcash.pdb", "5", 2, 4, "PCashView", "notify",
    "PilotCash", "The PilotCash conduit is already installed.",
    "Pilot Cash uses categories. You should not do a 'bothway' sync. Use either 'Pilot to "
    "PC' or 'PC to Pilot'\r\nPlease check the information on the right hand side and click "
    "on the Update button"};
inline constexpr Preset kJoltPreset = {
    "Jolt Pilot Quick Starter", "JoLt", "JOLTDB", "jolt", "jolt.pdb", "5", 0, 2, "joltView",
    "notify", "Jolt", "The Jolt conduit is already installed.", kCheckAndUpdate};
inline constexpr Preset kNewPreset = {
    "", "", "", "", ".pdb", "5", 0, 2, "appname", "notify", "", "",
    "Please enter the appropriate information on the right hand side and click on the "
    "Update button"};

}  // namespace brindle::manager
