// .reg files: text to a list of registry operations and back. Knows nothing of the
// registry itself; `reg import` applies the operations, `reg export` builds them.
//
// Two file forms:
//   REGEDIT4                               8-bit text in the system code page
//   Windows Registry Editor Version 5.00   UTF-16LE with a byte-order mark (UTF-8, with
//                                          or without a mark, is read too)
// Inside an operation every name and all text data are the code page's bytes, as the
// hive holds them. In version-5 files the data of hex(1), hex(2) and hex(7) are
// UTF-16LE and are converted, so that every code-page byte string survives a round
// trip through either form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/files/files.h"

namespace brindle::regfile {

// Value types the parser and writer treat specially; any other number passes as hex(N).
constexpr std::uint32_t kTypeNone = 0;
constexpr std::uint32_t kTypeSz = 1;
constexpr std::uint32_t kTypeExpandSz = 2;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::uint32_t kTypeMultiSz = 7;

enum class Form { kRegedit4, kVersion5 };

// The 8-bit code page on one side, UTF-8 on the other. The tool passes the system's
// code page; tests and the fuzzer may pass Latin1Codec.
class Codec {
 public:
  virtual ~Codec() = default;
  virtual std::string ToUtf8(std::string_view bytes) const = 0;
  // *unmappable counts characters (or malformed sequences) that have no byte.
  virtual std::string FromUtf8(std::string_view utf8, std::size_t* unmappable) const = 0;
  // ToUtf8 appended to *out, and the same text as UTF-16LE, for writers that convert
  // many small pieces.
  virtual void AppendUtf8(std::string_view bytes, std::string* out) const { *out += ToUtf8(bytes); }
  virtual void AppendUtf16Le(std::string_view bytes, std::string* out) const;
  // For messages.
  virtual std::string Name() const = 0;
};

// ISO 8859-1: byte n is code point n.
class Latin1Codec final : public Codec {
 public:
  std::string ToUtf8(std::string_view bytes) const override;
  std::string FromUtf8(std::string_view utf8, std::size_t* unmappable) const override;
  void AppendUtf8(std::string_view bytes, std::string* out) const override;
  void AppendUtf16Le(std::string_view bytes, std::string* out) const override;
  std::string Name() const override { return "ISO-8859-1"; }
};

struct Operation {
  enum class Kind {
    kCreateKey,    // [KEY]
    kDeleteKey,    // [-KEY], with its whole subtree
    kSetValue,     // "name"=... or @=...
    kDeleteValue,  // "name"=-
  };
  Kind kind = Kind::kCreateKey;
  // Path below HKEY_CURRENT_USER, components joined by '\'; empty for the root itself.
  std::string key;
  // Value name; empty for the default value. Unused for key operations.
  std::string name;
  std::uint32_t type = kTypeNone;
  // The value's bytes as the hive stores them (REG_SZ with its terminating zero).
  std::string data;
  // Line of the file the operation came from (1-based); 0 when built in code.
  int line = 0;

  friend bool operator==(const Operation&, const Operation&) = default;
};

// The largest .reg file that import reads: 1 GiB. A user's whole registry, exported,
// stays far below it; anything larger is refused before it is read.
inline constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

// What a file holds.
struct RegFile {
  Form form = Form::kVersion5;
  std::vector<Operation> operations;
};

// Reads a whole file. Stops at the first malformed line and then returns no
// operations at all, so that a caller never applies part of a faulty file. The fault
// says "LINE: reason": the 1-based line of the first fault and what is wrong with it,
// one short phrase.
Result<RegFile> Parse(std::string_view bytes, const Codec& codec);

// "FILE:LINE: reason", the form every tool prints a parse fault in.
std::string FormatError(std::string_view fileName, const Status& fault);

// Writes operations as a file of the given form, CRLF line ends, each key's section
// opened by kCreateKey or kDeleteKey and followed by the values that come after it.
// Text that a quoted string cannot carry losslessly (no single trailing zero, an inner
// zero, a line break) goes out as hex(1). Fails only for a name that no .reg line can
// hold (a line break in it) or a value before any key; the failure says which key or
// value cannot be written, and why.
Result<std::string> Write(const std::vector<Operation>& operations, Form form,
                          const Codec& codec);

// The writer under Write, for a file too large to hold: it passes the bytes to sink as
// it goes, in pieces of at most kChunkSize bytes, and holds no more than one piece, so
// that its memory is the same however large the file grows. The bytes are exactly
// Write's for the same operations. Names and data are the hive's bytes, as in Operation.
class FileWriter {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  // The header goes out with the first piece. codec and sink must outlive the writer.
  FileWriter(Form form, const Codec& codec, files::Sink& sink);
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Each returns false once the file cannot go on: reason() then says which name no
  // line can hold or that a value came before any key, or is empty when the sink
  // failed. Nothing more is written after a false.
  bool Key(std::string_view key, bool remove = false);  // [KEY] or [-KEY]
  bool Value(std::string_view name, std::uint32_t type, std::string_view data);
  bool DeleteValue(std::string_view name);
  bool Add(const Operation& op);
  // Ends the last section and passes on what is held.
  bool Finish();
  const std::string& reason() const { return reason_; }

 private:
  // A value line of the section of key (for the reason only); data unused for a deletion.
  bool ValueIn(std::string_view key, std::string_view name, std::uint32_t type,
               std::string_view data, bool remove);
  void Data(std::uint32_t type, std::string_view data);
  void HexList(std::string_view bytes);
  // Makes room for n more bytes of text, passing on what is held when they would not fit.
  void Room(std::size_t n);
  void Put(std::string_view ascii);
  // One ASCII character, without making room.
  void Char(char c);
  // Hive bytes in the file's characters; quoted escapes '\' and '"'. Only a counted
  // text moves column_: the others end their line without a hex list.
  void PutText(std::string_view hiveBytes, bool quoted, bool counted);
  void Flush();
  bool Refuse(std::string_view key, std::string_view why);

  Form form_;
  const Codec& codec_;
  files::Sink& sink_;
  std::string key_;      // the section's key, for a reason
  std::string text_;     // the file's bytes: UTF-16LE in version 5, code page in REGEDIT4
  std::string scratch_;  // one piece of converted text
  std::size_t unit_;     // bytes of one ASCII character in the file
  std::size_t column_ = 0;  // characters on the line so far, for wrapping hex lists
  bool inSection_ = false;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace brindle::regfile
