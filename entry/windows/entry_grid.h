#pragma once
// The grids of the attribute and key-word dialogs: 5 columns of 20 rows,
// filled column by column, one-letter attributes and key words in bold.
#include <QTableWidget>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace quillo {

class EntryGrid : public QTableWidget {
  Q_OBJECT
 public:
  EntryGrid(const QString& name, int cell_width, QWidget* parent = nullptr);
  // Shows `entries`; an entry that begins with a blank is drawn regular.
  void Fill(const std::vector<std::string>& entries);
  // The 0-based entry number of the selected cell (may be past the entries).
  int SelectedEntry() const;
  void SelectEntry(int entry);

  static constexpr int kRows = 20;
  static constexpr int kColumns = 5;

 private:
  void SetCellWidth(int width);
  int cell_width_;
};

// A button of the entry dialogs: never pressed by Enter unless made the default.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const char* caption,
                              const char* hint = nullptr);
// Return or Enter pressed.
bool IsEnterKey(QEvent* event);
// Shows `lines` in `list` and selects line `select`.
void ShowLines(QListWidget* list, const std::vector<std::string>& lines, int select);

// A list of the long attribute or key-word list: the letter typed (without
// Alt) selects the first line that begins with it.
bool SelectByTypedLetter(QObject* list, QEvent* event);

}  // namespace quillo
