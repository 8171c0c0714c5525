#pragma once
// What a text field takes of what is typed or pasted into it, so that what
// the field shows is what is stored: the one rule behind every field of the
// programs (platform/text_gate.h puts it on each field as the field is made)
// and behind the writers of line files, which share its line rule.
//
// A field of one line turns a tab or a line break (CR LF counting as one)
// into one blank; a field of lines keeps its line breaks (as LF) and turns a
// tab into the blanks up to the next tab stop, one every 8 columns. Neither
// takes a control character. Every other kind of blank (thin, wide, narrow)
// becomes a plain blank, and a full-width letter, digit or sign, or a
// non-breaking hyphen, its plain character (unless the field keeps what is
// typed as it is). Letters arrive composed (an "e" followed by a
// combining acute is taken as one letter, as Windows-1252 holds it).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillo {

// What a field does with a letter Windows-1252 lacks.
enum class LetterRule : uint8_t {
  // Put in as the nearest letter the code page has (Ł as L, Ō as O, ő as
  // ö); a letter with none near (an emoji, a Japanese letter) is not taken.
  kNearest,
  // Not taken.
  kRefused,
  // Kept as typed: the text is never written in Windows-1252 (a search of
  // the user guide).
  kKept,
};

// What a field's text is for, as its notices say.
enum class TextUse : uint8_t {
  kStored,    // kept in the data set's files
  kSearched,  // looked for among the names of the lists
};

// What did not fit in a field of limited length.
struct TypedTextCut {
  int field_length = 0;  // the most the field holds
  QString kept_end;      // the last characters of what was taken
  int left_out = 0;      // the characters after them; 0: nothing was cut
};

struct TypedText {
  QString text;  // what the field takes
  // A number not taken at all (see NumberTypedText), as pasted; `outside`
  // then names the characters that kept it out, or `cut` the room it lacked.
  QString not_taken;
  // Each letter put in as another, once, in the order met: the letter and
  // what it became.
  std::vector<std::pair<QString, QString>> replaced;
  // Each letter not taken, once, in the order met.
  QStringList refused;
  // Each character not taken because the field holds only some characters,
  // named as a message names it ("\"\u00f3\"", "a blank"), once.
  QStringList outside;
  TypedTextCut cut;
};

// `allowed`: the only characters the field holds (a folder name's); empty
// for any character the rule takes.
TypedText OneLineTypedText(const QString& typed, LetterRule rule, const QString& allowed = {});
// As a field of one line that holds `field_length` characters, with `room`
// of them free, takes `typed`: its first characters, as many as fit; the
// letters named are those of what was taken.
TypedText OneLineTypedTextInRoom(const QString& typed, LetterRule rule, int room, int field_length,
                                 const QString& allowed = {});
// `column`: where the text starts in its line, for the tab stops.
TypedText LinesTypedText(const QString& typed, LetterRule rule, int column = 0);

// The text Windows-1252 has nearest to one character it lacks: the letter
// without the accent or stroke it cannot hold (a double acute as the
// diaeresis it stands for), a ligature or a full-width letter as its plain
// letters, a typographic dash or quote as the one the code page has. Empty
// when there is none.
QString NearestCp1252(char32_t character);

// What a field of a number takes of what is typed or pasted into it, so
// that a number is never made into another: the blanks and line breaks at
// its ends go, a full-width digit, sign or point counts as its plain one,
// and a text that then holds a character the field does not take
// (`allowed`), or does not fit in `room` of the field's `field_length`
// characters, is not taken at all: "2.5" never becomes 25, nor "2026" 20.
// A single character is told as any field tells it. `room` -1: no end.
TypedText NumberTypedText(const QString& typed, const QString& allowed, int room = -1,
                          int field_length = 0);

// A name as pasted from a page or a mail: without the blanks and line
// breaks at its ends, nor the quotes around the whole of it (straight,
// typographic, single, double or angle: "Knot", 'Knot', ‘Knot’,
// «Knot»), with a fixed blank inside it as a plain blank.
QString PastedName(const QString& pasted);

// The end of what a field took before it was cut, as its notice quotes
// it: the last 20 characters, after an ellipsis when there were more.
QString KeptEnd(const QString& taken);

// What the field tells the user of `taken`: the letters put in as others
// and the letters not taken, each named, and where what did not fit was
// cut; empty when there is nothing to tell. `allowed_in` names what holds
// only the allowed characters ("a data set's folder name").
QString TypedTextNotice(const TypedText& taken, TextUse use, const QString& allowed_in = {});

// A character as a message names it: a letter as itself (in double quotes
// when `quoted`), the invisible ones in words: "a blank", "a tab", "a line
// break", "a control character".
QString NamedCharacter(char32_t character, bool quoted = true);
// The names of `characters`, each once (CR and LF are both "a line break"),
// in the order met.
QStringList CharacterNames(const std::vector<char32_t>& characters);
// Those names joined as "a, b and c".
QString NamedCharacters(const std::vector<char32_t>& characters);

// A text of Windows-1252 bytes as a field of one line takes it: for the
// tables that keep what the fields hand over, whoever hands it.
std::string OneLineCp1252(const std::string& text);
// The one-line rule's line breaks alone: each CR, LF or CR LF in `line` as
// one blank, so that a writer of a line file never splits a line, whatever
// else its lines may hold.
std::string LineBreaksAsBlanks(const std::string& line);

}  // namespace quillo
