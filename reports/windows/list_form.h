#pragma once
// "Selected Sighting Records": the listing window. Ten records at a time on
// twenty owner-drawn rows; the rules live in ListingWindowLogic.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "reports/listing_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace quillo {

class TListForm;

// The twenty rows, drawn from the logic's slots.
class ListingGrid : public QWidget {
 public:
  ListingGrid(TListForm& form, QWidget* parent);
  int RowHeight() const { return row_height_; }
  // The column's width and the rows' height (smaller on a compact screen).
  void SetCellSize(int width, int row_height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  TListForm& form_;
  int row_height_ = 29;
};

struct ListFormHooks {
  // Print of the listed records with the title lines; false when the run
  // was cancelled after its options (cancelled options answer true: nothing
  // happens then).
  // `notes_only`: a text file of the listing holds only the field notes (F12).
  std::function<bool(const std::vector<int32_t>& records, const std::string& title1,
                     const std::string& title2, bool notes_only)>
      Print;
  // The text and stream exports of the listed records.
  std::function<bool(const std::vector<int32_t>& records, const std::filesystem::path& path)>
      ExportText;
  std::function<bool(const std::vector<int32_t>& records, const std::filesystem::path& path)>
      ExportStream;
  // The eBird export; unset while it is not there (its choice is refused).
  std::function<void(const std::vector<int32_t>& records)> ExportEBird;
  // Asks for an export file name (the save dialog); empty when cancelled.
  // Tests answer it.
  std::function<std::string(const QString& title, const QString& filter, const QString& suffix)>
      SaveName;
  // After a handheld import: the indexes are rebuilt when the listing closes.
  std::function<void()> FinishPalmImport;
};

class TListForm : public QDialog {
  Q_OBJECT
 public:
  TListForm(AppState& state, UiServices& ui, Listings& listings, QWidget* parent = nullptr);

  ListingWindowLogic& Logic() { return logic_; }
  ListingWindowHooks& LogicHooks() { return logic_.Hooks(); }
  ListFormHooks& Hooks() { return hooks_; }

  // Shows a new listing (non-modal).
  void ShowListing(ListingResult result);
  // Closes the window as Quit does (before a data-set switch and the like).
  void CloseListing();

  void PrintButtonClick();
  void ExportBtnClick();
  void FontButtonClick();
  void CountPanelDblClick();
  void ShowStatus();

  // The screen the window shows on: a compact screen (at least 1024 wide,
  // under 768 high) gets the smaller layout at its first showing, and a
  // screen not at 96 dots per inch the smaller window font.
  void SetScreen(bool compact_screen, int dots_per_inch);
  bool Scaled() const { return scaled_; }
  // Where the date, Latin name, state and nation are drawn in a row.
  struct Columns {
    int species = 9, place = 290, state = 720, nation = 755, date = 795, latin = 665;
  };
  const Columns& DrawColumns() const { return columns_; }

  QFont ListingFont() const { return listing_font_; }
  bool NotesOnly() const { return notes_only_; }

  ListingGrid* RecGrid;
  QScrollBar* ListScroll;
  QPushButton* EditBtn;
  QPushButton* DeleteBtn;
  QPushButton* NoteBtn;
  QPushButton* PrintButton;
  QPushButton* ExportBtn;
  QPushButton* KillBtn;
  QPushButton* ScrollUpBtn;
  QPushButton* ScrollDnBtn;
  QPushButton* PgUpBtn;
  QPushButton* PgDnBtn;
  QPushButton* FontButton;
  QCheckBox* QTYBox;
  QLabel* CountPanel;
  QLabel* RecNumPanel;
  QLabel* SelectedNumPanel;
  QLabel* TotalNumPanel;
  QLabel* CriteriaPanel;
  QLabel* PlacePanel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override;

 private:
  friend class ListingGrid;
  void Wheel(QWheelEvent* event);
  void ReturnToOwner();
  // After a dialog it opened: the listing in front, its rows focused.
  void KeepFront();
  // From its showing until the user's first key or click, the listing takes
  // the front back whenever the window system gives it to another window.
  void HoldFront(bool hold);
  void SyncScrollBar();
  void ScaleListForm();
  // The listing's font into the settings, kept in QUILLO.INI.
  void KeepListingFont();

  AppState& state_;
  UiServices& ui_;
  ListingWindowLogic logic_;
  ListFormHooks hooks_;
  QFont listing_font_;
  bool notes_only_ = false;
  bool scrolling_ = false;
  bool holding_front_ = false;
  bool compact_screen_ = false;
  int dots_per_inch_ = 96;
  bool scaled_ = false;
  Columns columns_;
};

}  // namespace quillo
