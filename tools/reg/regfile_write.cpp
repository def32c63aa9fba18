// Writing .reg files the way the system's registry editor lays them out: header, blank
// line, then each key's section followed by a blank line; CRLF throughout; long hex
// lists wrapped with a trailing '\' and two blanks of indent.
#include <cstdio>

#include "tools/reg/regfile.h"
#include "tools/reg/regfile_syntax.h"
#include "tools/reg/unicode.h"

namespace brindle::regfile {
namespace {

constexpr std::size_t kLineWidth = 80;

bool Writable(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Text that a quoted string carries unchanged: exactly one terminator, at the end, and
// no line break (a reader takes those for the end of the line).
bool FitsQuoted(std::string_view data) {
  if (data.empty() || data.back() != '\0') return false;
  return Writable(data.substr(0, data.size() - 1));
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

class Writer {
 public:
  Writer(Form form, const Codec& codec) : form_(form), codec_(codec) {}
  bool Add(const Operation& op, std::string* reason);
  std::string Finish();

 private:
  // Names and strings in the file's own characters.
  std::string Text(std::string_view hiveBytes) const {
    return form_ == Form::kVersion5 ? codec_.ToUtf8(hiveBytes) : std::string(hiveBytes);
  }
  // The part after '=' of a value line that starts with line.
  void Data(const Operation& op, std::string line);
  void HexList(std::string_view bytes, std::size_t column);

  Form form_;
  const Codec& codec_;
  std::string out_;
  bool inSection_ = false;
};

bool Writer::Add(const Operation& op, std::string* reason) {
  const std::string where =
      std::string(kRoot) + (op.key.empty() ? "" : "\\") + codec_.ToUtf8(op.key);
  using Kind = Operation::Kind;
  if (op.kind == Kind::kCreateKey || op.kind == Kind::kDeleteKey) {
    if (!Writable(op.key)) {
      *reason = where + ": a key name with a line break cannot be written to a .reg file";
      return false;
    }
    if (inSection_) out_ += "\r\n";
    out_ += op.kind == Kind::kDeleteKey ? "[-" : "[";
    out_ += kRoot;
    if (!op.key.empty()) out_ += "\\" + Text(op.key);
    out_ += "]\r\n";
    inSection_ = true;
    return true;
  }
  if (!inSection_) {
    *reason = where + ": a value must follow its key";
    return false;
  }
  if (!Writable(op.name)) {
    *reason = where + ": a value name with a line break cannot be written to a .reg file";
    return false;
  }
  std::string line = op.name.empty() ? "@=" : Quoted(Text(op.name)) + "=";
  if (op.kind == Kind::kDeleteValue) {
    out_ += line + "-\r\n";
  } else {
    Data(op, line);
  }
  return true;
}

void Writer::Data(const Operation& op, std::string line) {
  if (op.type == kTypeSz && FitsQuoted(op.data)) {
    out_ += line + Quoted(Text(op.data.substr(0, op.data.size() - 1))) + "\r\n";
    return;
  }
  if (op.type == kTypeDword && op.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(op.data[i]);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", n);
    out_ += line + "dword:" + digits + "\r\n";
    return;
  }
  std::string bytes = op.data;
  const bool wide = op.type == kTypeSz || op.type == kTypeExpandSz || op.type == kTypeMultiSz;
  if (form_ == Form::kVersion5 && wide) {
    // Every code-page byte has a character, so this cannot fail.
    Utf8ToUtf16Le(codec_.ToUtf8(op.data), &bytes);
  }
  if (op.type == kTypeBinary) {
    line += "hex:";
  } else {
    char type[24];
    std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(op.type));
    line += type;
  }
  // The wrap counts characters as a reader sees them, not bytes of a UTF-8 name.
  std::size_t column = line.size();
  if (form_ == Form::kVersion5) {
    column = 0;
    for (const char c : line) column += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  out_ += line;
  HexList(bytes, column);
  out_ += "\r\n";
}

void Writer::HexList(std::string_view bytes, std::size_t column) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out_ += ',';
      ++column;
      // Room for the next byte, its comma and the '\' before wrapping.
      if (column + 4 > kLineWidth) {
        out_ += "\\\r\n  ";
        column = 2;
      }
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    out_ += kDigits[b >> 4];
    out_ += kDigits[b & 0xF];
    column += 2;
  }
}

std::string Writer::Finish() {
  std::string text(form_ == Form::kVersion5 ? kHeader5 : kHeader4);
  text += "\r\n\r\n";
  text += out_;
  if (inSection_) text += "\r\n";
  if (form_ == Form::kRegedit4) return text;
  std::string wide = "\xFF\xFE";
  std::string body;
  // Text() produced UTF-8 from code-page bytes only, so it always converts.
  Utf8ToUtf16Le(text, &body);
  return wide + body;
}

}  // namespace

WriteResult Write(const std::vector<Operation>& operations, Form form, const Codec& codec) {
  WriteResult result;
  Writer writer(form, codec);
  for (const Operation& op : operations) {
    if (!writer.Add(op, &result.reason)) return result;
  }
  result.bytes = writer.Finish();
  result.ok = true;
  return result;
}

}  // namespace brindle::regfile
