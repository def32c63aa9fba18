// Numbers of the manager's window that common/layout.h does not hold: the indices of the
// editor's control arrays, and the value ranges the editor accepts.
#pragma once

#include <cstdint>
#include <string_view>

namespace brindle::manager {

// Fields of the editor, by index of txtData / comboData / chkData / Label2. Each index is
// the same for the field and its label.
inline constexpr int kFieldName = 0;
inline constexpr int kFieldConduit = 1;
inline constexpr int kFieldModule = 2;
inline constexpr int kFieldCreator = 3;
inline constexpr int kFieldRemote0 = 4;
inline constexpr int kFieldDirectory = 5;
inline constexpr int kFieldFile0 = 6;
inline constexpr int kFieldBackups = 7;
inline constexpr int kFieldSyncDirection = 8;
inline constexpr int kFieldNextSyncDirection = 9;
inline constexpr int kFieldNotify1 = 10;  // service, or command at sync start
inline constexpr int kFieldNotify2 = 11;  // topic, or command at sync end
inline constexpr int kFieldDisabled = 13;
inline constexpr int kFieldPriority = 14;
// The text fields that Brindle entries may edit (Module Name among them, then locked).
inline constexpr int kFirstBasicField = 0;
inline constexpr int kLastBasicField = 7;

// Frames of the editor, by index of frmData.
inline constexpr int kFrameConduit = 0;
inline constexpr int kFramePcConfig = 1;
inline constexpr int kFramePilotConfig = 2;
inline constexpr int kFrameHotSync = 3;
inline constexpr int kFrameNotify = 4;
inline constexpr int kFrameMisc = 5;

// optNotify indices.
inline constexpr int kOptDde = 0;
inline constexpr int kOptExecute = 1;

// btnMove indices.
inline constexpr int kMoveUp = 0;
inline constexpr int kMoveDown = 1;

// Stored sync directions the editor takes without a warning; of these, 0..3 (default)
// and -1..4 (next) become the list's choice, the rest keep the choice shown before.
inline constexpr std::int32_t kMinSyncDirection = 0;
inline constexpr std::int32_t kMaxSyncDirection = 5;
inline constexpr std::int32_t kMinNextSyncDirection = -1;
inline constexpr std::int32_t kMaxNextSyncDirection = 5;
inline constexpr std::int32_t kLastShownSyncDirection = 3;
inline constexpr std::int32_t kLastShownNextSyncDirection = 4;
inline constexpr std::int32_t kLastGlobalDumpMode = 4;

// Creator codes have four characters, packed first character highest.
inline constexpr int kCreatorLength = 4;

// Appended to the Module Name for the Data File Name of an entry without File0.
inline constexpr std::string_view kExtensionDat = ".dat";

}  // namespace brindle::manager
