#pragma once
// "eBird Export Manager": what a listing holds, the outing the user
// describes, and the export of the listing as eBird upload files.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ebird_listing.h"
#include "core/ui/ui_services.h"
#include "exchange/ebird_manager.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo {

// What a listing without a criteria place is exported as, said when the
// window first shows for one.
inline constexpr char kNoPlaceNotice[] =
    "This will be an unstructured upload to eBird -- casual checklists without effort data, "
    "each record at its Place, or at the eBird Hot Spot associated with it.";

class TeBirdForm : public QDialog {
  Q_OBJECT
 public:
  TeBirdForm(AppState& state, UiServices& ui, const EBirdListingType& listing,
             QWidget* parent = nullptr);
  ~TeBirdForm() override;

  // The save dialog; tests put their own answer here.
  std::function<std::filesystem::path(const std::filesystem::path& start)> AskFileName;

  bool FormActivate();
  // On a compact screen (at least 1024 wide, under 768 high) the window is
  // made smaller at its first showing.
  void SetCompactScreen(bool compact) { compact_screen_ = compact; }
  void ScaleEBirdForm();
  bool Scaled() const { return scaled_; }
  // How long a hint stays up over this window: long, for the edits' ranges.
  static constexpr int kHintMilliseconds = 10000;
  void RefreshEBirdForm();
  void MakeBtnClick();
  void UpLoadBtnClick();
  void RAWBtnClick();
  void AssociateBtnClick();
  void HelpBtnClick();
  void CancelBtnClick();
  // The exit handler of an edit: checks its text, resets it when bad.
  void EditExit(QLineEdit* edit);

  QLabel* PlaceLabel;
  QLabel* StateLabel;
  QLabel* NationLabel;
  QLabel* AssocLabel;
  QLabel* DateLabel;
  QLabel* PlacesInfoLabel;
  QLabel* OutingInfoLabel;
  QLabel* ProtocolLabel;
  QLabel* FileLabel;
  QLineEdit* HourEdit;
  QLineEdit* MinutesEdit;
  QLineEdit* DurationEdit;
  QLineEdit* PartyEdit;
  QLineEdit* LatEdit;
  QLineEdit* LongEdit;
  QLineEdit* DistanceEdit;
  QLineEdit* AreaEdit;
  QComboBox* SpeciesBox;
  QComboBox* CountBox;
  QPushButton* MakeBtn;
  QPushButton* UpLoadBtn;
  QPushButton* RAWBtn;
  QPushButton* AssociateBtn;
  QPushButton* HelpBtn;
  QPushButton* CancelBtn;

  EBirdExportManager& Manager() { return *manager_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EBirdEditTexts Texts() const;
  EBirdEdit EditOf(QLineEdit* edit) const;
  bool RunExport(bool raw);
  // False, with the message that says so, while no file is named.
  bool FileNamed();

  AppState& state_;
  UiServices& ui_;
  EBirdListingType listing_;
  SightingFile file_;
  std::unique_ptr<EBirdExportManager> manager_;
  bool closing_ = false;
  bool raw_notice_shown_ = false;
  bool compact_screen_ = false;
  bool scaled_ = false;
};

// Shows the window modally for a listing. The entry point of the listing
// window's eBird Export and of the main list's Ctrl+F7.
void ShowEBirdExport(AppState& state, UiServices& ui, const EBirdListingType& listing,
                     QWidget* parent = nullptr, bool compact_screen = false);

}  // namespace quillo
