#include "entry/name_entry.h"

#include <cstring>

#include "core/text/cp1252.h"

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

// The first character of `text` that Windows-1252 cannot store, or -1.
qsizetype FirstUnstorable(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QString one(text[i]);
    if (ToCp1252(one) == "?" && one != QStringLiteral("?")) return i;
  }
  return -1;
}

bool AttributeCharacterOk(unsigned char ch) {
  if (ch == ' ' || IsNTilde(ch)) return true;
  return ch >= '*' && ch <= 'z' && ch != '[' && ch != ']';
}

bool AttributeCodeCharacterOk(unsigned char ch) {
  return ch >= '0' && ch <= 'z';
}

bool DataSetCharacterOk(unsigned char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  if (IsNTilde(ch)) return true;
  return ch != '\0' && std::strchr("!#$%&'()-@[]^_`", ch) != nullptr;
}

bool OtherCharacterOk(uint8_t mode, unsigned char ch) {
  if (ch == '[' || ch == ']') return false;
  if (ch == ' ' || ch > ')') return true;
  return ch == '\'' && (mode == kPlaceNameEntry || mode == kFindBirdEntry);
}

NameEntryCheck Refuse(std::string message, bool clear_edit = false) {
  NameEntryCheck check;
  check.message = std::move(message);
  check.clear_edit = clear_edit;
  return check;
}

NameEntryCheck CheckAttribute(const std::string& text) {
  for (unsigned char ch : text) {
    if (!AttributeCharacterOk(ch)) return Refuse("Invalid special character " + std::string(1, ch));
  }
  const size_t last_slash = text.rfind('/');
  if (last_slash == std::string::npos) return Refuse("No Attribute of the form \"... /xx\"");
  // The code is the one or two characters after the final "/"; no "/" may
  // stand earlier, since the long list takes the code from the first one.
  const std::string code = text.substr(last_slash + 1);
  bool ok = !code.empty() && code.size() <= 2 && text.find('/') + 3 >= text.size();
  for (unsigned char ch : code) ok = ok && AttributeCodeCharacterOk(ch);
  if (!ok) return Refuse("Invalid Attribute construction \"... /xxx\"");
  return {true, "", false, text};
}

}  // namespace

NameEntrySetup NameEntrySetupFor(uint8_t mode) {
  NameEntrySetup setup;
  const std::string lead = std::string(kBreak) + kBreak;
  switch (mode) {
    case kPlaceNameEntry:
      setup.caption = "Place Name Entry";
      setup.prompt = lead + "Enter a Place Name" + kBreak + "Up to 30 characters";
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
      break;
    case kBandCodeEntry:
      setup.caption = "Band Code Search";
      setup.prompt = lead + "Enter a 4 Letter Band Code";
      setup.max_length = 4;
      setup.tilde_button = false;
      setup.help_context = 4000;
      setup.clear_initial_text = true;
      break;
    case kDataSetNameEntry:
      setup.caption = "New Data Set Directory Entry";
      setup.prompt =
          lead + "Enter a new data set directory name" + kBreak + "Up to 8 letters long.";
      setup.max_length = 8;
      setup.tilde_button = false;
      setup.clear_initial_text = true;
      break;
    default:
      break;
  }
  return setup;
}

NameEntryCheck CheckNameEntry(uint8_t mode, const QString& edit_text) {
  if (qsizetype bad = FirstUnstorable(edit_text); bad >= 0) {
    const QString code =
        QStringLiteral("U+%1").arg(edit_text[bad].unicode(), 4, 16, QLatin1Char('0')).toUpper();
    const std::string what = "Invalid special character " + code.toStdString() +
                             " - it cannot be stored in the data set's files";
    return Refuse(what, mode == kDataSetNameEntry);
  }
  const std::string text = ToCp1252(edit_text);
  if (mode == kAttributeEntry) return CheckAttribute(text);
  for (unsigned char ch : text) {
    if (mode == kDataSetNameEntry) {
      if (!DataSetCharacterOk(ch)) return Refuse("Invalid character " + std::string(1, ch), true);
    } else if (!OtherCharacterOk(mode, ch)) {
      return Refuse("Invalid special character");
    }
  }
  return {true, "", false, text};
}

std::string CancelledNameEntry(uint8_t mode) {
  return mode == kBandCodeEntry ? "*" : "";
}

QString AppendLowNTilde(const QString& text, int max_length) {
  if (text.size() >= max_length) return text;
  return text + QChar(char16_t{kLowerNTilde});
}

}  // namespace quillo
