#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "entry/name_entry.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo {

class UiServices;

// The one-line name entry window; the rules are NameEntrySetupFor and
// CheckNameEntry, this class only shows them.
class TNameForm : public QDialog {
  Q_OBJECT
 public:
  TNameForm(UiServices& ui, uint8_t mode, const std::string& initial_text,
            QWidget* parent = nullptr);

  void FormActivate();
  // A further check at OK (NameEntryService::GetCheckedNameEntry).
  void SetRule(NameEntryRule rule) { rule_ = std::move(rule); }
  void PlaceEnterOKBtnClick();
  void PlaceCancelBtnClick();
  void LowNTildeBtnClick();

  // The text handed back once the window has closed (Windows-1252).
  std::string Result() const { return result_; }
  int HelpContext() const { return setup_.help_context; }

  QLabel* NameEnterLabel;
  QLineEdit* PlaceEdit;
  QPushButton* PlaceEnterOKBtn;
  QPushButton* PlaceCancelBtn;
  QPushButton* LowNTildeBtn;

 public slots:
  void reject() override { PlaceCancelBtnClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  UiServices& ui_;
  uint8_t mode_;
  NameEntrySetup setup_;
  bool select_all_on_focus_ = true;
  NameEntryRule rule_;
  std::string result_;
};

// GetNameEntry with the real window.
class QtNameEntry : public NameEntryService {
 public:
  explicit QtNameEntry(UiServices& ui, QWidget* parent = nullptr) : ui_(ui), parent_(parent) {}
  std::string GetNameEntry(const std::string& initial_text, uint8_t mode) override;
  std::string GetCheckedNameEntry(const std::string& initial_text, uint8_t mode,
                                  const NameEntryRule& rule) override;

 private:
  UiServices& ui_;
  QWidget* parent_;
};

}  // namespace quillo
