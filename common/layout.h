// Where the Pilot Desktop set-up lives in the registry, and the names, codes and texts
// that the programs and the sync manager share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brindle::layout {

// Root of every key below, under HKEY_CURRENT_USER.
inline constexpr std::string_view kRoot = "Software\\Palm Computing\\Pilot Desktop";

// The path below HKEY_CURRENT_USER of subKey (one key or a path of keys) below the root;
// the root itself for an empty subKey.
inline std::string KeyPath(std::string_view subKey) {
  std::string path(kRoot);
  if (!subKey.empty()) {
    path += '\\';
    path += subKey;
  }
  return path;
}

// Subkeys of the root. Numbered keys: prefix and the number in plain decimal.
inline constexpr std::string_view kApplicationPrefix = "Application";
inline constexpr std::string_view kComponentPrefix = "Component";
inline constexpr std::string_view kGlobalBackupKey = "ApplicationBC";
inline constexpr std::string_view kHotSyncManagerKey = "HotSync Manager";
inline constexpr std::string_view kCoreKey = "Core";
inline constexpr std::string_view kPreferencesKey = "Preferences";

// Numbers the manager looks at.
inline constexpr int kLastListedApplication = 20;  // Application0..20 are listed
inline constexpr int kLastComponent = 10;          // Component0..10
inline constexpr int kLastGapScanned = 30;         // gap check over 0..30
inline constexpr int kLastOldBackupKey = 10;       // ApplicationBC0..10 (version 1)

// Access masks.
inline constexpr std::uint32_t kKeyAccess = 0x3F;
inline constexpr std::uint32_t kKeyExistsAccess = 0x19;

// Values of a conduit entry.
inline constexpr std::string_view kName = "Name";
inline constexpr std::string_view kConduit = "Conduit";
inline constexpr std::string_view kModule = "Module";
inline constexpr std::string_view kCreator = "Creator";
inline constexpr std::string_view kRemote0 = "Remote0";
inline constexpr std::string_view kDirectory = "Directory";
inline constexpr std::string_view kFile0 = "File0";
inline constexpr std::string_view kBackups = "Backups";
inline constexpr std::string_view kSyncDirection = "SyncDirection";
inline constexpr std::string_view kNextSyncDirection = "NextSyncDirection";
inline constexpr std::string_view kNotifyAppService = "NotifyAppService";
inline constexpr std::string_view kNotifyAppTopic = "NotifyAppTopic";
inline constexpr std::string_view kNotifyExecStart = "NotifyExecStart";
inline constexpr std::string_view kNotifyExecEnd = "NotifyExecEnd";
inline constexpr std::string_view kDisabled = "Disabled";
inline constexpr std::string_view kIntegrate = "Integrate";
inline constexpr std::string_view kPriority = "Priority";

// Values of the other keys.
inline constexpr std::string_view kGlobalDumpDirectory = "GlobalDumpDirectory";
inline constexpr std::string_view kGlobalDumpMode = "GlobalDumpMode";
inline constexpr std::string_view kBackupConduit = "BackupConduit";  // HotSync Manager
inline constexpr std::string_view kPath = "Path";                    // Core
inline constexpr std::string_view kLastUserDir = "LastUserDir";      // Preferences

// Recognition rules.
inline constexpr std::string_view kBrindleConduitDll = "brndl20.dll";  // any case
inline constexpr std::string_view kHotSyncV1BackupConduit = "bakcond.dll";  // exact
inline constexpr std::string_view kOldManagerName = "Conduit Manager";      // exact
inline constexpr std::string_view kOldConduitDll = "brindlc.dll";           // exact

// Defaults.
inline constexpr std::string_view kDefaultGlobalDumpDirectory = "GBackup";
inline constexpr std::int32_t kDefaultBackups = 5;

// Sync direction codes 0..3, and 4 "(default)" for the next sync only.
inline constexpr std::array<std::string_view, 5> kSyncDirectionTexts = {
    "bothway sync", "bothway sync, full data check", "Pilot overwrites PC",
    "PC overwrites Pilot", "(default)"};
inline constexpr int kNextSyncDefault = 4;

// Global backup modes 0..4.
inline constexpr std::array<std::string_view, 5> kGlobalDumpModeTexts = {
    "none", "full backup to PC", "simulated backup to PC", "backup data to PC",
    "backup apps to PC"};

// Sync notifications: the topic every program serves, and the two commands.
inline constexpr std::string_view kNotifyTopic = "notify";
inline constexpr std::string_view kSyncStart = "sync start";
inline constexpr std::string_view kSyncFinished = "sync finished";
inline constexpr std::string_view kSyncingSuffix = " (syncing)";

}  // namespace brindle::layout
