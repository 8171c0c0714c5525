#pragma once
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/restore_handover.h"

class QLabel;
class QPushButton;

namespace quillo {

// "Quillo Restore": starts the restorer on the data set and waits for it.
// While it runs the window cannot be left, so nothing in quillo touches the
// data set the restorer is writing. When it ended without restoring, the
// window is ready again and quillo goes on; when the data set may have
// changed, only closing is offered: quillo then closes, as the restore needs.
class TSpawnForm : public QDialog {
  Q_OBJECT
 public:
  // `missing_text` is said when `program` is not there (empty: the system's
  // text for a missing file).
  TSpawnForm(UiServices& ui, std::filesystem::path program, std::filesystem::path data_dir,
             QWidget* parent = nullptr, std::string missing_text = {});

  // The restorer is asked to report every folder it restored into, in
  // `file`; a data set of `prog_dir` it restored may then be opened.
  void AskForReport(std::filesystem::path file, std::filesystem::path prog_dir);
  // Told true as the restorer starts and false once it has ended: quillo
  // lets go of the data set meanwhile, as the restorer must hold it alone.
  void HandOverWith(std::function<void(bool handed_over)> hand_over) {
    hand_over_ = std::move(hand_over);
  }

  void FormActivate();
  void StartBtnClick();
  void SpawnerCompleted(RestorerEnd end, const OtherRestores& others = {});
  void SpawnerSpawnError(int system_error);
  // The restorer ran to its end during this showing.
  bool Finished() const { return finished_; }
  // It may have changed the data set: quillo must close.
  bool MayHaveChanged() const { return may_have_changed_; }
  // The data set restored that the user chose to open now; empty if none.
  const std::string& ToOpen() const { return to_open_; }
  bool Running() const { return child_ > 0; }

  QLabel* SpawnLabel;
  QLabel* WaitLabel;
  QPushButton* StartBtn;
  QPushButton* CancelBtn;

 protected:
  void reject() override;

 private:
  UiServices& ui_;
  std::filesystem::path program_, data_dir_;
  std::string missing_text_;
  int child_ = -1;     // the restorer's process while it runs
  QTimer wait_timer_;  // looks now and then whether it has ended
  std::filesystem::path report_file_, prog_dir_;
  std::string run_;  // of the restorer started last
  std::function<void(bool)> hand_over_;
  // "REBUILD.NOW" of the data set before the restorer started.
  std::optional<std::filesystem::file_time_type> request_before_;
  void ShowStage(LauncherStage stage, RestorerEnd end = RestorerEnd::kUnknown,
                 bool other_restored = false);

  bool finished_ = false;
  bool may_have_changed_ = false;
  std::string to_open_;
};

// Shows the launcher modally; true when a restorer started from it may have
// changed the data set (it restored, failed or ended unexpectedly). When
// the restorer restored another data set of the program folder and the user
// chose to open it now, `to_open` gets its name.
// `hand_over` as TSpawnForm::HandOverWith.
bool RunRestorer(AppState& state, UiServices& ui, QWidget* parent = nullptr,
                 std::string* to_open = nullptr,
                 const std::function<void(bool handed_over)>& hand_over = {});

}  // namespace quillo
