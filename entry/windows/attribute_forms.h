#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entry/attribute_table.h"
#include "entry/long_list.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillo {

class EntryGrid;
class UiServices;

// "Attributes": the table of the data set, to pick up to six codes from and
// to keep up; the rules are AttributeTableEditor and AttributePicks.
class TAttrForm : public QDialog {
  Q_OBJECT
 public:
  TAttrForm(UiServices& ui, const std::filesystem::path& data_dir, AttributeTableType& table,
            const NameAsker& ask_name, int& grid_cell, QWidget* parent = nullptr);

  void FormActivate();
  void SelectBtnClick();
  void ManualBtnClick();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void ListBtnClick();
  void OKBtnClick();
  void CancelBtnClick();

  // The codes picked when the user pressed Return, else empty.
  std::string Result() const { return returned_ ? picks_.codes : std::string(); }

  EntryGrid* AttrGrid;
  QLabel* AttrPanel;
  QPushButton* SelectBtn;
  QPushButton* ManualBtn;
  QPushButton* AddBtn;
  QPushButton* EditBtn;
  QPushButton* DeleteBtn;
  QPushButton* ListBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override { CancelBtnClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Redraw(int select);
  void ShowPicks();

  UiServices& ui_;
  std::filesystem::path data_dir_;
  AttributeTableType& table_;
  const NameAsker& ask_name_;
  int& grid_cell_;
  AttributeTableEditor editor_;
  AttributePicks picks_;
  bool returned_ = false;
};

// "Manual Attribute Entry": codes typed by hand; empty after Cancel.
class TAttEnter : public QDialog {
  Q_OBJECT
 public:
  explicit TAttEnter(UiServices& ui, QWidget* parent = nullptr);
  QLineEdit* AttEdit;
  QPushButton* OKBtn;
  QPushButton* BitBtn2;

 public slots:
  void reject() override;
};
std::string GetManualAttributes(UiServices& ui, size_t capacity, QWidget* parent = nullptr);

// Why a typed attribute cannot be kept; empty when it can.
using AttributeRefusal = std::function<std::string(const std::string& typed)>;

// "Enter New Attribute": true only when the edit holds a text the user typed.
class TNewAttForm : public QDialog {
  Q_OBJECT
 public:
  // `refusal` checks the text at OK; unset, only its form and length are.
  TNewAttForm(UiServices& ui, const std::string& text, bool editing, QWidget* parent = nullptr,
              AttributeRefusal refusal = {});
  // A typed attribute that does not fit the form, is too long or repeats a
  // code is refused with a message and the window stays open on it.
  void OKBtnClick();
  QLabel* Label1;
  QLineEdit* NewEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  UiServices& ui_;
  AttributeRefusal refusal_;
};
bool GetNewAttribute(UiServices& ui, std::string& text, size_t capacity, bool editing,
                     QWidget* parent = nullptr, AttributeRefusal refusal = {});

// "Attribute List": the long list, to pick codes from and to keep up.
class TAttList : public QDialog {
  Q_OBJECT
 public:
  TAttList(UiServices& ui, const std::filesystem::path& data_dir, const NameAsker& ask_name,
           QWidget* parent = nullptr);

  void FormActivate(const std::string& codes, int count);
  void SelectBtnClick();
  void AddBtnClick();
  void DeleteBtnClick();
  void ReturnBtnClick() { accept(); }
  void CancelBtnClick();

  bool cancelled() const { return cancelled_; }
  const std::string& codes() const { return codes_; }
  int count() const { return count_; }

  QListWidget* AList;
  QLabel* AttrLabel;
  QPushButton* SelectBtn;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* ReturnBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override { CancelBtnClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiServices& ui_;
  const NameAsker& ask_name_;
  LongList list_;
  std::string codes_;
  int count_ = 0;
  bool cancelled_ = false;
};
// False only after Cancel.
bool ShowAttributeList(UiServices& ui, const std::filesystem::path& data_dir,
                       const NameAsker& ask_name, std::string& codes, int& count,
                       QWidget* parent = nullptr);

// PickAttributes with the real windows. The grid reopens on the cell last
// picked for as long as the picker lives.
class QtAttributePicker : public AttributePicker {
 public:
  QtAttributePicker(UiServices& ui, const std::filesystem::path& data_dir,
                    AttributeTableType& table, NameAsker ask_name, QWidget* parent = nullptr)
      : ui_(ui),
        data_dir_(data_dir),
        table_(table),
        ask_name_(std::move(ask_name)),
        parent_(parent) {}
  std::string PickAttributes() override;

 private:
  UiServices& ui_;
  const std::filesystem::path& data_dir_;
  AttributeTableType& table_;
  NameAsker ask_name_;
  QWidget* parent_;
  int grid_cell_ = 0;  // AttrGridRect
};

}  // namespace quillo
