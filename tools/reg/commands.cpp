// Argument parsing and dispatch. Each command states which options it takes; anything
// else is wrong usage (exit 2) before the hive is touched.
#include "tools/reg/commands.h"

#include <cstring>
#include <iostream>
#include <set>

#include "brindle_config.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"
#include "tools/reg/command_line.h"
#include "tools/reg/messages.h"
#include "tools/reg/unicode.h"

namespace brindle::reg {
namespace {

// Changes only the ASCII letters, whatever the locale: 'V' (86) becomes 'v' (118), while the bytes
// of a longer UTF-8 character stay as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// One row of the table that drives both parsing and dispatch. operands is the exact number
// required, and an option missing from options is refused before run is called.
struct CommandSpec {
  const char* name;
  std::size_t operands;
  const char* operandText;
  std::set<std::string> options;  // without the leading '/'
  int (*run)(const Options&, Console&);
};

// Names and options have to be in lower case here, because what the user typed is lowered before
// it is compared.
const CommandSpec kCommands[] = {
    {"query", 1, "KEY", {"v", "ve", "s"}, Query},
    {"add", 1, "KEY", {"v", "ve", "t", "d", "f"}, Add},
    {"delete", 1, "KEY", {"v", "ve", "va", "f"}, Delete},
    {"import", 1, "FILE", {}, Import},
    {"export", 2, "KEY FILE", {"y"}, Export},
};

// One line, as every failure is; the usage itself is one "reg /?" away.
int Usage(std::ostream& err, std::string_view problem) {
  err << "ERROR: Invalid syntax: " << problem << ". Type \"reg /?\" for usage.\n";
  return kExitUsage;
}

// "/v", "-VE", "/?": one or two letters after the mark. Anything longer, such as an
// absolute path "/tmp/x.reg", is an operand.
bool IsOption(std::string_view arg) {
  // The length counts the mark, so "/v" and "/ve" pass, while a lone "/" is an operand. A
  // two-letter path such as "/ab" is taken for an option too.
  if (arg.size() < 2 || arg.size() > 3 || (arg.front() != '/' && arg.front() != '-')) return false;
  for (const char c : arg.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '?')) return false;
  }
  return true;
}

// Fills options from args[1..]; returns the problem for the usage line, or "".
std::string ParseOptions(const CommandSpec& entry, const std::vector<std::string>& args,
                         Options* options) {
  // Holds the lowered names without their mark, so "/V" and "-v" count as the same option given
  // twice.
  std::set<std::string> seen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) {
      options->operands.push_back(arg);
      continue;
    }
    const std::string name = Lower(std::string_view(arg).substr(1));
    if (entry.options.count(name) == 0) return "unknown option " + arg + " for " + entry.name;
    if (!seen.insert(name).second) return "option " + arg + " given twice";
    const bool takesArgument = name == "v" || name == "t" || name == "d";
    // Checked before ++i reads the next argument: in "add KEY /v" the option has index 2 of 3, so
    // it is reported. The value itself may look like an option: "/v /f" names a value "/f" and
    // doesn't set force.
    if (takesArgument && i + 1 >= args.size()) return "option " + arg + " needs a value";
    if (name == "v") options->valueName = args[++i];
    if (name == "t") options->type = args[++i];
    if (name == "d") options->data = args[++i];
    // Or-ed in, because this runs for each option and a plain assignment would clear a flag that
    // an earlier one had set.
    options->defaultValue |= name == "ve";
    options->allValues |= name == "va";
    options->recurse |= name == "s";
    options->force |= name == "f";
    options->overwriteFile |= name == "y";
  }
  // "/v X /ve" counts 2 and is refused. A count of 0 passes here, so the commands have to deal
  // with no choice at all.
  const int valueChoices = (options->valueName ? 1 : 0) + (options->defaultValue ? 1 : 0) +
                           (options->allValues ? 1 : 0);
  if (valueChoices > 1) return "/v, /ve and /va exclude each other";
  if (options->operands.size() != entry.operands) {
    return std::string(entry.name) + " needs " + entry.operandText;
  }
  return "";
}

}  // namespace

bool Console::Confirm(std::string_view question) {
  // Flushed so that the question is visible before getline blocks.
  out << question << ' ' << std::flush;
  std::string answer;
  // End of input counts as No, so a run without anyone to answer confirms nothing. The line feed
  // ends the question's line, which no typed Enter did.
  if (!std::getline(in, answer)) {
    out << '\n';
    return false;
  }
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
  // Only trailing spaces and a carriage return were cut, so " y" with a leading space is still No.
  const std::string lower = Lower(answer);
  return lower == "yes" || lower == "y";
}

int Console::Fail(std::string_view line) {
  err << line << '\n';
  return kExitFailure;
}

int Console::Succeed() {
  out << text::kSuccess << '\n';
  return kExitOk;
}

SystemCodec::SystemCodec() : page_(codepage::Current()) {
  for (int b = 0; b < 256; ++b) {
    const std::string one = page_.ToUtf8(std::string(1, static_cast<char>(b)));
    std::string wide;
    regfile::Utf8ToUtf16Le(one, &wide);
    // A byte's text takes at most the 4 bytes of its slot, and the cap keeps the copy inside it.
    // For 'A' the slot holds 41 00 and the size is 2.
    size16_[b] = static_cast<unsigned char>(wide.size() < 4 ? wide.size() : 4);
    wide.copy(utf16_[b].data(), size16_[b]);
  }
}

void SystemCodec::AppendUtf16Le(std::string_view bytes, std::string* out) const {
  const std::size_t start = out->size();
  // Makes room for the worst case of 4 bytes per input byte, after what out already holds. That
  // lets the loop copy a fixed 4 bytes each time without running past the end.
  out->resize(start + 4 * bytes.size());
  char* end = out->data() + start;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    std::memcpy(end, utf16_[b].data(), 4);
    // Moves on by the real size only, so the next copy overwrites the unused rest of the slot. For
    // "AB" the room is 8 bytes, the copies start at 0 and 2, and the final resize keeps 4.
    end += size16_[b];
  }
  out->resize(static_cast<std::size_t>(end - out->data()));
}

std::string SystemCodec::ToUtf8(std::string_view bytes) const {
  return codepage::ToUtf8(bytes);
}

void SystemCodec::AppendUtf8(std::string_view bytes, std::string* out) const {
  page_.AppendUtf8(bytes, out);
}

std::string SystemCodec::FromUtf8(std::string_view utf8, std::size_t* unmappable) const {
  return codepage::FromUtf8(utf8, unmappable);
}

std::string SystemCodec::Name() const { return codepage::Name(); }

// The cause goes inside the parentheses after the number; a status other than these two gives the
// number alone.
std::string RegistryError(std::string_view what, long status) {
  // The causes a user can do something about, named.
  const char* cause = status == ERROR_DISK_FULL       ? ": the disk is full"
                      : status == ERROR_ACCESS_DENIED ? ": access denied"
                                                      : "";
  return "ERROR: " + std::string(what) + " failed (registry error " + std::to_string(status) +
         cause + ").";
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  if (args.empty()) return Usage(err, "no command");
  // Help and version are answered before the hive is opened, so they work even when it can't be.
  if (args.size() == 1 && (args[0] == "/?" || args[0] == "-?" || Lower(args[0]) == "--help")) {
    out << text::kUsage;
    return kExitOk;
  }
  if (args.size() == 1 && Lower(args[0]) == "--version") {
    out << "reg " << BRINDLE_VERSION << "\n";
    return kExitOk;
  }
  const std::string command = Lower(args[0]);
  for (const CommandSpec& entry : kCommands) {
    if (command != entry.name) continue;
    // Has to come before ParseOptions, which would refuse "?" as an unknown option, since no row
    // of the table lists it.
    if (args.size() == 2 && (args[1] == "/?" || args[1] == "-?")) {
      out << text::kUsage;
      return kExitOk;
    }
    Options options;
    // Wrong usage returns here, before hive::Open.
    if (const std::string problem = ParseOptions(entry, args, &options); !problem.empty()) {
      return Usage(err, problem);
    }
    Console console{in, out, err};
    // A notice about the code page comes before a hive error that it may explain.
    codepage::Current();
    if (const Status opened = hive::Open(); !opened.ok()) {
      return console.Fail("ERROR: " + opened.message());
    }
    return entry.run(options, console);
  }
  // Reached only when no row of the table has the command's name.
  return Usage(err, "unknown command " + args[0]);
}

}  // namespace brindle::reg
