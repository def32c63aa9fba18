// Input: service, topic and then commands, separated by zero bytes (a zero byte cannot
// travel in a command). The service and topic must map to a valid bus name that maps
// back to their folds; every command must survive its trip through UTF-8; and tamsel's
// window, handed the commands in order, is syncing exactly after a "sync start" that
// no "sync finished" has followed, with a caption that never grows past one suffix.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/services.h"
#include "manager/form1.h"
#include "platform/codepage/codepage.h"
#include "platform/notify/bus_address.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

namespace {

using namespace brindle;

// A desktop nobody sits at: questions are answered No, dialogs cancelled.
class Nobody : public forms::MessageBoxService,
               public forms::FileDialogService,
               public forms::DocumentOpener {
 public:
  forms::Answer Show(const std::string&, const std::string&, forms::Buttons buttons) override {
    return forms::IsQuestion(buttons) ? forms::Answer::kNo : forms::Answer::kOk;
  }
  forms::FileDialogResult Run(const forms::FileDialogRequest&) override { return {}; }
  Status Open(const std::string&) override { return Status::Error("no desktop"); }
};

void CheckAddress(const std::string& service, const std::string& topic) {
  const std::string busName = notify::MapAddress(service, topic).busName;
  for (char c : busName) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.';
    if (!ok) std::abort();
  }
  std::string s, t;
  if (!notify::UnmapAddress(busName, &s, &t)) std::abort();
  if (s != notify::FoldName(service) || t != notify::FoldName(topic)) std::abort();
  if (notify::FoldName(s) != s || notify::MapAddress(s, t).busName != busName) std::abort();
}

std::string& HiveDir() {
  static std::string dir;
  return dir;
}

manager::Form1& Window() {
  static Nobody nobody;
  static forms::Services services{nobody, nobody, nobody};
  static std::unique_ptr<manager::Form1> form = [] {
    char templ[] = "/tmp/fuzz-notify-XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    HiveDir() = templ;
    std::atexit([] { std::filesystem::remove_all(HiveDir()); });
    setenv("BRINDLE_HIVE", (std::string(templ) + "/hive.sqlite").c_str(), 1);
    if (!hive::Open().ok()) std::abort();
    auto made = std::make_unique<manager::Form1>(services);
    made->Load();
    return made;
  }();
  return *form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t zero; (zero = input.find('\0', start)) != std::string::npos; start = zero + 1) {
    parts.push_back(input.substr(start, zero - start));
  }
  parts.push_back(input.substr(start));
  if (parts.size() < 2) parts.resize(2);
  CheckAddress(parts[0], parts[1]);

  manager::Form1& form = Window();
  const std::string caption = "BrindleConduit Manager 2.3";
  const std::string syncing = caption + " (syncing)";
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::string& command = parts[i];
    if (codepage::FromUtf8(codepage::ToUtf8(command)) != command) std::abort();
    const bool before = !form.Enabled();
    form.LinkExecute(command);
    const bool after = command == "sync start" ? true : command == "sync finished" ? false : before;
    if (form.Enabled() == after || form.Caption() != (after ? syncing : caption)) std::abort();
  }
  form.LinkExecute("sync finished");  // the next input starts unlocked
  return 0;
}
