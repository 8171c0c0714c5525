/*
 * EntryGrid is a fixed-size, read-only table of kRows by kColumns cells, filled column by column
 * from a flat list of entries; a linear entry index maps to a row and a column both ways. The
 * remaining functions are helpers for list dialogs: selecting a QListWidget line by typed letter,
 * making buttons that are not auto-default, testing for the Enter key, and loading a list with a
 * chosen row.
 */
#include "entry/windows/entry_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "core/text/cp1252.h"
#include "entry/long_list.h"
#include "platform/window_helpers.h"

namespace quillo {

// Headers are hidden, rows are a fixed 19 pixels and there are no scrollbars, so SetCellWidth can
// size the widget to exactly its cells.
EntryGrid::EntryGrid(const QString& name, int cell_width, QWidget* parent)
    : QTableWidget(kRows, kColumns, parent), cell_width_(cell_width) {
  setObjectName(name);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(19);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont font(QStringLiteral("Times New Roman"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(13);
  setFont(font);
  horizontalHeader()->setDefaultSectionSize(cell_width);
  SetCellWidth(cell_width);
}

void EntryGrid::SetCellWidth(int width) {
  horizontalHeader()->setDefaultSectionSize(width);
  // The size is all cells plus the frame on both sides plus one pixel: with 100-pixel cells and a
  // 1-pixel frame, each column adds 100 and the frame adds 2.
  setFixedSize(width * kColumns + 2 * frameWidth() + 1, 19 * kRows + 2 * frameWidth() + 1);
}

void EntryGrid::Fill(const std::vector<std::string>& entries) {
  clearContents();
  // The font at hand may be wider than the one the cell width was made for:
  // the cells grow until the widest entry fits.
  QFont bold = font();
  bold.setBold(true);
  // widest starts at the constructor's width, so cells never shrink below it. Each entry is
  // measured in bold with its leading space, plus 8 pixels.
  int widest = cell_width_;
  for (const std::string& entry : entries) {
    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(" " + ShownField(entry)) + 8);
  }
  if (widest != horizontalHeader()->defaultSectionSize()) SetCellWidth(widest);
  // Entries beyond the grid are dropped. Entry k goes to row k % kRows, column k / kRows, so with
  // 10 rows entry 23 fills row 3 of column 2.
  for (size_t k = 0; k < entries.size() && k < static_cast<size_t>(kRows * kColumns); ++k) {
    auto* item = new QTableWidgetItem(" " + ShownField(entries[k]));
    QFont font = this->font();
    // Bold marks entries that are not empty and do not start with a space.
    font.setBold(!entries[k].empty() && entries[k][0] != ' ');
    item->setFont(font);
    setItem(static_cast<int>(k) % kRows, static_cast<int>(k) / kRows, item);
  }
}

int EntryGrid::SelectedEntry() const {
  int row = currentRow(), column = currentColumn();
  // With no current cell the first entry, 0, is reported; otherwise this is the inverse of Fill's
  // mapping.
  if (row < 0 || column < 0) return 0;
  return column * kRows + row;
}

void EntryGrid::SelectEntry(int entry) {
  // Out-of-range indexes are clamped to the first or last cell.
  if (entry < 0) entry = 0;
  if (entry >= kRows * kColumns) entry = kRows * kColumns - 1;
  setCurrentCell(entry % kRows, entry / kRows);
}

// A letter key A to Z without Alt jumps to the first line starting with that letter, after
// converting each line to CP1252. Every such key is consumed, even when no line matches.
bool SelectByTypedLetter(QObject* watched, QEvent* event) {
  auto* list = qobject_cast<QListWidget*>(watched);
  if (!list || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & Qt::AltModifier) return false;
  if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
  std::vector<std::string> lines;
  for (int k = 0; k < list->count(); ++k) lines.push_back(ToCp1252(list->item(k)->text()));
  int line = FirstLineStartingWith(lines, static_cast<char>('A' + (key->key() - Qt::Key_A)));
  if (line >= 0) list->setCurrentRow(line);
  return true;
}

QPushButton* MakeDialogButton(QWidget* parent, const char* name, const char* caption,
                              const char* hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  if (hint) button->setToolTip(hint);
  return button;
}

// Only a key press of Return or of keypad Enter counts.
bool IsEnterKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Replaces the list's contents, selects the given row and gives the list focus.
void ShowLines(QListWidget* list, const std::vector<std::string>& lines, int select) {
  list->clear();
  for (const std::string& line : lines) list->addItem(ShownField(line));
  list->setCurrentRow(select);
  list->setFocus();
}

}  // namespace quillo
