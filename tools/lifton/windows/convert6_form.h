#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "tools/lifton/lifton_session.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QUrl;

namespace quillo {
class TDocumentViewer;
class UiServices;
}  // namespace quillo

namespace quillo::lifton {

class TCommentCheckForm;

// "Quillo Version 4/5 to Version 6 Data Converter", the converter's window.
class TConvert6Form : public QDialog {
  Q_OBJECT
 public:
  TConvert6Form(UiServices& ui, std::filesystem::path program_dir, std::filesystem::path data_dir,
                QWidget* parent = nullptr);
  ~TConvert6Form() override;

  void StartBtnClick();
  void QuitBtnClick();
  void InstructionBtnClick();

  // The folder dialog; tests put a scripted one here.
  std::function<std::optional<std::filesystem::path>()> ChooseFolder;
  // The distribution window's answer; by default the real window.
  std::function<QuantityChoice(const QuantityCounts&)> AskQuantities;
  // Called after each staged file and move (the crash test stops there).
  std::function<void()> AfterStep;
  // The desktop's opening of a document; false when it has no program for
  // it. Tests put a scripted one here.
  std::function<bool(const QUrl&)> OpenWithDesktop;

  SessionResult Result() const { return result_; }
  TCommentCheckForm* CommentCheckForm() const { return comment_form_; }

  QLabel* Label1;
  QLineEdit* RecordCountEdit;
  QProgressBar* ProgressBar;
  QLabel* QuantityLabel;
  QLabel* RemoveLabel;
  // Shown while the records are converted: the count runs to its end.
  QLabel* NoStopLabel;
  QPushButton* StartBtn;
  QPushButton* QuitBtn;
  QPushButton* InstructionBtn;
  QPushButton* AdobeBtn;

 protected:
  void reject() override;

 private:
  UiServices& ui_;
  std::filesystem::path program_dir_;
  std::filesystem::path data_dir_;
  TCommentCheckForm* comment_form_;
  TDocumentViewer* reader_ = nullptr;
  SessionResult result_ = SessionResult::kCancelled;
  bool running_ = false;
};

}  // namespace quillo::lifton
