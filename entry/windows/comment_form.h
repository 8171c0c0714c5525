#pragma once
#include <QDialog>
#include <filesystem>
#include <string>

#include "entry/comment_entry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo {

class AttributePicker;
class KeyWordPicker;
class UiServices;
class UpDownButton;

// What the comment entry's buttons open; a picker left out disables its button.
struct CommentPickers {
  AttributePicker* attributes = nullptr;
  KeyWordPicker* key_words = nullptr;
  SubspeciesAsker subspecies;
};

// "Enter Comments"; its rules are CommentEntry, this class only shows them.
class TCommentForm : public QDialog {
  Q_OBJECT
 public:
  TCommentForm(UiServices& ui, CommentEntry& entry, const CommentEntryState& state,
               const CommentPickers& pickers, const std::filesystem::path& prog_dir, bool qty_focus,
               QWidget* parent = nullptr);

  void FormActivate();
  void SetCommentFocus();
  void ShowQuantity();
  void DittoBtnClick();
  void AttributeButtonClick();
  void KeyWordButtonClick();
  void SSBtnClick();
  void CharBoxSelect(int index);
  void OKButtonClick();
  void CancelButtonClick();

  QLineEdit* QTYEdit;
  UpDownButton* SpinButton1;
  QPushButton* DittoBtn;
  QLineEdit* CommentEdit;
  QComboBox* CharBox;
  QPushButton* SSBtn;
  QPushButton* AttributeButton;
  QLabel* AttributePanel;
  QPushButton* KeyWordButton;
  QLabel* KeyWordPanel;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override { CancelButtonClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PullComment();
  void ShowComment();
  void FocusQuantityBox();

  UiServices& ui_;
  CommentEntry& entry_;
  const CommentEntryState& state_;
  CommentPickers pickers_;
  std::filesystem::path prog_dir_;
  bool qty_focus_;
  bool showing_quantity_ = false;
};

// GetComment with the real window: true when the user pressed OK; after
// Cancel the caller's comment and quantity are left as they were.
class QtCommentEntry {
 public:
  QtCommentEntry(UiServices& ui, CommentEntryState& state, CommentPickers pickers,
                 const std::filesystem::path& prog_dir, const bool& qty_focus,
                 QWidget* parent = nullptr)
      : ui_(ui),
        state_(state),
        pickers_(std::move(pickers)),
        prog_dir_(prog_dir),
        qty_focus_(qty_focus),
        parent_(parent) {}
  bool GetComment(std::string& comment, size_t capacity, uint16_t& quantity);

 private:
  UiServices& ui_;
  CommentEntryState& state_;
  CommentPickers pickers_;
  const std::filesystem::path& prog_dir_;
  const bool& qty_focus_;
  QWidget* parent_;
};

}  // namespace quillo
