#pragma once
// The text fields of one window, as a user types into them: every field the
// user can type in has the text gate (platform/text_gate.h), with the rule
// chosen for it below. A field not listed has not had its rule chosen: the
// fault says so, naming the window and the field, so that whoever adds a
// field records what it does with a letter the files cannot hold.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_gate.h"

namespace quillo::test {

namespace text_gate_detail {

// The field's letter rule, and ", number" for a field of a number (taken
// whole or not at all), ", name" for a field of a name (pasted without the
// blanks and quotes around it).
inline std::string RuleName(const TextGateRule& rule) {
  std::string name = rule.letters == LetterRule::kKept      ? "kept"
                     : rule.letters == LetterRule::kNearest ? "nearest"
                                                            : "refused";
  if (rule.letters != LetterRule::kKept && rule.use == TextUse::kSearched) name += ", searched";
  if (rule.number) name += ", number";
  if (rule.pasted_name) name += ", name";
  return name;
}

// The choice made for each field, by window class and field name. The
// name entry's one field takes each mode's rule.
inline const std::map<std::string, std::set<std::string>>& ChosenRules() {
  static const std::map<std::string, std::set<std::string>> chosen = {
      // Free text, kept in the data set's files: the nearest letter.
      {"quillo::TCommentForm/CommentEdit", {"nearest"}},
      {"quillo::TDescEditForm/DescEdit", {"nearest"}},
      {"quillo::TFieldNoteForm/FieldNote", {"nearest"}},
      {"quillo::TLegendForm/LegendEdit", {"nearest"}},
      // Names kept in the data set's files: the nearest letter, and what is
      // pasted comes without the blanks and quotes around it.
      {"quillo::TNewAttForm/NewEdit", {"nearest, name"}},
      {"quillo::TKeyWordForm/KeyWordEdit", {"nearest, name"}},
      {"quillo::TReportNameForm/NameEdit", {"nearest, name"}},
      // A place name takes the nearest letter; state abbreviations, the
      // long list's attributes and a data set's folder name refuse it; a
      // search refuses it as a search.
      {"quillo::TNameForm/PlaceEdit",
       {"nearest, name", "refused, name", "refused, searched, name", "nearest, searched, name"}},
      // Codes that must match codes in comments, and the master checklist's
      // names, which the lists and searches match exactly.
      {"quillo::TAttEnter/AttEdit", {"refused, name"}},
      {"quillo::TBNameForm/EnglishEdit", {"refused, name"}},
      {"quillo::TBNameForm/GenusEdit", {"refused, name"}},
      {"quillo::TBNameForm/SpeciesEdit", {"refused, name"}},
      // Numbers, taken whole or not at all, a full-width digit as its digit.
      {"quillo::TCommentForm/QTYEdit", {"refused, number"}},
      {"quillo::TDateEntryForm/MonthEdit", {"refused, number"}},
      {"quillo::TDateEntryForm/DayEdit", {"refused, number"}},
      {"quillo::TDateEntryForm/YearEdit", {"refused, number"}},
      {"quillo::TSmDateForm/SmDateEdit", {"refused, number"}},
      {"quillo::TDayCountForm/Edit1", {"refused, number"}},
      {"quillo::TPrintOptForm/ColCountEdit", {"refused, number"}},
      {"quillo::TPrintOptForm/CopiesEdit", {"refused, number"}},
      {"quillo::TPrintOptForm/SizeEdit", {"refused, number"}},
      {"quillo::TReportForm/PageEdit", {"refused, number"}},
      {"quillo::TeBirdForm/HourEdit", {"refused, number"}},
      {"quillo::TeBirdForm/MinutesEdit", {"refused, number"}},
      {"quillo::TeBirdForm/DurationEdit", {"refused, number"}},
      {"quillo::TeBirdForm/PartyEdit", {"refused, number"}},
      {"quillo::TeBirdForm/LatEdit", {"refused, number"}},
      {"quillo::TeBirdForm/LongEdit", {"refused, number"}},
      {"quillo::TeBirdForm/DistanceEdit", {"refused, number"}},
      {"quillo::TeBirdForm/AreaEdit", {"refused, number"}},
      {"quillo::TLatLongForm/LatEdit", {"refused, number"}},
      {"quillo::TLatLongForm/LongEdit", {"refused, number"}},
      // A list of pages.
      {"quillo::TPrintOptForm/ComplexEdit", {"refused"}},
      // The guide is written in every letter.
      {"quillo::TDocumentViewer/FindEdit", {"kept, name"}},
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

namespace text_gate_detail {

// A control or a label: what the user reads or works, whole, with what
// Qt puts inside it (a list's scroll bars, a combo box's button).
inline bool WholeControl(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// A widget of the program's own that draws itself (a calendar, a menu
// bar): one with nothing inside it, other than a bare panel.
inline bool DrawnControl(const QWidget* widget) {
  const std::string kind = widget->metaObject()->className();
  if (kind == "QWidget" || kind == "QFrame") return false;
  for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && child->isVisibleTo(widget)) return false;
  return true;
}

inline std::string Named(const QWidget* widget) {
  std::string name = widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                    : widget->objectName().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
    name += " \"" + label->text().left(30).toStdString() + "\"";
  return name;
}

}  // namespace text_gate_detail

// The gate's notice shown in `window` now, if any.
inline QWidget* ShownTextGateNotice(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>("TextGateNotice"))
    if (label->isVisibleTo(window)) return label;
  return nullptr;
}

// What the notice shown in `window` covers, one line each: a control, a
// label, or the window's edge; empty when it covers nothing or none shows.
inline std::string TextGateNoticeCovers(QWidget* window) {
  using namespace text_gate_detail;
  QWidget* notice = ShownTextGateNotice(window);
  if (!notice) return {};
  const QRect at(notice->mapTo(window, QPoint(0, 0)), notice->size());
  std::string covered;
  if (!window->rect().contains(at)) covered += "  the window's edge\n";
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget == notice || notice->isAncestorOf(widget) || widget->isWindow() ||
        !widget->isVisibleTo(window))
      continue;
    // A part of a control counts as the control.
    bool inside_control = false;
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
      inside_control = inside_control || WholeControl(up);
    if (inside_control) continue;
    QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      // A group's title; what it holds is looked at one by one.
      if (group->title().isEmpty()) continue;
      area.setHeight(group->fontMetrics().height());
    } else if (!WholeControl(widget) && !DrawnControl(widget)) {
      continue;
    }
    if (area.intersects(at)) covered += "  " + Named(widget) + "\n";
  }
  return covered;
}

// Where each shown button and text field of `window` stands in it, with
// its name (or its kind), in the window's order of children.
inline std::vector<std::pair<std::string, QRect>> ControlPlaces(QWidget* window) {
  std::vector<std::pair<std::string, QRect>> places;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(widget) ||
                         qobject_cast<QLineEdit*>(widget) ||
                         qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
    if (!control || widget->window() != window || !widget->isVisibleTo(window)) continue;
    places.emplace_back(text_gate_detail::Named(widget),
                        QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
  }
  return places;
}

// The controls of `after` not where they stand in `before`, one line each.
inline std::string ControlsMoved(const std::vector<std::pair<std::string, QRect>>& before,
                                 const std::vector<std::pair<std::string, QRect>>& after) {
  auto text = [](const QRect& at) {
    return std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
           std::to_string(at.width()) + "x" + std::to_string(at.height());
  };
  if (before.size() != after.size())
    return "    " + std::to_string(before.size()) + " controls became " +
           std::to_string(after.size()) + "\n";
  std::string moved;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i])
      moved += "    " + before[i].first + " from " + text(before[i].second) + " to " +
               text(after[i].second) + "\n";
  return moved;
}

// Where the notice of each field of `window` the user types in would stand:
// one line for each field whose notice covers a control, a label or the
// window's edge, widens the window, or moves a button or a field, with what
// it did; and for one whose window is not given back its size when the
// notice goes. Empty when none does. The notice is shown with a text of two
// lines, then with one of several, as pasted dates and numbers get, and
// taken away again.
inline std::string TextGateNoticeFaults(QWidget* window) {
  using namespace text_gate_detail;
  const QString samples[] = {
      QString::fromUtf8("\"\u0141\", \"\u017a\" and \"\u014c\" cannot be stored in the data set's "
                        "files: they were put in as \"L\", \"z\" and \"O\"."),
      QString::fromUtf8(
          "\"\uff10\", \"\uff17\", a blank, \"-\" and a line break cannot be in a whole number: "
          "they were left out. What was pasted was cut after \"2026\", and the 6 characters "
          "after that were left out. Type the month as one or two digits, from 1 to 12, or "
          "choose it with the month buttons beside the calendar.")};
  std::string faults;
  const std::string window_class = window->metaObject()->className();
  // A window the user (or the program) has maximized cannot grow at its foot.
  const bool sized_by_user = window->isMaximized() || window->isFullScreen();
  for (QWidget* field : window->findChildren<QWidget*>()) {
    if (!IsGatedField(field) || !Editable(field) || !field->isVisibleTo(window)) continue;
    const std::string name = "  " + window_class + "/" + field->objectName().toStdString();
    for (const QString& sample : samples) {
      const QSize size_before = window->size();
      const auto places_before = ControlPlaces(window);
      ShowTextGateNotice(field, sample);
      QCoreApplication::processEvents();
      // With QUILLO_SHOT_DIR set, each window is saved with each notice there.
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        window->grab().save(QString(folder) + "/notice_" +
                            QString::fromStdString(window_class).remove("quillo::") + "_" +
                            field->objectName() + (&sample == samples ? "" : "_long") + ".png");
      if (const std::string covered = TextGateNoticeCovers(window); !covered.empty())
        faults += name + ": its notice covers\n" + covered;
      if (window->width() != size_before.width())
        faults += name + ": its notice widens the window from " +
                  std::to_string(size_before.width()) + " to " + std::to_string(window->width()) +
                  "\n";
      if (!sized_by_user)
        if (const std::string moved = ControlsMoved(places_before, ControlPlaces(window));
            !moved.empty())
          faults += name + ": its notice moves\n" + moved;
      HideTextGateNotice(field);
      QCoreApplication::processEvents();
      if (window->size() != size_before)
        faults += name + ": the window is not given back its size when the notice goes\n";
    }
  }
  return faults;
}

}  // namespace quillo::test
