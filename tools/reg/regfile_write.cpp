// Writing .reg files the way the system's registry editor lays them out: header, blank
// line, then each key's section followed by a blank line; CRLF throughout; long hex
// lists wrapped with a trailing '\' and two blanks of indent.
#include <algorithm>
#include <cstdio>

#include "tools/reg/regfile.h"
#include "tools/reg/regfile_syntax.h"

namespace brindle::regfile {
namespace {

constexpr std::size_t kLineWidth = 80;
// Hive bytes converted at a time: each becomes at most four bytes of the file (a
// surrogate pair, or an escaped character in UTF-16).
constexpr std::size_t kTextPiece = 1024;
constexpr std::size_t kMaxTextPerByte = 4;

// Plain loops: find_first_of looks each byte up in the set with memchr, which costs more
// than the rest of a value's line.
bool Writable(std::string_view name) {
  for (const char c : name) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

// Text that a quoted string carries unchanged: exactly one terminator, at the end, and
// no line break (a reader takes those for the end of the line).
bool FitsQuoted(std::string_view data) {
  if (data.empty() || data.back() != '\0') return false;
  return Writable(data.substr(0, data.size() - 1));
}

// Where the first '\\' or '"' of text starts, or its size; unit is the bytes of a
// character (2 in UTF-16LE).
std::size_t NextSpecial(std::string_view text, std::size_t unit) {
  for (std::size_t i = 0; i + unit <= text.size(); i += unit) {
    if ((text[i] == '\\' || text[i] == '"') && (unit == 1 || text[i + 1] == '\0')) return i;
  }
  return text.size();
}

// Whether text may hold a '\\' or '"' at all, looked for in every byte by a loop without
// branches that the compiler makes wide; only text that may is gone over by NextSpecial.
bool MayHoldSpecial(std::string_view text) {
  unsigned char found = 0;
  for (const char c : text) found |= static_cast<unsigned char>((c == '\\') | (c == '"'));
  return found != 0;
}

// Characters as a reader of the file sees them: UTF-16 units less the second of each
// surrogate pair in version 5, bytes in REGEDIT4.
std::size_t Characters(std::string_view text, Form form) {
  if (form == Form::kRegedit4) return text.size();
  std::size_t n = 0;
  for (std::size_t i = 1; i < text.size(); i += 2) {
    n += (static_cast<unsigned char>(text[i]) & 0xFC) != 0xDC;
  }
  return n;
}

// A sink that keeps everything, for Write.
class StringSink final : public files::Sink {
 public:
  using Sink::Write;
  bool Write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  Status status() const override { return {}; }
  std::string bytes;
};

}  // namespace

FileWriter::FileWriter(Form form, const Codec& codec, files::Sink& sink)
    : form_(form), codec_(codec), sink_(sink), unit_(form == Form::kVersion5 ? 2 : 1) {
  if (form_ == Form::kVersion5) text_ = "\xFF\xFE";
  Put(form_ == Form::kVersion5 ? kHeader5 : kHeader4);
  Put("\r\n\r\n");
}

void FileWriter::Flush() {
  if (failed_ || text_.empty()) return;
  failed_ = !sink_.Write(text_);
  text_.clear();
}

void FileWriter::Room(std::size_t n) {
  if (text_.size() + n > kChunkSize) Flush();
}

void FileWriter::Char(char c) {
  text_ += c;
  if (unit_ == 2) text_ += '\0';
}

void FileWriter::Put(std::string_view ascii) {
  Room(ascii.size() * unit_);
  column_ += ascii.size();
  if (unit_ == 1) {
    text_ += ascii;
    return;
  }
  // Widened on the stack and appended at once rather than a character at a time: every
  // value line has several of these short pieces.
  char wide[64];
  while (!ascii.empty()) {
    const std::size_t n = std::min(ascii.size(), sizeof wide / 2);
    for (std::size_t i = 0; i < n; ++i) {
      wide[2 * i] = ascii[i];
      wide[2 * i + 1] = '\0';
    }
    text_.append(wide, 2 * n);
    ascii.remove_prefix(n);
  }
}

void FileWriter::PutText(std::string_view hiveBytes, bool quoted, bool counted) {
  while (!hiveBytes.empty()) {
    const std::string_view piece = hiveBytes.substr(0, kTextPiece);
    hiveBytes.remove_prefix(piece.size());
    Room(piece.size() * kMaxTextPerByte);
    // Converted straight into the text; escapes are rare, so the piece is gone over
    // again only when it holds one.
    const std::size_t start = text_.size();
    if (form_ == Form::kVersion5) {
      codec_.AppendUtf16Le(piece, &text_);
    } else {
      text_ += piece;
    }
    const std::string_view added = std::string_view(text_).substr(start);
    if (counted) column_ += Characters(added, form_);
    if (!quoted || !MayHoldSpecial(added) || NextSpecial(added, unit_) == added.size()) continue;
    scratch_.assign(added);
    text_.resize(start);
    for (std::size_t at = 0; at < scratch_.size(); at += unit_) {
      const std::string_view one = std::string_view(scratch_).substr(at, unit_);
      if (NextSpecial(one, unit_) == 0) {
        Char('\\');
        column_ += counted;
      }
      text_ += one;
    }
  }
}

bool FileWriter::Refuse(std::string_view key, std::string_view why) {
  reason_ = FullKeyName(codec_.ToUtf8(key)) + ": ";
  reason_ += why;
  failed_ = true;
  return false;
}

bool FileWriter::Key(std::string_view key, bool remove) {
  if (failed_) return false;
  if (!Writable(key)) {
    return Refuse(key, "a key name with a line break cannot be written to a .reg file");
  }
  key_.assign(key);
  if (inSection_) Put("\r\n");
  Put(remove ? "[-" : "[");
  Put(kRoot);
  if (!key.empty()) {
    Put("\\");
    PutText(key, false, false);
  }
  Put("]\r\n");
  inSection_ = true;
  return !failed_;
}

bool FileWriter::ValueIn(std::string_view key, std::string_view name, std::uint32_t type,
                         std::string_view data, bool remove) {
  if (failed_) return false;
  if (!inSection_) return Refuse(key, "a value must follow its key");
  if (!Writable(name)) {
    return Refuse(key, "a value name with a line break cannot be written to a .reg file");
  }
  column_ = 0;
  if (name.empty()) {
    Put("@=");
  } else {
    Put("\"");
    PutText(name, true, true);
    Put("\"=");
  }
  if (remove) {
    Put("-\r\n");
  } else {
    Data(type, data);
  }
  return !failed_;
}

bool FileWriter::Value(std::string_view name, std::uint32_t type, std::string_view data) {
  return ValueIn(key_, name, type, data, false);
}

bool FileWriter::DeleteValue(std::string_view name) { return ValueIn(key_, name, 0, {}, true); }

bool FileWriter::Add(const Operation& op) {
  using Kind = Operation::Kind;
  switch (op.kind) {
    case Kind::kCreateKey:
    case Kind::kDeleteKey:
      return Key(op.key, op.kind == Kind::kDeleteKey);
    case Kind::kSetValue:
      return ValueIn(op.key, op.name, op.type, op.data, false);
    case Kind::kDeleteValue:
      return ValueIn(op.key, op.name, 0, {}, true);
  }
  return false;
}

void FileWriter::Data(std::uint32_t type, std::string_view data) {
  if (type == kTypeSz && FitsQuoted(data)) {
    Put("\"");
    PutText(data.substr(0, data.size() - 1), true, false);
    Put("\"\r\n");
    return;
  }
  if (type == kTypeDword && data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(data[i]);
    char digits[24];
    std::snprintf(digits, sizeof digits, "dword:%08x\r\n", n);
    Put(digits);
    return;
  }
  if (type == kTypeBinary) {
    Put("hex:");
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    Put(prefix);
  }
  const bool wide = type == kTypeSz || type == kTypeExpandSz || type == kTypeMultiSz;
  if (form_ == Form::kVersion5 && wide) {
    std::string bytes;
    codec_.AppendUtf16Le(data, &bytes);
    HexList(bytes);
  } else {
    HexList(data);
  }
  Put("\r\n");
}

void FileWriter::HexList(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // A byte, its comma and a wrap at most.
  const std::size_t mostPerByte = 8 * unit_;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Room(mostPerByte);
    if (i > 0) {
      Char(',');
      ++column_;
      // Room for the next byte, its comma and the '\' before wrapping.
      if (column_ + 4 > kLineWidth) {
        for (const char c : std::string_view("\\\r\n  ")) Char(c);
        column_ = 2;
      }
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    Char(kDigits[b >> 4]);
    Char(kDigits[b & 0xF]);
    column_ += 2;
  }
}

bool FileWriter::Finish() {
  if (failed_) return false;
  if (inSection_) Put("\r\n");
  Flush();
  return !failed_;
}

Result<std::string> Write(const std::vector<Operation>& operations, Form form,
                          const Codec& codec) {
  StringSink sink;
  FileWriter writer(form, codec, sink);
  for (const Operation& op : operations) {
    if (!writer.Add(op)) return Status::Error(writer.reason());
  }
  writer.Finish();
  return std::move(sink.bytes);
}

}  // namespace brindle::regfile
