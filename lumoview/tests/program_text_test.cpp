// The one-pass conversions between record bodies and the editor's texts against the
// step-by-step ones, and a save that converts only what was edited.
#include "lumoview/program_text.h"
#include "lumoview/program_texts.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/conversions.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "platform/codepage/codepage.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using test_support::ReadBytes;
using namespace testing;

// Bodies whose text and saved bytes differ from the plain case in some way.
const std::vector<std::string> kBodies = {
    std::string("10 PRINT \"HI\"\n20 GOTO 10\0", 25),
    std::string("", 0),
    std::string("\0", 1),
    std::string("no zero at the end"),
    std::string("cut\0behind the zero\0", 20),
    std::string("CR LF\r\nand a lone CR\rhere\0", 26),
    std::string("5 REM caf\xE9 na\xEFve \x80\x9F\xFF\n\0", 22),
    std::string("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\0", 18),
    std::string("sixteen bytes..\nsixteen bytes...\nand more than one block of sixteen\n\0",
                67),
    // 8-bit bytes and line ends on both sides of sixteen-byte blocks, a zero byte well
    // before the end, lengths around two blocks.
    std::string("fifteen bytes..\x80\xE9 and more to fill\xFF\n\nLF\0 and the junk behind "
                "the zero is long",
                77),
    std::string(32, 'x'),
    std::string(33, '\n'),
    std::string(31, 'y') + "\xE4",
    std::string(48, '\xFC') + "\n\0",
};

std::string Reference(std::string_view body) {
  std::string text(body);
  AddCR(text);
  return codepage::ToUtf8(text);
}

std::string SavedByFullConversion(std::string_view body) {
  std::string saved = codepage::FromUtf8(Reference(body));
  RemoveCR(saved);
  saved.push_back('\0');
  return saved;
}

TEST(ProgramText, MatchesTheConversionsStepByStep) {
  for (const std::string& body : kBodies) {
    SCOPED_TRACE(body);
    const std::string text = Reference(body);
    EXPECT_EQ(ProgramText(body), text);
    EXPECT_TRUE(IsProgramText(text, body));
    EXPECT_FALSE(IsProgramText(text + "x", body));
    if (!text.empty()) {
      EXPECT_FALSE(IsProgramText(text.substr(0, text.size() - 1), body));
      std::string changed = text;
      changed[changed.size() / 2] ^= 0x01;
      EXPECT_FALSE(IsProgramText(changed, body));
    }
    EXPECT_EQ(SavedBody(body), SavedByFullConversion(body));
    EXPECT_EQ(SavesAsItself(body), SavedBody(body) == body);
  }
}

// Bodies of bytes that each take another way through the writer, at every length
// around its block sizes, alone and side by side in one database.
TEST(ProgramText, MixedBodiesOfEveryLengthConvertAsStepByStep) {
  const char kBytes[] = {'a', 'b', '\n', '\r', '\0', '\xE9', '\x80', ' '};
  std::uint32_t seed = 7;
  PdbBodies bodies;
  for (std::size_t length = 0; length < 80; ++length) {
    for (int variant = 0; variant < 3; ++variant) {
      std::string body;
      for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly plain letters, as programs are; zero bytes are rarer still.
        const std::uint32_t pick = (seed >> 16) % 64;
        body.push_back(pick < 48 ? 'A' + static_cast<char>(pick % 26) : kBytes[pick % 8]);
      }
      bodies.push_back(body);
      EXPECT_EQ(ProgramText(body), Reference(body)) << length << " " << variant;
    }
  }
  ProgramTexts texts;
  texts.Load(bodies);
  for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(texts[i], Reference(bodies[i])) << i;
}

TEST(ProgramText, TextsOfADatabaseMadeWhenFirstRead) {
  PdbBodies bodies;
  for (const std::string& body : kBodies) bodies.push_back(body);
  ProgramTexts texts;
  texts.Load(bodies);
  ASSERT_EQ(texts.size(), kBodies.size());
  EXPECT_EQ(texts.Bodies(), bodies);
  // Read out of order, and again: the same text in the same place each time, and the
  // list's source gives that very text.
  const std::shared_ptr<const forms::ListBox::LineTexts> lines = texts.Loaded();
  for (std::size_t i = kBodies.size(); i-- > 0;) {
    EXPECT_EQ(texts[i], Reference(kBodies[i])) << i;
    EXPECT_EQ(lines->Text(static_cast<std::int32_t>(i)).data(), texts[i].data()) << i;
  }
  EXPECT_EQ(lines->Text(-1), "");
  EXPECT_EQ(lines->Text(static_cast<std::int32_t>(kBodies.size())), "");
  // Changed and new texts are held on their own; the others stay as loaded.
  texts.Set(1, "short");
  for (int i = 0; i < 100; ++i) texts.push_back("new " + std::to_string(i));
  texts.Set(2, std::string(1000, 'z'));
  EXPECT_TRUE(texts.AsLoaded(0));
  EXPECT_FALSE(texts.AsLoaded(1));
  EXPECT_FALSE(texts.AsLoaded(kBodies.size()));
  EXPECT_EQ(texts[0], Reference(kBodies[0]));
  EXPECT_EQ(texts[1], "short");
  EXPECT_EQ(texts[2], std::string(1000, 'z'));
  EXPECT_EQ(texts[kBodies.size()], "new 0");
  EXPECT_EQ(texts[texts.size() - 1], "new 99");
  // The list's lines stay the texts as loaded.
  EXPECT_EQ(lines->Text(1), Reference(kBodies[1]));

  // Loaded again: a source still held elsewhere keeps its texts.
  const std::string_view first = texts[0];
  PdbBodies others;
  others.push_back(std::string_view("OTHER\n\0", 7));
  texts.Load(others);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts.AsLoaded(0));
  EXPECT_EQ(texts[0], "OTHER\r\n");
  EXPECT_EQ(first, Reference(kBodies[0]));
  EXPECT_EQ(lines->Text(3), Reference(kBodies[3]));
  texts.clear();
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(texts.Bodies().empty());
}

TEST(ProgramText, SaveConvertsOnlyTheEditedProgram) {
  Sandbox box;
  std::vector<Program> programs;
  for (std::size_t i = 0; i < kBodies.size(); ++i) {
    programs.push_back({kBodies[i], static_cast<std::uint32_t>(0x100 + i)});
  }
  const auto path = box.InstallDefaultDatabase(MakeDatabase(programs));
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  // Line 1 is edited, line 2 is edited and put back as it was.
  ASSERT_TRUE(form.List1.UserClickLine(1));
  ASSERT_TRUE(form.Text1.UserType("10 NEW\r\n"));
  ASSERT_TRUE(form.List1.UserClickLine(2));
  const std::string before = form.Text1.Text();
  ASSERT_TRUE(form.Text1.UserType("changed"));
  ASSERT_TRUE(form.Text1.UserType(before));
  ASSERT_TRUE(form.UserClose());

  for (std::size_t i = 0; i < programs.size(); ++i) programs[i].body = SavedByFullConversion(kBodies[i]);
  programs[1] = {std::string("10 NEW\n\0", 8), programs[1].attributes | kPdbDirty};
  programs[2].attributes |= kPdbDirty;
  EXPECT_EQ(ReadBytes(path), MakeDatabase(programs));
}

}  // namespace
}  // namespace brindle::lumoview
