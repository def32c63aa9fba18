// Whether a window can be opened here, and the hint for the user when it cannot. Needs
// no QApplication: it runs before one exists.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "forms/qt/view.h"

namespace brindle::forms::qt {

namespace {

bool Set(const std::function<const char*(const char*)>& getenv, const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0';
}

// The platform plugin's name as QT_QPA_PLATFORM gives it: "xcb" from "xcb:option=1", the
// first of a ';' list.
std::string PlatformName(const std::string& setting) {
  return setting.substr(0, setting.find_first_of(":;"));
}

// A path that starts this program again from where the user is: what they typed when it
// names a file, otherwise the running program's own path.
std::string ProgramPath(const char* argv0) {
  const std::string typed = argv0 != nullptr ? argv0 : "";
  std::error_code error;
  if (typed.find('/') != std::string::npos && std::filesystem::exists(typed, error)) return typed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error || self.empty() ? typed : self.string();
}

}  // namespace

std::string WhyNoDisplay(const std::function<const char*(const char*)>& environment) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)environment;
  return {};
#else
  const std::function<const char*(const char*)> getenv =
      environment ? environment : [](const char* name) -> const char* { return std::getenv(name); };
  const char* platform = getenv("QT_QPA_PLATFORM");
  const std::string name = platform != nullptr ? PlatformName(platform) : std::string();
  if (name == "xcb") {
    return Set(getenv, "DISPLAY") ? std::string() : "QT_QPA_PLATFORM is xcb and $DISPLAY is unset";
  }
  if (name.rfind("wayland", 0) == 0) {
    return Set(getenv, "WAYLAND_DISPLAY")
               ? std::string()
               : "QT_QPA_PLATFORM is " + name + " and $WAYLAND_DISPLAY is unset";
  }
  // Another platform (offscreen, vnc, eglfs, ...) brings its own screen.
  if (!name.empty()) return {};
  if (Set(getenv, "DISPLAY") || Set(getenv, "WAYLAND_DISPLAY")) return {};
  return "$DISPLAY and $WAYLAND_DISPLAY are unset";
#endif
}

}  // namespace brindle::forms::qt

namespace brindle::forms {

bool CheckDisplay(const char* argv0, const std::string& program,
                  const std::vector<CommandLineMode>& modes) {
  const std::string why = qt::WhyNoDisplay();
  if (why.empty()) return true;
  const std::string path = qt::ProgramPath(argv0);
  std::string line = program + ": no display (" + why + "): run 'xvfb-run " + path +
                     "' for the window";
  for (const CommandLineMode& mode : modes) {
    line += ", or '" + path + " " + mode.arguments + "' " + mode.gives;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  return false;
}

}  // namespace brindle::forms
