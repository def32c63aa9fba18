// tamsel.exe (beside this test) on a set-up written into the current user's registry
// here, used from outside as a user uses it: its list read line by line, an entry chosen
// with the mouse, a field typed into, Update and Done pressed, its message boxes
// answered. What it stored is then read back from the registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/layout.h"
#include "forms/win32/tests/program.h"
#include "manager/texts.h"

namespace brindle::forms::win32 {
namespace {

using testing::Caption;
using testing::Click;
using testing::Descendants;
using testing::FindControl;
using testing::Program;
using testing::TextOf;
using testing::Type;
using testing::WaitUntil;
namespace texts = manager::texts;

// The key that holds the whole set-up; the test owns it while it runs.
constexpr char kVendorKey[] = "Software\\Palm Computing";

// Every value below a key, by "subkey\name", with its type and bytes as stored.
using Snapshot = std::map<std::string, std::pair<DWORD, std::string>>;

void Take(HKEY key, const std::string& path, Snapshot& into) {
  char name[256];
  BYTE data[2048];
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = sizeof name;
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) {
      break;
    }
    into[path + "\\" + name] = {type, std::string(reinterpret_cast<char*>(data), dataSize)};
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY child = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    Take(child, path + "\\" + name, into);
    RegCloseKey(child);
  }
}

Snapshot TakeSnapshot() {
  Snapshot snapshot;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kVendorKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    Take(key, "", snapshot);
    RegCloseKey(key);
  }
  return snapshot;
}

// A text value as stored: its code-page bytes and the terminating zero.
std::pair<DWORD, std::string> Text(const std::string& text) {
  return {REG_SZ, text + '\0'};
}

std::string Describe(const std::pair<DWORD, std::string>& value) {
  const auto& [type, bytes] = value;
  if (type == REG_SZ && !bytes.empty() && bytes.back() == '\0') {
    return "\"" + bytes.substr(0, bytes.size() - 1) + "\"";
  }
  if (type == REG_DWORD && bytes.size() == 4) {
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(bytes[i]);
    return "#" + std::to_string(number);
  }
  return "type " + std::to_string(type) + ", " + std::to_string(bytes.size()) + " bytes";
}

// What differs from before to after, a line per value: "path: old -> new", with "none"
// for a value that is not there.
std::vector<std::string> Changes(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changes;
  const auto describe = [](const Snapshot& in, const std::string& path) {
    const auto it = in.find(path);
    return it == in.end() ? std::string("none") : Describe(it->second);
  };
  Snapshot all = before;
  all.insert(after.begin(), after.end());
  for (const auto& [path, value] : all) {
    const std::string was = describe(before, path);
    const std::string now = describe(after, path);
    if (was != now) changes.push_back(path + ": " + was + " -> " + now);
  }
  return changes;
}

// Deletes a key with everything below it; RegDeleteKey takes only keys without subkeys.
void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    children.emplace_back(name);
  }
  for (const std::string& child : children) DeleteTree(key, child);
  RegCloseKey(key);
  RegDeleteKeyA(parent, path.c_str());
}

using Value = std::pair<std::string, std::pair<DWORD, std::string>>;

Value Number(const std::string& name, std::uint32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(number >> (8 * i));
  return {name, {REG_DWORD, bytes}};
}
Value String(const std::string& name, const std::string& text) { return {name, Text(text)}; }

void PutKey(const std::string& keyName, const std::vector<Value>& values) {
  const std::string path = std::string(layout::kRoot) + "\\" + keyName;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values) {
    RegSetValueExA(key, name.c_str(), 0, value.first,
                   reinterpret_cast<const BYTE*>(value.second.data()),
                   static_cast<DWORD>(value.second.size()));
  }
  RegCloseKey(key);
}

const std::vector<std::string> kNoChanges;

// Two entries without gaps in their numbers (a gap would be a question at start): another
// conduit's, whose fields are locked, and a Brindle one, which the editor edits. The
// global backup settings are stored, so that the start stores nothing of its own.
class TamselWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A set-up found here is someone's own: the test would replace it.
    HKEY existing = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kVendorKey, 0, KEY_READ, &existing) == ERROR_SUCCESS) {
      RegCloseKey(existing);
      FAIL() << "HKEY_CURRENT_USER\\" << kVendorKey << " exists; this test runs only where "
             << "there is no Pilot Desktop set-up";
    }
    owner_ = true;
    PutKey("Application0", {String("Name", "Memo Pad"), String("Conduit", "memo20.dll"),
                             String("Module", "memo20.dll"), Number("Creator", 0x6D656D6F),
                             String("Remote0", "MemoDB"), String("Directory", "memo"),
                             String("File0", "memo.dat")});
    PutKey("Application1",
           {String("Name", "LumoView"), String("Conduit", "brndl20.dll"),
            String("Module", "brndl20.dll"), Number("Creator", 0x6C554D4F),  // lUMO
            String("Remote0", "lumoDB"), String("Directory", "LumoView"),
            String("File0", "lumovw.pdb"), Number("Backups", 5), Number("SyncDirection", 0),
            Number("NextSyncDirection", 2), String("NotifyAppService", "LumoView"),
            String("NotifyAppTopic", "notify"), Number("Disabled", 0), Number("Integrate", 0)});
    PutKey("ApplicationBC", {String("GlobalDumpDirectory", "GBackup"),
                             Number("GlobalDumpMode", 0)});
    prepared_ = TakeSnapshot();
  }
  void TearDown() override {
    if (owner_) DeleteTree(HKEY_CURRENT_USER, kVendorKey);
  }

  // Starts tamsel and waits for its window to show the list of the set-up.
  HWND Start(Program& tamsel) {
    EXPECT_TRUE(tamsel.Started());
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      window = tamsel.Window();
      list_ = window != nullptr ? ListMain(window) : nullptr;
      return list_ != nullptr && SendMessageA(list_, LB_GETCOUNT, 0, 0) == 2 &&
             IsWindowVisible(window);
    })) << "no window with the two entries: " << State(tamsel);
    return window;
  }

  // What the program shows, for a failure's message.
  static std::string State(const Program& tamsel) {
    std::string state;
    if (const int code = tamsel.WaitForExit(0); code != -1) {
      state += "ended with " + std::to_string(code) + "; ";
    }
    HWND window = tamsel.Window();
    state += window == nullptr ? "no window" : "window \"" + Caption(window) + "\"";
    if (window != nullptr) {
      state += IsWindowVisible(window) ? ", shown" : ", hidden";
      state += IsWindowEnabled(window) ? ", enabled" : ", disabled";
      if (HWND list = ListMain(window)) {
        state += ", " + std::to_string(SendMessageA(list, LB_GETCOUNT, 0, 0)) + " lines";
      }
    }
    if (HWND box = tamsel.MessageBoxWindow()) {
      state += "; a message box";
      for (HWND child : Descendants(box)) state += " \"" + Caption(child) + "\"";
    }
    return state;
  }

  // The list of entries: the one list box that is the window's own child.
  static HWND ListMain(HWND window) {
    for (HWND child : Descendants(window)) {
      if (GetParent(child) == window && lstrcmpiA(testing::ClassOf(child).c_str(), "ListBox") == 0) {
        return child;
      }
    }
    return nullptr;
  }

  std::vector<std::string> ListLines() const { return testing::ListLines(list_); }

  // A click on the middle of a list line; the list shows its top lines.
  void ClickLine(int line) const {
    const auto height = static_cast<int>(SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0));
    Click(list_, 8, height * line + height / 2);
  }

  // The edit field that a label of the editor names: the one beside it in its frame.
  static HWND Field(HWND window, std::string_view label) {
    HWND caption = FindControl(window, "Static", std::string(label));
    if (caption == nullptr) return nullptr;
    RECT at;
    GetWindowRect(caption, &at);
    HWND best = nullptr;
    LONG bestDistance = 0;
    for (HWND child : Descendants(GetParent(caption))) {
      RECT r;
      GetWindowRect(child, &r);
      if (lstrcmpiA(testing::ClassOf(child).c_str(), "Edit") != 0 || r.left < at.right) continue;
      const LONG distance = std::labs((r.top + r.bottom) - (at.top + at.bottom)) + r.left - at.right;
      if (best == nullptr || distance < bestDistance) {
        best = child;
        bestDistance = distance;
      }
    }
    return best;
  }

  // The user's way into a field and over what it holds: a click, then all of it
  // selected, so that what is typed next replaces it.
  static void TypeInto(Program& tamsel, HWND field, const std::string& text) {
    Click(field);
    ASSERT_TRUE(WaitUntil([&] { return tamsel.Focus() == field; })) << "the field took no focus";
    PostMessageA(field, EM_SETSEL, 0, -1);
    Type(field, text);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(field) == text; })) << TextOf(field);
  }

  // Waits for the message box, checks its title and text, and presses its button.
  static void Answer(Program& tamsel, const std::string& text, int button) {
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = tamsel.MessageBoxWindow()) != nullptr; }))
        << "no message box: " << text;
    HWND window = tamsel.Window();
    EXPECT_EQ(Caption(box), Caption(window));
    bool found = false;
    for (HWND child : Descendants(box)) found = found || Caption(child) == text;
    EXPECT_TRUE(found) << "the box does not say: " << text;
    HWND press = GetDlgItem(box, button);
    ASSERT_NE(press, nullptr);
    PostMessageA(press, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the box stayed";
  }

  // The Conduit Name field of the LumoView entry, once the editor shows that entry.
  HWND ChooseLumoView(HWND window) const {
    ClickLine(1);
    HWND name = Field(window, texts::kLabelName);
    EXPECT_NE(name, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return name != nullptr && TextOf(name) == "LumoView"; }))
        << TextOf(name);
    return name;
  }

  // The editor's Update and Done buttons in window (update_, done_); a window without
  // them fails the test.
  void FindEditorButtons(HWND window) {
    update_ = FindControl(window, "Button", std::string(texts::kUpdate));
    done_ = FindControl(window, "Button", std::string(texts::kDone));
    ASSERT_NE(update_, nullptr);
    ASSERT_NE(done_, nullptr);
  }

  std::string Tamsel() const { return testing::BesideMe(TAMSEL_EXE); }

  bool owner_ = false;
  Snapshot prepared_;
  HWND list_ = nullptr;
  HWND update_ = nullptr;
  HWND done_ = nullptr;
};

TEST_F(TamselWindow, ListsTheEntriesOfTheRegistryAsItsCommandLineDoes) {
  const std::vector<std::string> expected = {"Application0 - Memo Pad",
                                             "Application1 - LumoView"};
  {
    Program tamsel(Tamsel());
    HWND window = Start(tamsel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListLines(), expected);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(tamsel.WaitForExit(10000), 0);
  }

  int exitCode = 0;
  std::string printed = testing::RunForOutput(Tamsel(), "--list", &exitCode);
  EXPECT_EQ(exitCode, 0);
  std::vector<std::string> lines;
  for (size_t start = 0; start < printed.size();) {
    size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  EXPECT_EQ(lines, expected) << printed;
  EXPECT_EQ(Changes(prepared_, TakeSnapshot()), kNoChanges) << "looking changed the registry";
}

TEST_F(TamselWindow, UpdateStoresTheTypedNameAndNothingElse) {
  Program tamsel(Tamsel());
  HWND window = Start(tamsel);
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(FindEditorButtons(window));

  HWND name = ChooseLumoView(window);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(IsWindowEnabled(update_)) << "nothing is edited yet";
  TypeInto(tamsel, name, "LumoView Pro");
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(update_) != FALSE; }))
      << "typing did not enable Update";

  PostMessageA(update_, BM_CLICK, 0, 0);
  // The list is built again after the save, and Update is off until the next edit.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(update_); })) << "Update stayed on";
  const std::vector<std::string> expected = {
      "\\Pilot Desktop\\Application1\\Name: \"LumoView\" -> \"LumoView Pro\""};
  EXPECT_EQ(Changes(prepared_, TakeSnapshot()), expected);
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"Application0 - Memo Pad",
                                                   "Application1 - LumoView Pro"}));

  PostMessageA(done_, BM_CLICK, 0, 0);
  EXPECT_EQ(tamsel.WaitForExit(10000), 0);
  EXPECT_EQ(Changes(prepared_, TakeSnapshot()), expected) << "Done stored something more";
}

TEST_F(TamselWindow, RefusedCreatorKeyIsToldAndNothingIsStored) {
  Program tamsel(Tamsel());
  HWND window = Start(tamsel);
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(FindEditorButtons(window));
  ASSERT_NE(ChooseLumoView(window), nullptr);

  HWND creator = Field(window, texts::kLabelCreator);
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(TextOf(creator), "lUMO");
  TypeInto(tamsel, creator, "lUM");
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(update_) != FALSE; }));

  PostMessageA(update_, BM_CLICK, 0, 0);
  Answer(tamsel, std::string(texts::kCreatorNeedsFour), IDOK);
  EXPECT_EQ(Changes(prepared_, TakeSnapshot()), kNoChanges);
  // The edit is kept for the user to mend.
  EXPECT_EQ(TextOf(creator), "lUM");
  EXPECT_TRUE(IsWindowEnabled(update_));

  // Leaving without saving asks first; No leaves the entry as it is stored.
  PostMessageA(done_, BM_CLICK, 0, 0);
  Answer(tamsel, std::string(texts::kAskSaveFirst), IDNO);
  EXPECT_EQ(tamsel.WaitForExit(10000), 0);
  EXPECT_EQ(Changes(prepared_, TakeSnapshot()), kNoChanges);
}

}  // namespace
}  // namespace brindle::forms::win32
