// Paths in messages and windows as they are on disk, and stored texts on
// one line.
#include "core/text/path_text.h"

#include <gtest/gtest.h>

#include <QString>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Folder names with letters Windows-1252 has (é) and lacks (Ł, ó is in it,
// ź is not), an emoji, Japanese, and a byte that is no UTF-8.
TEST(PathText, EveryLetterOfAPathComesBackInTheMessageShown) {
  struct Case {
    std::string path;  // the bytes on disk
    QString shown;
  } cases[] = {
      {"/home/ann/Sortie \xC3\xA9 \xC5\x81/list.csv",
       QString::fromUtf8("/home/ann/Sortie é Ł/list.csv")},
      {"/home/ann/Dossier \xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA/home/SAMPLE",
       QString::fromUtf8("/home/ann/Dossier é Łódź/home/SAMPLE")},
      {"/tmp/\xF0\x9F\x90\xA6 birds", QString::fromUtf8("/tmp/🐦 birds")},
      {"/tmp/\xE9\xB3\xA5", QString::fromUtf8("/tmp/鳥")},
      {"/tmp/plain ZEPHA", QStringLiteral("/tmp/plain ZEPHA")},
      {"/tmp/Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D", QString::fromUtf8("/tmp/Café “quoted”")},
      {"/tmp/old\xE9name", QString::fromUtf8("/tmp/old\xEF\xBF\xBDname")},  // Latin-1 on disk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathQString(c.path), c.shown);
    const std::string message = "Export complete - " + PathText(c.path) + " (3 records)";
    EXPECT_EQ(MessageQString(message), "Export complete - " + c.shown + " (3 records)");
    EXPECT_EQ(MessageUtf8(message),
              ("Export complete - " + c.shown + " (3 records)").toStdString());
    EXPECT_EQ(PathFromQString(c.shown).native(),
              c.shown.contains(QChar(0xFFFD)) ? c.shown.toStdString() : c.path);
  }
}

// Letters Windows-1252 has are its plain bytes, so a message with such a
// path reads as every message does; only the others are marked.
TEST(PathText, LettersTheCodePageHasStayPlainBytes) {
  EXPECT_EQ(PathText("/q/ZEPHA"), "/q/ZEPHA");
  EXPECT_EQ(PathText("/q/Sortie \xC3\xA9"), "/q/Sortie \xE9");
  EXPECT_EQ(PathText("/q/\xE2\x80\x9C\xE2\x82\xAC"), "/q/\x93\x80");  // curly quote, euro
  EXPECT_EQ(PathText("/q/\xC5\x81"), std::string("/q/") + kPathLetterMark + "\xC5\x81");
  EXPECT_EQ(FromCp1252("/q/Sortie \xE9"), MessageQString(PathText("/q/Sortie \xC3\xA9")));
}

// A message holding stored text (Windows-1252) shows it as it did, even
// a stray undefined byte; only a mark followed by a letter the code page
// lacks is a path's letter.
TEST(PathText, StoredTextInAMessageShowsAsBefore) {
  const std::string cases[] = {
      "Caf\xE9 \x93ok\x94 \x80",
      "stray \x81 byte",
      "\x81",
      "mark before a letter it has \x81\xC3\xA9",  // never made by PathText
      "mark before a cut letter \x81\xC5",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MessageQString(text), FromCp1252(text));
  }
}

TEST(PathText, TheIOErrorNamesTheFileAsOnDisk) {
  EXPECT_EQ(
      MessageQString(
          IOErrorText("/d/Dossier \xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA/MASTER.QLO", "read", 5)),
      QString::fromUtf8(
          "I/O Error: 5 on /d/Dossier é Łódź/MASTER.QLO read 5 Undefined I/O Error returned."));
}

// Tabs, line breaks and control codes a record brings from an older data
// set or a stream go out as blanks; letters and signs stay, and so does the
// length.
TEST(OneLineText, ControlCharactersBecomeBlanksAndNothingElseChanges) {
  struct Case {
    std::string stored;
    std::string out;
  } cases[] = {
      {"pasted\there", "pasted here"},
      {"two\r\nlines", "two  lines"},
      {"one\nline", "one line"},
      {std::string("nul\0in", 6), "nul in"},
      {"\x01soh \x07"
       "bel \x1B[31mred\x7F",
       " soh  bel  [31mred "},
      {"\x81\x8D\x8F\x90\x9D", "     "},
      {"caf\xE9 \x80 \x93quoted\x94 \x9C \xFF", "caf\xE9 \x80 \x93quoted\x94 \x9C \xFF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(OneLineText(c.stored), c.out);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const unsigned char b = static_cast<unsigned char>(byte);
    const char32_t code = Cp1252ToUnicode(b);
    EXPECT_EQ(IsControlByte(b), code < 0x20 || (code >= 0x7F && code <= 0x9F)) << byte;
  }
}

}  // namespace
}  // namespace quillo
