#include "entry/name_entry.h"

#include <vector>

#include "core/io/data_set_folders.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

constexpr unsigned char kUpperNTilde = 0xD1;
constexpr unsigned char kLowerNTilde = 0xF1;
// Long-list attributes keep their first 20 characters, so no more are taken.
constexpr int kAttributeLength = 20;

const char kBreak[] = "\n\r";

bool IsNTilde(unsigned char ch) {
  return ch == kUpperNTilde || ch == kLowerNTilde;
}

// The characters of `text` that Windows-1252 cannot store, whole (an emoji
// is one character, not two halves).
std::vector<char32_t> Unstorable(const QString& text) {
  std::vector<char32_t> letters;
  for (const uint character : text.toUcs4())
    if (Cp1252Byte(character) < 0) letters.push_back(character);
  return letters;
}

// "Invalid special character: "["", or "...characters: "(", ")" and a tab":
// every character refused, each once.
QString InvalidCharacters(const char* what, const std::vector<char32_t>& characters) {
  const bool several = CharacterNames(characters).size() > 1;
  return QString::fromLatin1(what) + (several ? "s: " : ": ") + NamedCharacters(characters);
}

bool AttributeCharacterOk(unsigned char ch) {
  if (ch == ' ' || IsNTilde(ch)) return true;
  return ch >= '*' && ch <= 'z' && ch != '[' && ch != ']';
}

bool AttributeCodeCharacterOk(unsigned char ch) {
  return ch >= '0' && ch <= 'z';
}

bool OtherCharacterOk(uint8_t mode, unsigned char ch) {
  if (ch == '[' || ch == ']' || IsControlByte(ch)) return false;
  if (ch == ' ' || ch > ')') return true;
  // A name copied from a page may carry quotes; Find takes them as written.
  if (ch == '"') return mode == kFindBirdEntry;
  return ch == '\'' && (mode == kPlaceNameEntry || mode == kFindBirdEntry);
}

NameEntryCheck Refuse(std::string message) {
  NameEntryCheck check;
  check.message = std::move(message);
  return check;
}

// Every character a data set's folder name may hold.
QString DataSetNameCharacters() {
  std::string characters;
  for (int ch = 1; ch < 256; ++ch)
    if (DataSetNameCharacter(static_cast<unsigned char>(ch))) characters += static_cast<char>(ch);
  return FromCp1252(characters);
}

NameEntryCheck CheckAttribute(const std::string& text) {
  std::vector<char32_t> refused;
  for (unsigned char ch : text)
    if (!AttributeCharacterOk(ch)) refused.push_back(Cp1252ToUnicode(ch));
  if (!refused.empty())
    return Refuse(ToCp1252(InvalidCharacters("Invalid special character", refused)));
  const size_t last_slash = text.rfind('/');
  if (last_slash == std::string::npos) return Refuse("No Attribute of the form \"... /xx\"");
  // The code is the one or two characters after the final "/"; no "/" may
  // stand earlier, since the long list takes the code from the first one.
  const std::string code = text.substr(last_slash + 1);
  bool ok = !code.empty() && code.size() <= 2 && text.find('/') + 3 >= text.size();
  for (unsigned char ch : code) ok = ok && AttributeCodeCharacterOk(ch);
  if (!ok) return Refuse("Invalid Attribute construction \"... /xxx\"");
  return {true, "", {}, text};
}

}  // namespace

NameEntrySetup NameEntrySetupFor(uint8_t mode) {
  NameEntrySetup setup;
  const std::string lead = std::string(kBreak) + kBreak;
  switch (mode) {
    case kPlaceNameEntry:
      setup.caption = "Place Name Entry";
      setup.prompt = lead + "Enter a Place Name" + kBreak + "Up to 30 characters";
      setup.letters = LetterRule::kNearest;
      break;
    case kAddStatesEntry:
    case kDeleteStatesEntry:
      setup.caption = mode == kAddStatesEntry ? "Adding States" : "Deleting States";
      setup.prompt =
          lead + "Type up to 6 state abbreviations" + kBreak + "...in the form /TX/ca/bc/NY";
      setup.tilde_button = false;
      break;
    case kAttributeEntry:
      setup.caption = "Adding Attribute to List";
      setup.prompt = lead + "Type a description and Attribute" + kBreak +
                     "...in the form \"My Attribute /MA\"" + kBreak +
                     "...maximum 14 character description";
      setup.max_length = kAttributeLength;
      setup.tilde_button = false;
      break;
    case kFindBirdEntry:
      setup.caption = "Finding a Bird";
      setup.prompt =
          std::string("                           LATIN") + kBreak +
          "   /ggggggg  = Genus name fragment" + kBreak + "   /  ssssss  = Species name fragment" +
          kBreak + "   /ggg ssss = Genus + species fragments" + kBreak +
          "                          ENGLISH" + kBreak + "   nnnnnnnn = English name fragment";
      setup.max_length = 36;
      setup.prompt_left_aligned = true;
      setup.help_context = 3000;
      // A name pasted from a page or a mail: its look-alike quotes and dashes
      // the code page lacks come in as the ones it has, which Find matches.
      setup.letters = LetterRule::kNearest;
      setup.use = TextUse::kSearched;
      break;
    case kBandCodeEntry:
      setup.caption = "Band Code Search";
      setup.prompt = lead + "Enter a 4 Letter Band Code";
      setup.max_length = 4;
      setup.tilde_button = false;
      setup.help_context = 4000;
      setup.clear_initial_text = true;
      setup.use = TextUse::kSearched;
      break;
    case kDataSetNameEntry:
      setup.caption = "New Data Set Directory Entry";
      setup.prompt =
          lead + "Enter a new data set directory name" + kBreak + "Up to 8 letters long.";
      setup.max_length = 8;
      setup.tilde_button = false;
      setup.clear_initial_text = true;
      setup.allowed = DataSetNameCharacters();
      setup.allowed_in = QStringLiteral("a data set's folder name");
      break;
    default:
      break;
  }
  return setup;
}

NameEntryCheck CheckNameEntry(uint8_t mode, const QString& edit_text) {
  if (const std::vector<char32_t> letters = Unstorable(edit_text); !letters.empty()) {
    // Only the program's own text can hold them: the edit's gate takes
    // what is typed by the mode's rule.
    NameEntryCheck check = Refuse("");
    const bool one = CharacterNames(letters).size() == 1;
    const bool searched = NameEntrySetupFor(mode).use == TextUse::kSearched;
    check.notice =
        InvalidCharacters("Invalid special character", letters) +
        (searched ? (one ? " - the lists hold no such letter" : " - the lists hold no such letters")
                  : (one ? " - it cannot be stored in the data set's files"
                         : " - they cannot be stored in the data set's files"));
    return check;
  }
  const std::string text = ToCp1252(edit_text);
  if (mode == kAttributeEntry) return CheckAttribute(text);
  std::vector<char32_t> refused;
  for (unsigned char ch : text) {
    const bool ok =
        mode == kDataSetNameEntry ? DataSetNameCharacter(ch) : OtherCharacterOk(mode, ch);
    if (!ok) refused.push_back(Cp1252ToUnicode(ch));
  }
  if (!refused.empty()) {
    const bool data_set = mode == kDataSetNameEntry;
    return Refuse(ToCp1252(
        InvalidCharacters(data_set ? "Invalid character" : "Invalid special character", refused)));
  }
  if (mode == kPlaceNameEntry && !text.empty() && TrimBlanks(text).empty())
    return Refuse(BlankPlaceNameMessage());
  return {true, "", {}, text};
}

std::string BlankPlaceNameMessage() {
  return "A place name of blanks only can't be stored.\n\rType a name of up to 30 characters.";
}

std::string CancelledNameEntry(uint8_t mode) {
  return mode == kBandCodeEntry ? "*" : "";
}

QString AppendLowNTilde(const QString& text, int max_length) {
  if (text.size() >= max_length) return text;
  return text + QChar(char16_t{kLowerNTilde});
}

}  // namespace quillo
