/*
 * Checks the registry-file parser and writer from both ends with a one-byte-per-character codec.
 * The parse tests feed literal text to Parse and compare the operations it gives with ones built
 * by Set and Key; line numbers are cleared by WithoutLines for that comparison and checked
 * separately. The write tests pin exact bytes, line lengths, refusals and the pieces a FileWriter
 * hands to its sink. The round-trip and truncation tests join the halves, using the writer's
 * output as the parser's input.
 */
#include "tools/reg/regfile.h"

#include <gtest/gtest.h>

#include "tools/reg/unicode.h"

namespace brindle::regfile {
namespace {

using Kind = Operation::Kind;

// Latin-1 gives every byte the code point of the same number, so expected values can be spelled as
// bytes: \xE9 in an operation is C3 A9 in a UTF-8 file and E9 00 in a UTF-16LE one.
const Latin1Codec kCodec;

// Takes UTF-8 and puts the UTF-16LE byte order mark, FF FE, in front of the converted text. The
// check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::string Utf16File(std::string_view utf8) {
  std::string wide;
  EXPECT_TRUE(Utf8ToUtf16Le(utf8, &wide));
  return "\xFF\xFE" + wide;
}

// The data is given exactly as the registry would hold it, so a terminated string must bring its
// own zero. The line is not set here, since expected operations are compared with ones whose line
// is 0.
Operation Set(std::string key, std::string name, std::uint32_t type, std::string data) {
  Operation op;
  op.kind = Kind::kSetValue;
  op.key = std::move(key);
  op.name = std::move(name);
  op.type = type;
  op.data = std::move(data);
  return op;
}

// The path is relative to HKEY_CURRENT_USER; an empty one means the root itself.
Operation Key(std::string key, Kind kind = Kind::kCreateKey) {
  Operation op;
  op.kind = kind;
  op.key = std::move(key);
  return op;
}

// Works on its own copy, so the caller's operations keep their line numbers for later checks.
std::vector<Operation> WithoutLines(std::vector<Operation> ops) {
  for (Operation& op : ops) op.line = 0;
  return ops;
}

// One line after "[HKEY_CURRENT_USER\A]" in a version-5 UTF-8 file, and the operation
// it must give.
struct LineCase {
  const char* name;
  std::string line;
  Operation expected;
};

TEST(RegfileParse, EachValueSyntax) {
  using namespace std::string_literals;
  // The s suffix matters wherever data contains a zero: "hello\0"s has six characters, while a
  // plain literal would end at the zero and lose the terminator. A quoted string gains that
  // terminator on reading, but hex(1) data does not, hence the bare "ab". Dwords come out low byte
  // first and padded: FfEe is 0000ffee, stored as ee ff 00 00.
  const LineCase cases[] = {
      {"text", R"("v"="hello")", Set("A", "v", kTypeSz, "hello\0"s)},
      {"empty text", R"("v"="")", Set("A", "v", kTypeSz, "\0"s)},
      {"default value", R"(@="d")", Set("A", "", kTypeSz, "d\0"s)},
      {"escapes", R"("a\"b\\c"="x\\y\"z")", Set("A", "a\"b\\c", kTypeSz, "x\\y\"z\0"s)},
      {"blanks around =", "\"v\"  =  \"x\"  ", Set("A", "v", kTypeSz, "x\0"s)},
      {"non-ASCII", "\"caf\xC3\xA9\"=\"\xC3\xBC\"", Set("A", "caf\xE9", kTypeSz, "\xFC\0"s)},
      {"dword", R"("n"=dword:0000000a)", Set("A", "n", kTypeDword, "\x0a\0\0\0"s)},
      {"dword short, upper", R"("n"=DWORD:FfEe)", Set("A", "n", kTypeDword, "\xee\xff\0\0"s)},
      {"dword max", R"("n"=dword:ffffffff)", Set("A", "n", kTypeDword, "\xff\xff\xff\xff"s)},
      {"binary", R"("b"=hex:01,02,ff)", Set("A", "b", kTypeBinary, "\x01\x02\xff"s)},
      {"binary empty", R"("b"=hex:)", Set("A", "b", kTypeBinary, "")},
      {"binary one digit, blanks", R"("b"=hex: 1 , a)", Set("A", "b", kTypeBinary, "\x01\x0a"s)},
      {"hex(0)", R"("z"=hex(0):00)", Set("A", "z", kTypeNone, "\0"s)},
      {"hex(4) not four bytes", R"("z"=hex(4):01,02)", Set("A", "z", kTypeDword, "\x01\x02"s)},
      {"hex(b)", R"("q"=hex(b):01,00,00,00,00,00,00,00)",
       Set("A", "q", 11, "\x01\0\0\0\0\0\0\0"s)},
      {"hex(2) is UTF-16LE", R"("e"=hex(2):25,00,e9,00,00,00)",
       Set("A", "e", kTypeExpandSz, "%\xE9\0"s)},
      {"hex(7) is UTF-16LE", R"("m"=hex(7):61,00,00,00,62,00,00,00,00,00)",
       Set("A", "m", kTypeMultiSz, "a\0b\0\0"s)},
      {"hex(1) without terminator", R"("s"=hex(1):61,00,62,00)", Set("A", "s", kTypeSz, "ab")},
      {"delete value", R"("v"=-)", Operation{Kind::kDeleteValue, "A", "v", 0, "", 0}},
      {"delete default", R"(@=-)", Operation{Kind::kDeleteValue, "A", "", 0, "", 0}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<RegFile> r =
        Parse("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n" + c.line + "\n",
              kCodec);
    ASSERT_TRUE(r.ok()) << r.message();
    // Fatal, because the checks below index operation 1; operation 0 is the key.
    ASSERT_EQ(r->operations.size(), 2u);
    EXPECT_EQ(r->operations[1].line, 4);
    EXPECT_EQ(WithoutLines(r->operations)[1], c.expected);
  }
}

TEST(RegfileParse, KeysCommentsBlankLinesAndLineEnds) {
  // CRLF and bare LF are mixed on purpose, even inside one continued value. The key x]y shows that
  // the last bracket closes the line, not the first, and its lower-case root that the root's case
  // is ignored.
  const std::string file =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "  [HKEY_CURRENT_USER\\Software\\A b]\r\n"
      "\t\r\n"
      "[hkey_current_user\\x]y]\n"
      "[-HKEY_CURRENT_USER\\Old\\Tree]\n"
      "[HKEY_CURRENT_USER]\n"
      "@=hex:01,\\\r\n"
      "    02,\\\n"
      "\t03\n";
  const Result<RegFile> r = Parse(file, kCodec);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->form, Form::kVersion5);
  const std::vector<Operation> expected = {
      Key("Software\\A b"), Key("x]y"), Key("Old\\Tree", Kind::kDeleteKey), Key(""),
      Set("", "", kTypeBinary, "\x01\x02\x03")};
  EXPECT_EQ(WithoutLines(r->operations), expected);
  EXPECT_EQ(r->operations[0].line, 4);
  EXPECT_EQ(r->operations[4].line, 9);
}

struct BadCase {
  const char* name;
  std::string body;  // after the header line
  int line;
  // Only a part of the message, enough to tell this failure from the others.
  const char* reason;
};

TEST(RegfileParse, MalformedLinesNameTheirLineAndGiveNothing) {
  const std::string key = "[HKEY_CURRENT_USER\\A]\n";
  const BadCase cases[] = {
      {"other root", "\n[HKEY_LOCAL_MACHINE\\Software]\n", 3, "key outside HKEY_CURRENT_USER"},
      {"abbreviated root", "[HKCU\\Software]\n", 2, "key outside HKEY_CURRENT_USER"},
      {"root prefix only", "[HKEY_CURRENT_USERX\\A]\n", 2, "key outside HKEY_CURRENT_USER"},
      {"delete the root", "[-HKEY_CURRENT_USER]\n", 2, "cannot be deleted"},
      {"no closing bracket", "[HKEY_CURRENT_USER\\A\n", 2, "closing ']'"},
      {"empty component", "[HKEY_CURRENT_USER\\A\\\\B]\n", 2, "empty key name"},
      {"trailing backslash", "[HKEY_CURRENT_USER\\A\\]\n", 2, "empty key name"},
      {"value before key", "\"v\"=\"x\"\n", 2, "before any key"},
      {"value under deleted key", "[-HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n", 3, "being deleted"},
      {"unclosed name", key + "\"v=x\n", 3, "closing quote"},
      {"unclosed data", key + "\"v\"=\"x\n", 3, "closing quote"},
      {"unknown escape", key + "\"v\"=\"a\\nb\"\n", 3, "unknown escape \\n"},
      {"text after string", key + "\"v\"=\"x\" y\n", 3, "after the closing quote"},
      {"no =", key + "\"v\" \"x\"\n", 3, "without '='"},
      {"unknown data", key + "\"v\"=qword:1\n", 3, "not a string"},
      {"dword not hex", key + "\"v\"=dword:abcz\n", 3, "dword"},
      {"dword too long", key + "\"v\"=dword:123456789\n", 3, "dword"},
      {"dword empty", key + "\"v\"=dword:\n", 3, "dword"},
      {"three-digit byte", key + "\"v\"=hex:01,123\n", 3, "\"123\" is not a byte"},
      {"double comma", key + "\"v\"=hex:01,,02\n", 3, "\"\" is not a byte"},
      {"bad byte on continuation", key + "\"v\"=hex:01,\\\n  02,\\\n  zz\n", 5, "\"zz\""},
      {"continuation at end", key + "\"v\"=hex:01,\\\n", 3, "past the end"},
      {"hex(N) bad", key + "\"v\"=hex(q):01\n", 3, "type number"},
      {"hex without colon", key + "\"v\"=hex 01\n", 3, "without ':'"},
      {"odd UTF-16 in hex(2)", key + "\"v\"=hex(2):41,00,42\n", 3, "not UTF-16LE"},
      {"lone surrogate in hex(7)", key + "\"v\"=hex(7):00,d8,00,00\n", 3, "not UTF-16LE"},
      {"not in code page", key + "\"\xE2\x82\xAC\"=\"x\"\n", 3, "ISO-8859-1 cannot hold"},
      {"zero byte in a name", key + std::string("\"a\0b\"=\"x\"\n", 10), 3, "zero byte"},
      {"stray text", key + "v=1\n", 3, "not a key, a value or a comment"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<RegFile> r = Parse("Windows Registry Editor Version 5.00\n" + c.body, kCodec);
    EXPECT_FALSE(r.ok());
    // A message starts with its line number, as in "3: ". Searching for the reason only past that
    // prefix keeps the number from matching by accident.
    const std::string line = std::to_string(c.line) + ": ";
    EXPECT_EQ(r.message().rfind(line, 0), 0u) << r.message();
    EXPECT_NE(r.message().find(c.reason, line.size()), std::string::npos) << r.message();
  }
}

TEST(RegfileParse, HeaderAndEncodings) {
  using namespace std::string_literals;
  const std::string body = "\r\n[HKEY_CURRENT_USER\\K\xC3\xA9]\r\n\"n\"=\"\xC3\xA0\"\r\n";
  // One expectation serves all the encodings: whether the file spells the letter as C3 A9, E9 00
  // or E9, the operation holds the single byte E9.
  const std::vector<Operation> expected = {Key("K\xE9"), Set("K\xE9", "n", kTypeSz, "\xE0\0"s)};
  struct {
    const char* name;
    std::string file;
    Form form;
  } cases[] = {
      {"UTF-16LE", Utf16File("Windows Registry Editor Version 5.00" + body), Form::kVersion5},
      {"UTF-8 with mark", "\xEF\xBB\xBFWindows Registry Editor Version 5.00" + body,
       Form::kVersion5},
      {"UTF-8 without mark", "Windows Registry Editor Version 5.00" + body, Form::kVersion5},
      {"REGEDIT4 code page",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K\xE9]\r\n\"n\"=\"\xE0\"\r\n", Form::kRegedit4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<RegFile> r = Parse(c.file, kCodec);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->form, c.form);
    EXPECT_EQ(WithoutLines(r->operations), expected);
  }
  // REGEDIT4 keeps the bytes of hex(2) as they are.
  const Result<RegFile> r4 =
      Parse("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"e\"=hex(2):25,00\n", kCodec);
  ASSERT_TRUE(r4.ok()) << r4.message();
  // Two bytes, a percent sign and a zero. Under the version-5 header the same 25,00 would be one
  // UTF-16 unit and give just the percent sign.
  EXPECT_EQ(r4->operations[1].data, "%\0"s);

  // The header must match exactly and stand on the very first line: a blank line before the key is
  // not skipped, and 5.0 does not pass for 5.00.
  for (const std::string& bad : {std::string(""), std::string("REGEDIT5\n"),
                                 std::string("\n[HKEY_CURRENT_USER\\A]\n"),
                                 std::string("Windows Registry Editor Version 5.0\n")}) {
    const Result<RegFile> r = Parse(bad, kCodec);
    EXPECT_EQ(FormatError("x.reg", r.status()),
              "x.reg:1: not a registry file: the first line must be \"REGEDIT4\" or "
              "\"Windows Registry Editor Version 5.00\"");
  }
  // A UTF-16 file cut in the middle of a character on its third line.
  std::string cut = Utf16File("Windows Registry Editor Version 5.00\r\n\r\n[HKEY");
  cut.pop_back();
  const Result<RegFile> r = Parse(cut, kCodec);
  EXPECT_EQ(r.message().rfind("3: ", 0), 0u) << r.message();
}

TEST(RegfileWrite, ByteExactLayout) {
  using namespace std::string_literals;
  // The value raw has no terminating zero. Written as a quoted string it would gain one when read
  // back, so both layouts below show it as hex(1) instead.
  const std::vector<Operation> ops = {
      Key("Soft\\A"),
      Set("Soft\\A", "", kTypeSz, "q\"\\\0"s),
      Set("Soft\\A", "n", kTypeDword, "\x0a\0\0\0"s),
      Set("Soft\\A", "b", kTypeBinary, "\x01\xab"),
      Set("Soft\\A", "e", kTypeExpandSz, "%\0"s),
      Set("Soft\\A", "raw", kTypeSz, "ab"),
      Key("Soft\\A\\B"),
  };
  const Result<std::string> v4 = Write(ops, Form::kRegedit4, kCodec);
  ASSERT_TRUE(v4.ok()) << v4.message();
  EXPECT_EQ(*v4,
            "REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER\\Soft\\A]\r\n"
            "@=\"q\\\"\\\\\"\r\n"
            "\"n\"=dword:0000000a\r\n"
            "\"b\"=hex:01,ab\r\n"
            "\"e\"=hex(2):25,00\r\n"
            "\"raw\"=hex(1):61,62\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Soft\\A\\B]\r\n"
            "\r\n");
  const Result<std::string> v5 = Write(ops, Form::kVersion5, kCodec);
  ASSERT_TRUE(v5.ok()) << v5.message();
  // Text types are converted before they are listed as hex, so the two bytes of e become the four
  // bytes 25,00,00,00, while the binary value b keeps its two bytes in either form.
  EXPECT_EQ(*v5, Utf16File("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Soft\\A]\r\n"
                                "@=\"q\\\"\\\\\"\r\n"
                                "\"n\"=dword:0000000a\r\n"
                                "\"b\"=hex:01,ab\r\n"
                                "\"e\"=hex(2):25,00,00,00\r\n"
                                "\"raw\"=hex(1):61,00,62,00\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Soft\\A\\B]\r\n"
                                "\r\n"));
}

TEST(RegfileWrite, LongHexListsWrapWithinTheLine) {
  // A hundred bytes take about three characters each in a hex list, some 300 in all, so the value
  // cannot fit on one line of 80.
  const std::vector<Operation> ops = {Key("A"), Set("A", "big", kTypeBinary, std::string(100, 'x'))};
  const Result<std::string> w = Write(ops, Form::kRegedit4, kCodec);
  ASSERT_TRUE(w.ok()) << w.message();
  std::size_t lines = 0;
  std::size_t start = 0;
  // Steps from one CRLF to the next; end + 2 skips the pair itself, so the measured length leaves
  // out the line end but includes the continuation backslash.
  for (std::size_t end; (end = w->find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line(w->data() + start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (line.starts_with("  ")) {
      // The byte x is 78 in hex, so a continuation line must go straight from its two-space indent
      // to a whole byte, never a comma or half a byte.
      EXPECT_EQ(line.substr(0, 4), "  78");
    }
    ++lines;
  }
  // Without wrapping there would be exactly five lines: header, blank, key, value, blank. A sixth
  // proves that the list was broken up.
  EXPECT_GT(lines, 5u);
  const Result<RegFile> back = Parse(*w, kCodec);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(WithoutLines(back->operations), ops);
}

TEST(RegfileWrite, RefusesWhatNoLineCanHold) {
  // Names have no escape for a line break, so one inside a key or value name would split the line
  // in two; the writer must refuse it rather than emit a file that reads differently.
  EXPECT_FALSE(Write({Key("A\nB")}, Form::kVersion5, kCodec).ok());
  EXPECT_FALSE(Write({Key("A"), Set("A", "x\ry", kTypeSz, "")}, Form::kVersion5, kCodec).ok());
  // A value line does not name its key; it belongs to the key line above it. Without a preceding
  // Key the value would have no owner.
  EXPECT_EQ(Write({Set("A", "x", kTypeSz, "")}, Form::kRegedit4, kCodec).message(),
            "HKEY_CURRENT_USER\\A: a value must follow its key");
}

// Keeps every piece the writer passes on; refuses everything once `room` bytes came.
class RecordingSink final : public files::Sink {
 public:
  using Sink::Write;
  // Takes a piece whole or not at all, so bytes never grows past room. A refusal is not
  // remembered: a smaller piece could still be accepted later, which means that silence after a
  // failure has to come from the writer.
  bool Write(const void* data, std::size_t size) override {
    if (bytes.size() + size > room) return false;
    pieces.push_back(size);
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  Status status() const override { return {}; }
  // Unlimited unless a test lowers it before writing.
  std::size_t room = SIZE_MAX;
  std::vector<std::size_t> pieces;
  std::string bytes;
};

// A deep tree: every section names its whole path, so that the file grows with the
// square of the depth and single lines run to several pieces. The writer passes it on
// in pieces of bounded size, and they add up to the file that Write makes.
TEST(RegfileWrite, StreamsADeepTreeInBoundedPieces) {
  using namespace std::string_literals;
  std::vector<Operation> ops;
  std::string path = "Deep";
  for (int level = 0; level < 40; ++level) {
    // Each level adds 2003 characters: a backslash, 2000 letters, one non-ASCII byte and a quote.
    // At level 40 the path alone is 4 + 40 * 2003 = 80124 characters long, and every key line
    // repeats it in full.
    path += "\\" + std::string(2000, static_cast<char>('a' + level % 26)) + "\xE9\"";
    ops.push_back(Key(path));
    ops.push_back(Set(path, "n\xE4me", kTypeSz, "v\xE4lue \\ \"q\"\0"s));
    if (level == 20) ops.push_back(Set(path, "big", kTypeBinary, std::string(100000, '\x5A')));
  }
  for (const Form form : {Form::kRegedit4, Form::kVersion5}) {
    SCOPED_TRACE(form == Form::kRegedit4 ? "REGEDIT4" : "version 5");
    RecordingSink sink;
    FileWriter writer(form, kCodec, sink);
    for (const Operation& op : ops) ASSERT_TRUE(writer.Add(op));
    ASSERT_TRUE(writer.Finish());
    // The division rounds down, so the bound asks for one piece more than the full chunks: 10
    // bytes in chunks of 4 give 2, and at least 3 pieces are needed.
    EXPECT_GT(sink.pieces.size(), sink.bytes.size() / FileWriter::kChunkSize);
    for (const std::size_t piece : sink.pieces) EXPECT_LE(piece, FileWriter::kChunkSize);
    EXPECT_EQ(sink.bytes, *Write(ops, form, kCodec));
    const Result<RegFile> back = Parse(sink.bytes, kCodec);
    ASSERT_TRUE(back.ok()) << FormatError("deep.reg", back.status());
    EXPECT_EQ(WithoutLines(back->operations), ops);
  }
}

// A sink that fails (a full disk) stops the writer: it says no at once and passes on
// nothing more, with no reason of its own.
TEST(RegfileWrite, AFailingSinkStopsTheWriter) {
  RecordingSink sink;
  sink.room = 100000;
  FileWriter writer(Form::kVersion5, kCodec, sink);
  ASSERT_TRUE(writer.Key("A"));
  int accepted = 0;
  // In version 5 each byte takes about three characters of two bytes, so a value of 1000 bytes
  // fills some 6000 bytes of file and room for 100000 is used up after roughly sixteen.
  while (writer.Value("v" + std::to_string(accepted), kTypeBinary, std::string(1000, 'x'))) {
    ++accepted;
    // Ends the loop if the writer never refuses; a thousand such values are far more than the sink
    // can take.
    ASSERT_LT(accepted, 1000);
  }
  EXPECT_GT(accepted, 10);
  // An empty reason is how a caller tells a sink that took no more from data the writer itself
  // rejects; ExportFailed relies on it to ask the file for the cause.
  EXPECT_EQ(writer.reason(), "");
  const std::size_t written = sink.bytes.size();
  // The refused piece was turned down whole, so the sink may still have room for a short key line.
  // The unchanged size below therefore shows that the writer itself has stopped.
  EXPECT_FALSE(writer.Key("B"));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(sink.bytes.size(), written);
}

// Every kind of data, including text that a quoted string cannot carry, survives a
// write and a read in both forms; writing what was read gives the same bytes again.
TEST(RegfileRoundTrip, EveryTypeAndOddData) {
  using namespace std::string_literals;
  // Holds zeros, line breaks and quotes and ends in FF rather than a zero, so as text it has no
  // terminator.
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  // Near twins must stay distinct: "\0"s is an empty string with its terminator, "" is no data at
  // all. The one-byte dword cannot use the dword: syntax, which gives four bytes whatever the
  // number of digits.
  const std::vector<Operation> ops = {
      Key(""),
      Set("", "", kTypeSz, "root default\0"s),
      Key("S\xE9\\T \"q\" [x]"),
      Set("S\xE9\\T \"q\" [x]", "", kTypeSz, "\0"s),
      Set("S\xE9\\T \"q\" [x]", "n\xE4me \\ \"", kTypeSz, "v\xE4l\xFF\0"s),
      Set("S\xE9\\T \"q\" [x]", "empty", kTypeSz, ""),
      Set("S\xE9\\T \"q\" [x]", "odd", kTypeSz, "abc"),
      Set("S\xE9\\T \"q\" [x]", "inner zero", kTypeSz, "a\0b\0"s),
      Set("S\xE9\\T \"q\" [x]", "two lines", kTypeSz, "a\r\nb\0"s),
      Set("S\xE9\\T \"q\" [x]", "all bytes sz", kTypeSz, allBytes),
      Set("S\xE9\\T \"q\" [x]", "all bytes expand", kTypeExpandSz, allBytes),
      Set("S\xE9\\T \"q\" [x]", "multi", kTypeMultiSz, "\xE9t\xE9\0hiver\0\0"s),
      Set("S\xE9\\T \"q\" [x]", "bin", kTypeBinary, allBytes),
      Set("S\xE9\\T \"q\" [x]", "bin empty", kTypeBinary, ""),
      Set("S\xE9\\T \"q\" [x]", "dw", kTypeDword, "\x78\x56\x34\x12"),
      Set("S\xE9\\T \"q\" [x]", "dw short", kTypeDword, "\x01"),
      Set("S\xE9\\T \"q\" [x]", "none", kTypeNone, ""),
      Set("S\xE9\\T \"q\" [x]", "big type", 0xFFFF0001u, "\x01\x02"),
      Key("S\xE9\\T \"q\" [x]\\empty key"),
  };
  for (const Form form : {Form::kRegedit4, Form::kVersion5}) {
    SCOPED_TRACE(form == Form::kRegedit4 ? "REGEDIT4" : "version 5");
    const Result<std::string> w = Write(ops, form, kCodec);
    ASSERT_TRUE(w.ok()) << w.message();
    const Result<RegFile> r = Parse(*w, kCodec);
    ASSERT_TRUE(r.ok()) << FormatError("out.reg", r.status());
    EXPECT_EQ(r->form, form);
    EXPECT_EQ(WithoutLines(r->operations), ops);
    // The operations still carry their line numbers here, which must make no difference to the
    // output.
    EXPECT_EQ(*Write(r->operations, form, kCodec), *w);
  }
}

// Cutting a valid file short anywhere never yields part of it: either the whole
// prefix parses (a cut between lines) or nothing does.
TEST(RegfileParse, TruncatedFilesGiveAllOrNothing) {
  const std::vector<Operation> ops = {Key("A"), Set("A", "b", kTypeBinary, std::string(60, '\x11')),
                                      Set("A", "s", kTypeSz, std::string("t\0", 2))};
  const std::string full = *Write(ops, Form::kRegedit4, kCodec);
  // Covers every proper prefix, from the empty file up to one byte short of the whole.
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Result<RegFile> r = Parse(std::string_view(full).substr(0, n), kCodec);
    if (!r.ok()) {
      EXPECT_NE(r.message().find(": "), std::string::npos) << r.message();
      EXPECT_NE(r.message()[0], '0') << r.message();
      continue;
    }
    for (std::size_t i = 0; i < r->operations.size(); ++i) {
      // A hex list cut after a comma still parses; only that value can be shorter.
      if (r->operations[i].name == "b") continue;
      // Operations keep file order, so whatever parsed from the prefix must equal the start of
      // ops, index by index.
      EXPECT_EQ(WithoutLines({r->operations[i]})[0], ops[i]) << n;
    }
  }
}

}  // namespace
}  // namespace brindle::regfile
