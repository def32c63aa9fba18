// LumoView's fixed texts: captions, dialog settings and messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brindle::lumoview {

inline constexpr std::string_view kCaption = "LumoView 2.0";
inline constexpr std::string_view kServiceName = "LumoView";

inline constexpr std::string_view kOpenCaption = "&Open";
inline constexpr std::string_view kProgramsCaption = "Programs:";
inline constexpr std::string_view kNewCaption = "&New";
inline constexpr std::string_view kDeleteCaption = "D&elete";
// What a screen reader calls the program text box, which has no label.
inline constexpr std::string_view kProgramTextName = "Program text";

// The default database below the user's directory; a registry-style path.
inline constexpr std::string_view kDefaultDbName = "lumoview\\lumovw.pdb";

inline constexpr std::string_view kOpenFilter =
    "LumoPad Files (*.pdb) |*.pdb|LumoPadFiles (*.dat)|*.dat|All Files (*.*) |*.*";
inline constexpr std::string_view kOpenTitle = "Browse for Input File";
inline constexpr std::int32_t kOpenFlags = 6145;

inline constexpr std::string_view kNewProgramText = "#enter text here";

// Status line: "Status: rec #3(1A2B)  len: 57   modified".
inline constexpr std::string_view kStatusRec = "Status: rec #";
inline constexpr std::string_view kStatusId = "(";
inline constexpr std::string_view kStatusLen = ")  len: ";
inline constexpr std::string_view kStatusModified = "   modified";
// Replaces the status line while a database is shown that did not load completely. The
// line is one line high: a longer note wraps and its end is cut off.
inline constexpr std::string_view kStatusIncomplete = "Read-only: file not read completely";

inline constexpr std::string_view kDeleteProblem =
    "There is a problem with the internal operation of this program. The item has NOT "
    "been deleted. Please contact the author at";

inline constexpr std::string_view kDatabaseFull =
    "The database already holds 65535 programs, the most it can hold. No program was added.";

// Takes the place of the record's number and ID at the head of the status line while the
// shown program holds characters that the code page cannot store: "1 char saved as ?
// len: 57   modified". Appended, it would wrap the line and be cut off.
inline std::string UnmappableWarning(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " char" : " chars") + " saved as ?";
}
inline constexpr std::string_view kStatusLenAfterWarning = "  len: ";

// reason is one line; it names the file itself in most cases.
inline std::string SaveFailureDetail(const std::string& file, const std::string& reason) {
  return reason.find(file) != std::string::npos ? reason : "cannot write " + file + ": " + reason;
}

inline std::string SaveFailed(const std::string& file, const std::string& reason) {
  return "The programs could not be saved: " + SaveFailureDetail(file, reason) +
         ".\nThe file was left as it was.";
}

inline std::string SaveFailedOnClose(const std::string& file, const std::string& reason) {
  return SaveFailed(file, reason) + "\n\nClose anyway and lose the changes?";
}

// Asked by Open before its dialog while the programs shown hold changes not yet saved.
inline std::string SaveBeforeOpen(const std::string& file) {
  return "The programs have been changed. Save the changes to " + file +
         " before another file is opened?\n\nNo drops them.";
}

// The Open dialog chose something that is no database file; reason is one line.
inline std::string CannotOpen(const std::string& reason) {
  return "The file could not be opened: " + reason + ".\nThe programs shown are unchanged.";
}

// Asked when a HotSync has finished after the changes could not be saved at its start
// (reason: the save's one line).
inline std::string ReloadAfterFailedSave(const std::string& file, const std::string& reason) {
  return "The changes could not be saved before the HotSync (" + SaveFailureDetail(file, reason) +
         "), so " + file + " does not hold them.\n\nRead the file again and lose the changes?";
}

// Asked when "sync finished" arrives without a "sync start" before it while changes are
// not saved.
inline std::string ReloadOverUnsavedChanges(const std::string& file) {
  return "A HotSync has finished, but the changes made here were never saved, so " + file +
         " does not hold them.\n\nRead the file again and lose the changes?";
}

}  // namespace brindle::lumoview
