#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entry/key_words.h"
#include "entry/long_list.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillo {

class EntryGrid;
class UiServices;

// "Key Words": the table of the data set, to pick one key word from and to
// keep up; the rules are KeyWordTableEditor.
class TKeyListForm : public QDialog {
  Q_OBJECT
 public:
  TKeyListForm(UiServices& ui, const std::filesystem::path& data_dir, KeyWordTableType& table,
               QWidget* parent = nullptr);

  void FormActivate();
  void SelectBtnClick();
  void ManualBtnClick();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void ListBtnClick();
  void CancelBtnClick();

  // The key word chosen; empty unless one was returned.
  std::string Result() const { return returned_ ? result_ : std::string(); }

  EntryGrid* KeyListGrid;
  QPushButton* SelectBtn;
  QPushButton* ManualBtn;
  QPushButton* AddBtn;
  QPushButton* EditBtn;
  QPushButton* DeleteBtn;
  QPushButton* ListBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override { CancelBtnClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Redraw(int select);
  void Return(const std::string& word);

  UiServices& ui_;
  std::filesystem::path data_dir_;
  KeyWordTableType& table_;
  KeyWordTableEditor editor_;
  std::string result_;
  bool returned_ = false;
};

// "Key Word": one key word typed. True when the text handed back is not
// empty; Cancel hands back an empty text.
// Why a typed key word cannot be kept; empty when it can.
using KeyWordRefusal = std::function<std::string(const std::string& typed)>;

class TKeyWordForm : public QDialog {
  Q_OBJECT
 public:
  // A text longer than `edit_limit`, or one `refusal` refuses, is refused at
  // OK with a message; the window stays open on it.
  TKeyWordForm(UiServices& ui, const std::string& word, int edit_limit, QWidget* parent = nullptr,
               KeyWordRefusal refusal = {});
  void OKBtnClick();
  QLabel* Label1;
  QLineEdit* KeyWordEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  UiServices& ui_;
  int edit_limit_;
  KeyWordRefusal refusal_;
};
bool GetKeyWord(UiServices& ui, std::string& word, int storage_length, int edit_limit,
                QWidget* parent = nullptr, KeyWordRefusal refusal = {});

// "Key Word List": the long list, to pick from and to keep up.
class TBigKeyForm : public QDialog {
  Q_OBJECT
 public:
  TBigKeyForm(UiServices& ui, const std::filesystem::path& data_dir, QWidget* parent = nullptr);

  void FormActivate();
  void SelectBtnClick();
  void AddBtnClick();
  void DeleteBtnClick();
  void CancelBtnClick();

  bool cancelled() const { return cancelled_; }
  const std::string& picked() const { return picked_; }

  QListWidget* AList;
  QPushButton* SelectBtn;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override { CancelBtnClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiServices& ui_;
  LongList list_;
  std::string picked_;
  bool cancelled_ = false;
};
// False only after Cancel; `text` is the line picked (possibly empty).
bool ShowKeyWordList(UiServices& ui, const std::filesystem::path& data_dir, std::string& text,
                     size_t capacity, QWidget* parent = nullptr);

// What a key word is picked for: a sighting's comment or the key-word table
// itself (File > Key Words), which the guide tells with the other details of
// a record, or the work of the window that asks (a trip, criteria, a mass
// place change), which its part of the guide tells.
enum class KeyWordPurpose { kRecordDetails, kAskingWindow };

// PickKeyWord with the real windows.
class QtKeyWordPicker : public KeyWordPicker {
 public:
  QtKeyWordPicker(UiServices& ui, const std::filesystem::path& data_dir, KeyWordTableType& table,
                  QWidget* parent = nullptr,
                  KeyWordPurpose purpose = KeyWordPurpose::kRecordDetails)
      : ui_(ui), data_dir_(data_dir), table_(table), parent_(parent), purpose_(purpose) {}
  std::string PickKeyWord() override;

 private:
  UiServices& ui_;
  const std::filesystem::path& data_dir_;
  KeyWordTableType& table_;
  QWidget* parent_;
  KeyWordPurpose purpose_;
};

}  // namespace quillo
