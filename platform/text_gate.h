#pragma once
// The gate every text field of the four programs goes through, so that what
// a field shows when OK is pressed is what is stored: whatever is typed,
// pasted or dropped into a field (a QLineEdit, QPlainTextEdit or QTextEdit)
// is taken by the rules of core/text/typed_text.h as it arrives, and a
// letter the data set's files cannot hold is put in as its nearest letter or
// not taken, with a notice under the field that names it.
//
// The gate puts itself on each field of the programs' own windows as the
// field is first shown (polished), so a field added later has it without a
// word; Qt's own file, font, colour and printer dialogs and the boxes of
// spin boxes are left as they are. A field's rule is its own choice, made
// where the field is made; one that makes none takes the nearest letter, as
// text that is stored.
#include <QString>
#include <vector>

#include "core/text/typed_text.h"

class QWidget;

namespace quillo {

struct TextGateRule {
  LetterRule letters = LetterRule::kNearest;
  TextUse use = TextUse::kStored;
  // The only characters a field of one line takes, when it holds only
  // some (empty: any), and what its notice calls the text it holds.
  QString allowed;
  QString allowed_in;
  // What is pasted or dropped is a name: see PastedName.
  bool pasted_name = false;
  // The field holds a number, which is taken whole or not at all: see
  // NumberTypedText.
  bool number = false;
};

// Gives `field` its rule (before or after it is first shown).
void SetTextGateRule(QWidget* field, LetterRule letters, TextUse use = TextUse::kStored);
// Lets a field of one line take only `allowed`: any other character is
// not taken, and the notice says it cannot be in `allowed_in`.
void SetTextGateAllowed(QWidget* field, const QString& allowed, const QString& allowed_in);
// Lets a field of one line take what is pasted into it as a name
// (PastedName): the blanks at its ends and the quotes around it go before
// the field counts its room. Every field of a name has it.
void SetTextGatePastedName(QWidget* field);
// Makes a field of one line a field of a number (NumberTypedText) that
// holds only `allowed` characters, a number as `allowed_in` names it ("a
// whole number"): what is typed, pasted or dropped goes in whole or not at
// all, without the blanks at its ends, a full-width digit as its digit.
void SetTextGateNumber(QWidget* field, const QString& allowed, const QString& allowed_in);
// The characters of the numbers the fields hold.
inline const QString kWholeNumberCharacters = QStringLiteral("0123456789");
inline const QString kSignedNumberCharacters = QStringLiteral("-0123456789");
inline const QString kDecimalNumberCharacters = QStringLiteral("-.0123456789");
TextGateRule TextGateRuleOf(const QWidget* field);

// Puts the gate on every text field from now on. Idempotent; it runs by
// itself for every application made in a program that holds the gate, and
// each program's main calls it after making its application.
void InstallTextGate();

// Whether the gate watches `field`'s edits: a text field of the programs'
// own windows, once it has been shown.
bool HasTextGate(const QWidget* field);
// Whether `field` is one the gate puts itself on (see above).
bool IsGatedField(const QWidget* field);

// The notice under `field`: shown at once, in the field's window, where
// typing on does not hide it and where it covers no control, no label and
// no part of the field; the window's other notice goes. Where there is no
// such room the notice stands at the window's foot, wrapped to the window's
// width, and the window grows at its foot by it: a notice never widens a
// window nor moves a control. It stays until an edit of the field takes it
// away, the window closes, or it is hidden. `TextGateNotice` is what it
// says now, empty when it shows nothing.
void ShowTextGateNotice(QWidget* field, const QString& text);
// A notice at `window`'s foot now takes `room` (0 when it has gone) where
// it took `share`: the window, `height_before` high before the notice
// changed, grows or shrinks by the difference alone, so what other notices
// grew it by stays theirs, and `share` becomes `room`. Its width is kept; a
// window the user maximized keeps its size (and `share`); one kept at a
// fixed size gets the new size as its fixed one; another keeps at least the
// height its layout needs.
void FitNoticeShare(QWidget* window, int height_before, int room, int& share);
void HideTextGateNotice(QWidget* field);
// The controls, labels and group titles of `notice`'s window that it
// stands over, those a notice may not cover (other notices of the gate
// are not counted).
std::vector<const QWidget*> ControlsUnder(const QWidget* notice);
QString TextGateNotice(const QWidget* field);

}  // namespace quillo
