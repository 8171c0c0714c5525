#include "core/text/typed_text.h"

#include <QChar>
#include <algorithm>
#include <map>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

constexpr int kTabStop = 8;
// How much of the end of what a field took its notice quotes.
constexpr int kKeptEndLength = 20;
constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kDottedCircle = 0x25CC;
constexpr char32_t kDoubleAcute = 0x030B;
constexpr char32_t kDiaeresis = 0x0308;
// The full-width forms of the printable ASCII characters, and how far they
// stand from them.
constexpr char32_t kFullWidthFirst = 0xFF01;
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthOffset = 0xFEE0;
constexpr char32_t kMinusSign = 0x2212;
constexpr char32_t kIdeographicBlank = 0x3000;
constexpr char32_t kHyphen = 0x2010;
constexpr char32_t kNonBreakingHyphen = 0x2011;

// The plain character of one that is the same character in another form:
// a full-width letter, digit or sign (as a keyboard's other mode types it)
// and a hyphen that only differs in where a line may break. Every field
// takes them as their plain characters, without a word.
char32_t PlainForm(char32_t character) {
  if (character >= kFullWidthFirst && character <= kFullWidthLast)
    return character - kFullWidthOffset;
  if (character == kHyphen || character == kNonBreakingHyphen) return '-';
  return character;
}

// Letters and signs whose nearest Windows-1252 text no decomposition gives:
// letters with a stroke or bar, and the dashes, quotes and slashes the code
// page has in another form.
const std::map<char32_t, const char16_t*>& NearestTable() {
  static const std::map<char32_t, const char16_t*> table = {
      {0x0141, u"L"},      {0x0142, u"l"},      {0x0110, u"D"},      {0x0111, u"d"},
      {0x0126, u"H"},      {0x0127, u"h"},      {0x0166, u"T"},      {0x0167, u"t"},
      {0x0131, u"i"},      {0x0237, u"j"},      {0x014A, u"N"},      {0x014B, u"n"},
      {0x01B5, u"Z"},      {0x01B6, u"z"},      {0x01E4, u"G"},      {0x01E5, u"g"},
      {0x0197, u"I"},      {0x0268, u"i"},      {0x1E9E, u"SS"},     {0x03BC, u"\u00B5"},
      {0x2010, u"-"},      {0x2011, u"-"},      {0x2012, u"\u2013"}, {0x2015, u"\u2014"},
      {0x2212, u"-"},      {0x2043, u"-"},      {0x2032, u"'"},      {0x2033, u"\""},
      {0x201B, u"'"},      {0x201F, u"\""},     {0x02BC, u"'"},      {0x02B9, u"'"},
      {0x02BA, u"\""},     {0x02BB, u"\u2018"}, {0x2044, u"/"},      {0x2215, u"/"},
      {0x2219, u"\u00B7"}, {0x2027, u"\u00B7"},
  };
  return table;
}

QString OneCharacter(char32_t character) {
  return QString::fromUcs4(&character, 1);
}

bool IsLineBreak(char32_t character) {
  return character == '\n' || character == '\r' || character == 0x0085 || character == 0x2028 ||
         character == 0x2029;
}

// Control and format characters: nothing a field shows. Variation selectors
// only choose how the letter before them is drawn.
bool IsControl(char32_t character) {
  if (character == kSoftHyphen) return false;
  if ((character >= 0xFE00 && character <= 0xFE0F) ||
      (character >= 0xE0100 && character <= 0xE01EF))
    return true;
  switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
      return true;
    default:
      return false;
  }
}

// A blank of another width than the code page's two (plain and fixed).
bool IsOtherBlank(char32_t character) {
  return QChar::category(character) == QChar::Separator_Space && character != ' ' &&
         character != 0x00A0;
}

bool Storable(char32_t character) {
  return Cp1252Byte(character) >= 0 && !IsControl(character);
}

void AddOnce(QStringList& list, const QString& item) {
  if (!list.contains(item)) list << item;
}

// "a", "a and b", "a, b and c" (or "or").
QString Joined(const QStringList& parts, const QString& last_word) {
  QString text;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " " + last_word + " " : QStringLiteral(", ");
    text += parts[i];
  }
  return text;
}

// `room`: how many characters fit, -1 for no end.
TypedText TakeTyped(const QString& typed, LetterRule rule, bool lines, int column, int room = -1,
                    const QString& allowed = {}) {
  TypedText taken;
  QString& out = taken.text;
  char32_t character = 0;
  // False when the field does not hold `text`.
  auto put = [&](const QString& text) {
    for (const QChar letter : text) {
      if (allowed.isEmpty() || allowed.contains(letter)) continue;
      AddOnce(taken.outside, NamedCharacter(character));
      return false;
    }
    out += text;
    column += static_cast<int>(text.size());
    return true;
  };
  const QList<uint> points = typed.normalized(QString::NormalizationForm_C).toUcs4();
  for (qsizetype i = 0; i < points.size(); ++i) {
    character = points[i];
    // A field that keeps what is typed (a path) keeps these too.
    if (rule != LetterRule::kKept) character = PlainForm(character);
    if (room >= 0) {
      // What this character becomes, taken alone, must fit whole.
      const QString next =
          TakeTyped(OneCharacter(character), rule, lines, column, -1, allowed).text;
      if (out.size() + next.size() > room) {
        taken.cut.kept_end = KeptEnd(out);
        taken.cut.left_out = static_cast<int>(points.size() - i);
        break;
      }
    }
    if (IsLineBreak(character)) {
      if (character == '\r' && i + 1 < points.size() && points[i + 1] == '\n') ++i;
      if (lines) {
        put(QStringLiteral("\n"));
        column = 0;
      } else {
        put(QStringLiteral(" "));
      }
    } else if (character == '\t') {
      put(lines ? QString(kTabStop - column % kTabStop, QLatin1Char(' ')) : QStringLiteral(" "));
    } else if (IsControl(character)) {
      continue;
    } else if (IsOtherBlank(character)) {
      put(QStringLiteral(" "));
    } else if (rule == LetterRule::kKept || Storable(character)) {
      put(OneCharacter(character));
    } else {
      const QString letter = NamedCharacter(character, false);
      const QString nearest = rule == LetterRule::kNearest ? NearestCp1252(character) : QString();
      if (nearest.isEmpty()) {
        // A field that holds only some characters names it by that rule,
        // which is the one the user must follow.
        AddOnce(allowed.isEmpty() ? taken.refused : taken.outside,
                allowed.isEmpty() ? letter : NamedCharacter(character));
        continue;
      }
      // A letter the field does not hold is named as such, not as put in.
      if (!put(nearest)) continue;
      bool told = false;
      for (const auto& pair : taken.replaced) told = told || pair.first == letter;
      if (!told) taken.replaced.emplace_back(letter, nearest);
    }
  }
  return taken;
}

QString Quoted(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// A text as a notice quotes it: on one line, its first characters when long.
QString Shortened(const QString& text) {
  const QString line = OneLineTypedText(text, LetterRule::kKept).text;
  if (line.size() <= kKeptEndLength) return line;
  // Never half of a letter drawn from two halves (an emoji).
  const int length =
      line[kKeptEndLength - 1].isHighSurrogate() ? kKeptEndLength - 1 : kKeptEndLength;
  return line.left(length) + QChar(0x2026);
}

}  // namespace

TypedText OneLineTypedText(const QString& typed, LetterRule rule, const QString& allowed) {
  return TakeTyped(typed, rule, false, 0, -1, allowed);
}

TypedText OneLineTypedTextInRoom(const QString& typed, LetterRule rule, int room, int field_length,
                                 const QString& allowed) {
  TypedText taken = TakeTyped(typed, rule, false, 0, std::max(room, 0), allowed);
  if (taken.cut.left_out > 0) taken.cut.field_length = field_length;
  return taken;
}

TypedText LinesTypedText(const QString& typed, LetterRule rule, int column) {
  return TakeTyped(typed, rule, true, column);
}

QString NearestCp1252(char32_t character) {
  const auto& table = NearestTable();
  if (auto found = table.find(character); found != table.end())
    return QString::fromUtf16(found->second);
  const QString one = OneCharacter(character);
  const QString parts = one.normalized(QString::NormalizationForm_KD);
  if (parts == one) return {};
  QString nearest;
  for (const uint part : parts.toUcs4()) {
    if (QChar::isMark(part)) {
      // The accent goes when the code page has no letter that carries it.
      if (nearest.isEmpty()) continue;
      const char32_t mark = part == kDoubleAcute ? kDiaeresis : part;
      const QString joined =
          (nearest.right(1) + OneCharacter(mark)).normalized(QString::NormalizationForm_C);
      if (joined.size() == 1 && Storable(joined[0].unicode())) nearest.back() = joined[0];
    } else if (Storable(part)) {
      nearest += OneCharacter(part);
    } else if (auto found = table.find(part); found != table.end()) {
      nearest += QString::fromUtf16(found->second);
    } else {
      return {};
    }
  }
  // A spacing accent decomposes into a blank and its mark: no letter near.
  if (nearest.trimmed().isEmpty()) return {};
  return nearest;
}

QString TypedTextNotice(const TypedText& taken, TextUse use, const QString& allowed_in) {
  QStringList sentences;
  auto quoted = [](const QStringList& letters) {
    QStringList all;
    for (const QString& letter : letters) all << Quoted(letter);
    return all;
  };
  if (!taken.replaced.empty()) {
    QStringList letters, nearest;
    for (const auto& [letter, put_in] : taken.replaced) {
      letters << letter;
      nearest << put_in;
    }
    const bool one = letters.size() == 1;
    const QString as = (one ? "it was put in as " : "they were put in as ") +
                       Joined(quoted(nearest), QStringLiteral("and")) + ".";
    sentences << (use == TextUse::kSearched
                      ? "The lists hold no " + Joined(quoted(letters), "or") + ": " + as
                      : Joined(quoted(letters), "and") +
                            " cannot be stored in the data set's files: " + as);
  }
  if (!taken.refused.isEmpty()) {
    const bool one = taken.refused.size() == 1;
    sentences << (use == TextUse::kSearched
                      ? "The lists hold no " + Joined(quoted(taken.refused), "or") +
                            (one ? ": it was not taken." : ": they were not taken.")
                      : Joined(quoted(taken.refused), "and") +
                            " cannot be stored in the data set's files and " +
                            (one ? "was not taken." : "were not taken."));
  }
  if (!taken.outside.isEmpty()) {
    const bool one = taken.outside.size() == 1;
    QString sentence = Joined(taken.outside, "and") + " cannot be in " +
                       (allowed_in.isEmpty() ? QStringLiteral("this field") : allowed_in) +
                       " and " + (one ? "was not taken." : "were not taken.");
    // "A blank cannot be ...": a sentence that starts with a name in words.
    sentence[0] = sentence[0].toUpper();
    sentences << sentence;
  }
  if (!taken.not_taken.isEmpty()) {
    // A number not taken at all: what kept it out.
    const QString shown = Quoted(Shortened(taken.not_taken));
    if (!taken.outside.isEmpty())
      return shown + " was not taken: " + Joined(taken.outside, "and") + " cannot be in " +
             (allowed_in.isEmpty() ? QStringLiteral("this field") : allowed_in) + ".";
    return shown + " was not taken: it does not fit in the field, which holds " +
           QString::fromStdString(WithThousands(taken.cut.field_length)) + " characters at most.";
  }
  if (taken.cut.left_out > 0) {
    const QString holds = QStringLiteral("The field holds %1 characters at most")
                              .arg(QString::fromStdString(WithThousands(taken.cut.field_length)));
    const QString left_out = QString::fromStdString(WithThousands(taken.cut.left_out));
    const bool one = taken.cut.left_out == 1;
    sentences << (taken.cut.kept_end.isEmpty()
                      ? holds + " and is full: " +
                            (one ? "the character" : "the " + left_out + " characters") +
                            " put in " + (one ? "was" : "were") + " left out."
                      : holds + ": what was put in was cut after " + Quoted(taken.cut.kept_end) +
                            ", and " + (one ? "the character" : "the " + left_out + " characters") +
                            " after that " + (one ? "was" : "were") + " left out.");
  }
  return sentences.join(QLatin1Char('\n'));
}

TypedText NumberTypedText(const QString& typed, const QString& allowed, int room,
                          int field_length) {
  TypedText taken;
  QList<uint> number;
  for (uint character : typed.toUcs4()) {
    // A full-width digit, sign or point is the one the keyboard's other mode
    // types; a page's minus sign is the minus.
    character = PlainForm(character);
    if (character == kMinusSign)
      character = '-';
    else if (character == kIdeographicBlank)
      character = ' ';
    // Nothing a field shows, as in every field.
    if (character != '\t' && !IsLineBreak(character) && IsControl(character)) continue;
    number.push_back(character);
  }
  auto blank = [](uint character) { return QChar::isSpace(character) || IsLineBreak(character); };
  qsizetype first = 0, end = number.size();
  while (first < end && blank(number[first])) ++first;
  while (end > first && blank(number[end - 1])) --end;
  if (first == end) {
    // Blanks alone: a key that typed one, or a paste of nothing else.
    for (const uint character : number)
      if (!allowed.contains(QChar(character))) AddOnce(taken.outside, NamedCharacter(character));
    return taken;
  }
  number = number.mid(first, end - first);
  const QString text =
      QString::fromUcs4(reinterpret_cast<const char32_t*>(number.constData()), number.size());
  for (const uint character : number) {
    const QString one = OneCharacter(character);
    if (!allowed.isEmpty() && !allowed.contains(one))
      AddOnce(taken.outside, NamedCharacter(character));
  }
  const bool one_character = number.size() == 1;
  if (!taken.outside.isEmpty()) {
    if (!one_character) taken.not_taken = text;
    return taken;
  }
  if (room >= 0 && text.size() > room) {
    taken.cut.field_length = field_length;
    if (one_character)
      taken.cut.left_out = 1;
    else
      taken.not_taken = text;
    return taken;
  }
  taken.text = text;
  return taken;
}

QString PastedName(const QString& pasted) {
  auto quote = [](QChar letter) {
    switch (letter.unicode()) {
      case '"':
      case '\'':
      case 0x00AB:  // angle quotes
      case 0x00BB:
      case 0x2039:
      case 0x203A:
      case 0x2018:  // typographic single and double quotes, high and low
      case 0x2019:
      case 0x201A:
      case 0x201B:
      case 0x201C:
      case 0x201D:
      case 0x201E:
      case 0x201F:
      case 0x300C:  // corner brackets
      case 0x300D:
      case 0x300E:
      case 0x300F:
      case 0xFF02:  // full-width quotes
      case 0xFF07:
        return true;
      default:
        return false;
    }
  };
  QString name = pasted;
  name.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
  name = name.trimmed();
  while (name.size() >= 2 && quote(name.front()) && quote(name.back()))
    name = name.mid(1, name.size() - 2).trimmed();
  return name;
}

QString KeptEnd(const QString& taken) {
  return taken.size() > kKeptEndLength ? QString(QChar(0x2026)) + taken.right(kKeptEndLength)
                                       : taken;
}

QString NamedCharacter(char32_t character, bool quoted) {
  if (character == ' ') return QStringLiteral("a blank");
  if (character == 0x00A0) return QStringLiteral("a fixed blank");
  if (character == '\t') return QStringLiteral("a tab");
  if (IsLineBreak(character)) return QStringLiteral("a line break");
  if (IsControl(character)) return QStringLiteral("a control character");
  if (IsOtherBlank(character)) return QStringLiteral("a blank");
  // An accent alone is drawn on a dotted circle, as a keyboard shows it.
  const QString shown = QChar::isMark(character)
                            ? OneCharacter(kDottedCircle) + OneCharacter(character)
                            : OneCharacter(character);
  return quoted ? Quoted(shown) : shown;
}

QStringList CharacterNames(const std::vector<char32_t>& characters) {
  QStringList names;
  for (const char32_t character : characters) AddOnce(names, NamedCharacter(character));
  return names;
}

QString NamedCharacters(const std::vector<char32_t>& characters) {
  return Joined(CharacterNames(characters), QStringLiteral("and"));
}

std::string OneLineCp1252(const std::string& text) {
  return ToCp1252(OneLineTypedText(FromCp1252(text), LetterRule::kKept).text);
}

std::string LineBreaksAsBlanks(const std::string& line) {
  std::string one;
  one.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
    one.push_back(line[i] == '\r' || line[i] == '\n' ? ' ' : line[i]);
  }
  return one;
}

}  // namespace quillo
