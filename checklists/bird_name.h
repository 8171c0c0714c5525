#pragma once
// The three names of a master-checklist entry as the name window asks for
// them: English name, Latin genus and Latin species epithet, or for a family
// heading its English description, Latin order and Latin family. The window
// (TBNameForm) shows what this unit decides.
#include <QString>
#include <array>
#include <string>

namespace quillo {

enum BirdNameMode : int {
  kNewSpeciesName = 0,
  kNewFamilyName = 1,
  kEditSpeciesName = 2,
  kEditFamilyName = 3,
};

constexpr int kEnglishBoxLimit = 36;
constexpr int kLatinBoxLimit = 24;

inline bool IsEditNameMode(int mode) {
  return mode >= kEditSpeciesName;
}
inline bool IsFamilyNameMode(int mode) {
  return mode == kNewFamilyName || mode == kEditFamilyName;
}

// The window's caption and its explanation (line breaks LF CR, Windows-1252).
struct BirdNameSetup {
  std::string caption;
  std::string explanation;
  // The captions of the buttons beside the three boxes, with their Alt
  // letters: a family heading's boxes hold its description, order and
  // family.
  std::array<std::string, 3> buttons;
  bool start_with_given_texts = false;
};

BirdNameSetup BirdNameSetupFor(int mode);

// Where a character is that Windows-1252 cannot store: -1 when every one can.
qsizetype FirstUnstorableCharacter(const QString& text);

// The outcome of OK with the boxes' texts: the Windows-1252 texts, or the
// message naming the box whose text cannot be stored or the empty English
// name (the window stays open).
struct BirdNameCheck {
  bool passed = false;
  std::string message;
  int failed_box = -1;  // 0 English, 1 genus, 2 species
  std::array<std::string, 3> texts;
};

BirdNameCheck CheckBirdNames(int mode, const QString& english, const QString& genus,
                             const QString& species);

// The "n with tilde" button's text: one appended unless the box is full.
QString AppendNTilde(const QString& text, int limit);

// Hands the confirmed texts to the caller, each cut to the room it has.
void ReturnBirdNames(const BirdNameCheck& check, std::string& english, int english_max,
                     std::string& genus, int genus_max, std::string& epithet, int epithet_max);

}  // namespace quillo
