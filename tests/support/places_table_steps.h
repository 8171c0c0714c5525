#pragma once
// Choosing in the real places table, as the user does.
#include <QAbstractItemModel>
#include <QTableView>

#include "entry/places_editor.h"
#include "entry/windows/places_table.h"

namespace quillo::test {

// The state in place slot `slot`, chosen on the table's states page: its
// cell selected, then OK.
inline void ChooseState(TPlacesTable& table, int slot) {
  table.PlacesTabSetChange(3);
  const int k = slot - table.Editor().PageStart() + 1;
  const int column = PlacesEditor::ColumnOfPosition(k), row = PlacesEditor::RowOfPosition(k);
  table.Editor().SelectCell(column, row);
  table.PlacesGrid->setCurrentIndex(table.PlacesGrid->model()->index(row, column));
  table.OKBtnClick();
}

}  // namespace quillo::test
