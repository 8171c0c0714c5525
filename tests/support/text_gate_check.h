#pragma once
// The text fields of one window, as a user types into them: every field the
// user can type in has the text gate (platform/text_gate.h), with the rule
// chosen for it below. A field not listed has not had its rule chosen: the
// fault says so, naming the window and the field, so that whoever adds a
// field records what it does with a letter the files cannot hold.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <map>
#include <set>
#include <string>

#include "platform/text_gate.h"

namespace quillo::test {

namespace text_gate_detail {

inline const char* RuleName(const TextGateRule& rule) {
  if (rule.letters == LetterRule::kKept) return "kept";
  if (rule.letters == LetterRule::kNearest)
    return rule.use == TextUse::kSearched ? "nearest, searched" : "nearest";
  return rule.use == TextUse::kSearched ? "refused, searched" : "refused";
}

// The choice made for each field, by window class and field name. The
// name entry's one field takes each mode's rule.
inline const std::map<std::string, std::set<std::string>>& ChosenRules() {
  static const std::map<std::string, std::set<std::string>> chosen = {
      // Free text, kept in the data set's files: the nearest letter.
      {"quillo::TCommentForm/CommentEdit", {"nearest"}},
      {"quillo::TNewAttForm/NewEdit", {"nearest"}},
      {"quillo::TKeyWordForm/KeyWordEdit", {"nearest"}},
      {"quillo::TDescEditForm/DescEdit", {"nearest"}},
      {"quillo::TFieldNoteForm/FieldNote", {"nearest"}},
      {"quillo::TReportNameForm/NameEdit", {"nearest"}},
      {"quillo::TLegendForm/LegendEdit", {"nearest"}},
      // A place name takes the nearest letter; state abbreviations, the
      // long list's attributes and a data set's folder name refuse it; a
      // search refuses it as a search.
      {"quillo::TNameForm/PlaceEdit", {"nearest", "refused", "refused, searched"}},
      // Codes that must match codes in comments, and the master checklist's
      // names, which the lists and searches match exactly.
      {"quillo::TAttEnter/AttEdit", {"refused"}},
      {"quillo::TBNameForm/EnglishEdit", {"refused"}},
      {"quillo::TBNameForm/GenusEdit", {"refused"}},
      {"quillo::TBNameForm/SpeciesEdit", {"refused"}},
      // Numbers, dates and page lists.
      {"quillo::TCommentForm/QTYEdit", {"refused"}},
      {"quillo::TDateEntryForm/MonthEdit", {"refused"}},
      {"quillo::TDateEntryForm/DayEdit", {"refused"}},
      {"quillo::TDateEntryForm/YearEdit", {"refused"}},
      {"quillo::TSmDateForm/SmDateEdit", {"refused"}},
      {"quillo::TDayCountForm/Edit1", {"refused"}},
      {"quillo::TPrintOptForm/ColCountEdit", {"refused"}},
      {"quillo::TPrintOptForm/CopiesEdit", {"refused"}},
      {"quillo::TPrintOptForm/SizeEdit", {"refused"}},
      {"quillo::TPrintOptForm/ComplexEdit", {"refused"}},
      {"quillo::TReportForm/PageEdit", {"refused"}},
      {"quillo::TeBirdForm/HourEdit", {"refused"}},
      {"quillo::TeBirdForm/MinutesEdit", {"refused"}},
      {"quillo::TeBirdForm/DurationEdit", {"refused"}},
      {"quillo::TeBirdForm/PartyEdit", {"refused"}},
      {"quillo::TeBirdForm/LatEdit", {"refused"}},
      {"quillo::TeBirdForm/LongEdit", {"refused"}},
      {"quillo::TeBirdForm/DistanceEdit", {"refused"}},
      {"quillo::TeBirdForm/AreaEdit", {"refused"}},
      {"quillo::TLatLongForm/LatEdit", {"refused"}},
      {"quillo::TLatLongForm/LongEdit", {"refused"}},
      // The guide is written in every letter.
      {"quillo::TDocumentViewer/FindEdit", {"kept"}},
  };
  return chosen;
}

inline bool Editable(const QWidget* field) {
  if (auto* line = qobject_cast<const QLineEdit*>(field)) return !line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return !plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(field)) return !rich->isReadOnly();
  return false;
}

}  // namespace text_gate_detail

// The faults of `window`'s text fields, one line each; empty when none.
inline std::string TextGateFaults(QWidget* window) {
  using namespace text_gate_detail;
  std::string faults;
  const std::string window_class = window->metaObject()->className();
  for (QWidget* field : window->findChildren<QWidget*>()) {
    // Fields the user can reach and type in; those of Qt's own dialogs and
    // spin boxes are theirs.
    if (!IsGatedField(field) || !Editable(field) || !field->isVisibleTo(window)) continue;
    const std::string name = window_class + "/" + field->objectName().toStdString();
    if (!HasTextGate(field)) {
      faults += "  " + name + ": no text gate\n";
      continue;
    }
    const std::string rule = RuleName(TextGateRuleOf(field));
    const auto chosen = ChosenRules().find(name);
    if (chosen == ChosenRules().end())
      faults += "  " + name + ": rule \"" + rule + "\" not chosen (list it in ChosenRules)\n";
    else if (!chosen->second.count(rule))
      faults += "  " + name + ": rule \"" + rule + "\" is not the one chosen\n";
  }
  return faults;
}

}  // namespace quillo::test
