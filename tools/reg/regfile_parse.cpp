// Reading .reg files. One pass over the lines; the first fault ends the parse and
// discards everything read so far.
#include <optional>

#include "tools/reg/regfile.h"
#include "tools/reg/regfile_syntax.h"
#include "tools/reg/unicode.h"

namespace brindle::regfile {
namespace {

// Each parsing step returns std::optional<Fault>: an empty one means success, and a filled one is
// handed straight up to Parse. The line counts from 1, and Parse puts it in front of the reason.
struct Fault {
  int line;
  std::string reason;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, so "DWORD:" and "Hex(" are read like their lower-case forms while any
// other byte must match exactly.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(s[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

// Returns -1 for anything that is not a digit; callers test for it before shifting the result in.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1 to maxDigits hex digits as a whole token.
std::optional<std::uint32_t> HexNumber(std::string_view s, std::size_t maxDigits) {
  // Refusing an empty token makes "hex():" and the gap in "01,,02" faults. Callers ask for at most
  // 8 digits, so the shifts below cannot push a digit out of 32 bits.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint32_t n = 0;
  for (const char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    n = (n << 4) | static_cast<std::uint32_t>(d);
  }
  return n;
}

// Serves a single Run: the position only moves forward and the operations are moved out at the
// end. It holds a view of the text and a reference to the codec, so both must outlive it. Run and
// HexList both draw lines from NextLine, which is how a wrapped hex list uses up its continuation
// lines before Run sees them.
class Parser {
 public:
  Parser(std::string_view text, bool textIsUtf8, const Codec& codec)
      : text_(text), utf8_(textIsUtf8), codec_(codec) {}

  std::optional<Fault> Run(RegFile* result);

 private:
  bool NextLine(std::string_view* line);
  std::optional<Fault> KeyLine(std::string_view line);
  std::optional<Fault> ValueLine(std::string_view line);
  std::optional<Fault> Data(std::string_view rest, Operation* op);
  std::optional<Fault> HexData(std::string_view rest, Operation* op);
  std::optional<Fault> HexList(std::string_view first, std::string* bytes);
  std::optional<Fault> QuotedString(std::string_view* rest, std::string* out);
  // The file's text for a name or string, as code-page bytes.
  std::optional<Fault> ToHive(std::string_view text, std::string* out);
  std::optional<Fault> Fail(std::string reason) { return Fault{line_, std::move(reason)}; }

  std::string_view text_;
  bool utf8_;
  const Codec& codec_;
  Form form_ = Form::kVersion5;
  std::size_t pos_ = 0;
  // Number of the line NextLine handed out last, so within a wrapped hex list it is already past
  // the line the value began on.
  int line_ = 0;
  // No value means that no key line has been read yet; an empty string is the root itself, which
  // may hold values.
  std::optional<std::string> key_;  // the section the values belong to
  bool keyDeleted_ = false;
  std::vector<Operation> ops_;
};

bool Parser::NextLine(std::string_view* line) {
  // The position ends up one past the text's size when the last line has no '\n', hence >= here. A
  // final '\n' does not produce an extra empty line.
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  *line = text_.substr(pos_, end - pos_);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  pos_ = end + 1;
  ++line_;
  return true;
}

std::optional<Fault> Parser::Run(RegFile* result) {
  std::string_view line;
  if (!NextLine(&line) || (TrimRight(line) != kHeader4 && TrimRight(line) != kHeader5)) {
    // An empty file leaves the count at 0, but faults are numbered from 1.
    line_ = 1;
    return Fail("not a registry file: the first line must be \"" + std::string(kHeader4) +
                "\" or \"" + std::string(kHeader5) + "\"");
  }
  // The form comes from the header alone, separately from how the characters are stored: a
  // REGEDIT4 file with a byte-order mark has its names converted from UTF-8, yet its hex data is
  // kept as it stands.
  form_ = TrimRight(line) == kHeader4 ? Form::kRegedit4 : Form::kVersion5;
  while (NextLine(&line)) {
    line = TrimRight(TrimLeft(line));
    if (line.empty() || line.front() == ';') continue;
    std::optional<Fault> fault;
    if (line.front() == '[') {
      fault = KeyLine(line);
    } else if (line.front() == '"' || line.front() == '@') {
      fault = ValueLine(line);
    } else {
      fault = Fail("not a key, a value or a comment");
    }
    if (fault) return fault;
  }
  // The result is filled only after the last line has passed, so a fault leaves it without
  // operations.
  result->form = form_;
  result->operations = std::move(ops_);
  return std::nullopt;
}

std::optional<Fault> Parser::ToHive(std::string_view text, std::string* out) {
  // The text is already in the code page's bytes and needs no conversion.
  if (!utf8_) {
    *out = std::string(text);
    return std::nullopt;
  }
  std::size_t unmappable = 0;
  *out = codec_.FromUtf8(text, &unmappable);
  if (unmappable != 0) return Fail("text that the code page " + codec_.Name() + " cannot hold");
  return std::nullopt;
}

std::optional<Fault> Parser::KeyLine(std::string_view line) {
  // Run passes a trimmed line that starts with '['. A lone "[" fails here, so the line has at
  // least two characters when its brackets are cut off.
  if (line.back() != ']') return Fail("key without its closing ']'");
  std::string_view inner = line.substr(1, line.size() - 2);
  const bool remove = !inner.empty() && inner.front() == '-';
  if (remove) inner.remove_prefix(1);
  const std::size_t slash = inner.find('\\');
  const std::string_view root = inner.substr(0, slash);
  // The size must match as well, since a prefix test alone would accept a longer root such as
  // "HKEY_CURRENT_USERS".
  if (root.size() != kRoot.size() || !StartsWithNoCase(root, kRoot)) {
    return Fail("key outside HKEY_CURRENT_USER");
  }
  std::string_view path = slash == std::string_view::npos ? "" : inner.substr(slash + 1);
  if (slash != std::string_view::npos && path.empty()) return Fail("empty key name");
  // The index runs one past the end so that the last component is checked too. In "a\\b" (two
  // separators) it stops at i = 2, whose predecessor is a separator; in "a\" it stops at i = 2,
  // the end. An empty path is the root and skips the loop.
  for (std::size_t i = 0; i <= path.size() && !path.empty(); ++i) {
    const bool boundary = i == path.size() || path[i] == '\\';
    if (boundary && (i == 0 || path[i - 1] == '\\')) return Fail("empty key name");
  }
  if (remove && path.empty()) return Fail("HKEY_CURRENT_USER itself cannot be deleted");
  if (path.find('\0') != std::string_view::npos) return Fail("a key name with a zero byte");
  std::string key;
  if (auto fault = ToHive(path, &key)) return fault;
  Operation op;
  op.kind = remove ? Operation::Kind::kDeleteKey : Operation::Kind::kCreateKey;
  op.key = key;
  op.line = line_;
  ops_.push_back(std::move(op));
  key_ = std::move(key);
  // Remembered so that ValueLine can refuse values that follow a [-KEY] line.
  keyDeleted_ = remove;
  return std::nullopt;
}

// Expects *rest to start at the opening quote and leaves it just after the closing one. For
// "a\"b"=1 the output is a"b and *rest becomes =1. Escapes are resolved before ToHive converts the
// text.
std::optional<Fault> Parser::QuotedString(std::string_view* rest, std::string* out) {
  std::string raw;
  std::size_t i = 1;  // past the opening quote
  for (;; ++i) {
    if (i >= rest->size()) return Fail("string without its closing quote");
    const char c = (*rest)[i];
    if (c == '"') break;
    if (c == '\\') {
      // A backslash as the line's last character has nothing to escape; without this test the next
      // read would run past the view.
      if (i + 1 >= rest->size()) return Fail("string without its closing quote");
      const char next = (*rest)[++i];
      if (next != '\\' && next != '"') {
        return Fail(std::string("unknown escape \\") + next + " in a string");
      }
      raw.push_back(next);
    } else {
      raw.push_back(c);
    }
  }
  rest->remove_prefix(i + 1);
  return ToHive(raw, out);
}

std::optional<Fault> Parser::ValueLine(std::string_view line) {
  Operation op;
  op.kind = Operation::Kind::kSetValue;
  op.line = line_;
  std::string_view rest = line;
  // '@' leaves the name empty, and so does "" in quotes, so both mean the default value.
  if (rest.front() == '@') {
    rest.remove_prefix(1);
  } else if (auto fault = QuotedString(&rest, &op.name)) {
    return fault;
  } else if (op.name.find('\0') != std::string::npos) {
    return Fail("a value name with a zero byte");
  }
  rest = TrimLeft(rest);
  if (rest.empty() || rest.front() != '=') return Fail("value name without '='");
  rest = TrimLeft(rest.substr(1));
  if (!key_) return Fail("value before any key");
  if (keyDeleted_) return Fail("value under a key that is being deleted");
  op.key = *key_;

  if (auto fault = Data(rest, &op)) return fault;
  ops_.push_back(std::move(op));
  return std::nullopt;
}

// What follows '=': a string, '-', dword: or hex[(N)]:.
std::optional<Fault> Parser::Data(std::string_view rest, Operation* op) {
  if (!rest.empty() && rest.front() == '"') {
    if (auto fault = QuotedString(&rest, &op->data)) return fault;
    if (!TrimLeft(rest).empty()) return Fail("text after the closing quote");
    op->type = kTypeSz;
    // The file leaves out the terminator that the hive stores, so "ab" becomes three bytes.
    op->data.push_back('\0');
    return std::nullopt;
  }
  // Run has trimmed the line, so the deletion mark must be all that is left.
  if (rest == "-") {
    op->kind = Operation::Kind::kDeleteValue;
    return std::nullopt;
  }
  if (StartsWithNoCase(rest, "dword:")) {
    const auto n = HexNumber(rest.substr(6), 8);
    if (!n) return Fail("dword needs 1 to 8 hex digits");
    op->type = kTypeDword;
    // Lowest byte first: dword:12c is stored as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
      op->data.push_back(static_cast<char>((*n >> shift) & 0xFF));
    }
    return std::nullopt;
  }
  if (!StartsWithNoCase(rest, "hex")) return Fail("value data is not a string, '-', dword: or hex:");
  return HexData(rest.substr(3), op);
}

// What follows "hex": an optional "(N)" type, ':' and the byte list.
std::optional<Fault> Parser::HexData(std::string_view rest, Operation* op) {
  op->type = kTypeBinary;
  if (!rest.empty() && rest.front() == '(') {
    const std::size_t close = rest.find(')');
    // Without a ')' HexNumber is not called, and the fault returned below keeps close from being
    // used as a position. The number is hexadecimal, so hex(10) is type 16.
    const auto n =
        close == std::string_view::npos ? std::nullopt : HexNumber(rest.substr(1, close - 1), 8);
    if (!n) return Fail("hex(N) needs a type number of 1 to 8 hex digits");
    op->type = *n;
    rest.remove_prefix(close + 1);
  }
  if (rest.empty() || rest.front() != ':') return Fail("hex data without ':'");
  std::string bytes;
  if (auto fault = HexList(rest.substr(1), &bytes)) return fault;
  const bool wide = op->type == kTypeSz || op->type == kTypeExpandSz || op->type == kTypeMultiSz;
  if (form_ != Form::kVersion5 || !wide) {
    op->data = std::move(bytes);
    return std::nullopt;
  }
  // Version 5 holds text types as UTF-16LE; the hive holds code-page bytes.
  std::string utf8;
  // HexList may have moved on several lines by now, so the fault names the line the value began on
  // instead of the current one.
  if (!Utf16LeToUtf8(bytes, &utf8)) return Fault{op->line, "text data that is not UTF-16LE"};
  std::size_t unmappable = 0;
  op->data = codec_.FromUtf8(utf8, &unmappable);
  if (unmappable != 0) {
    return Fault{op->line, "text that the code page " + codec_.Name() + " cannot hold"};
  }
  return std::nullopt;
}

// Comma-separated bytes of one or two hex digits; a trailing '\' carries the list on
// to the next line.
std::optional<Fault> Parser::HexList(std::string_view first, std::string* bytes) {
  std::string_view segment = first;
  for (;;) {
    segment = TrimRight(TrimLeft(segment));
    // The '\' is taken off before the items are split; the comma usually standing before it then
    // ends the segment without adding an empty item.
    const bool more = !segment.empty() && segment.back() == '\\';
    if (more) segment.remove_suffix(1);
    std::size_t start = 0;
    // A list may be empty: "hex:" gives a value with no bytes. For "0a,ff" start goes 0, 3, 6 and
    // two bytes are added.
    while (start < segment.size()) {
      std::size_t comma = segment.find(',', start);
      const bool last = comma == std::string_view::npos;
      if (last) comma = segment.size();
      const auto token = TrimRight(TrimLeft(segment.substr(start, comma - start)));
      const auto n = HexNumber(token, 2);
      if (!n) return Fail("hex list item \"" + std::string(token) + "\" is not a byte");
      bytes->push_back(static_cast<char>(*n));
      start = comma + 1;
    }
    if (!more) return std::nullopt;
    // A bad item on a continuation line is reported at that line, because NextLine has advanced
    // the count.
    if (!NextLine(&segment)) return Fail("hex list continues past the end of the file");
  }
}

// Works out how the file's characters are stored. *utf8 is false for bytes that are
// already the code page's (a REGEDIT4 file without byte-order mark).
std::optional<Fault> DecodeText(std::string_view bytes, std::string* text, bool* utf8) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::size_t consumed = 0;
    const std::string_view body = bytes.substr(2);
    if (!Utf16LeToUtf8(body, text, &consumed)) {
      int line = 1;
      // The line number is one more than the line feeds in the text converted so far.
      for (const char c : *text) line += c == '\n';
      return Fault{line, "not valid UTF-16LE text"};
    }
    *utf8 = true;
    return std::nullopt;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    *text = std::string(bytes.substr(3));
    *utf8 = true;
    return std::nullopt;
  }
  *text = std::string(bytes);
  // Version 5 without a mark is UTF-8; REGEDIT4 without one is the code page.
  std::string_view first = std::string_view(*text).substr(0, text->find('\n'));
  // The '\r' of a CRLF end would otherwise make a REGEDIT4 header look different and its code-page
  // bytes be taken for UTF-8.
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  *utf8 = TrimRight(first) != kHeader4;
  return std::nullopt;
}

}  // namespace

// DecodeText settles the character storage first, as Parser needs to know whether names must be
// converted. The decoded text stays in a local that outlives the parser's view of it.
Result<RegFile> Parse(std::string_view bytes, const Codec& codec) {
  RegFile result;
  std::string text;
  bool utf8 = false;
  std::optional<Fault> fault = DecodeText(bytes, &text, &utf8);
  if (!fault) {
    Parser parser(text, utf8, codec);
    fault = parser.Run(&result);
  }
  if (fault) return Status::Error(std::to_string(fault->line) + ": " + fault->reason);
  return result;
}

// The message already starts with the line number, so "a.reg" and "12: empty key name" give
// "a.reg:12: empty key name".
std::string FormatError(std::string_view fileName, const Status& fault) {
  return std::string(fileName) + ":" + fault.message();
}

}  // namespace brindle::regfile
