#pragma once
#include <QDialog>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "entry/field_note_editor.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace quillo {

class SubspeciesPicker;

// The note text: refuses input past the 7,625 characters a note may hold
// (a line break counting two) and line breaks past its 60 lines, says when
// it does, and turns Esc into Cancel.
class TNoteMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 7625;
  explicit TNoteMemo(QWidget* parent = nullptr);
  int StoredLength() const;

 signals:
  void EscapePressed();
  // A key was refused for want of room.
  void Full();
  // A paste was cut for want of room: after `kept_end` (the last characters
  // taken, empty when none was), in line `line`; `left_out` characters
  // (a line break counting one) were not taken; `none_taken`: nothing was.
  void PasteCut(const QString& kept_end, int line, int left_out, bool none_taken);
  // A line break was refused: the note has all the lines it may hold.
  void LinesFull();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int Room() const;
};

// What the note says of a paste it cut (see TNoteMemo::PasteCut).
QString PasteCutNotice(const QString& kept_end, int line, int left_out, bool none_taken);

// "Field Note": shows one note for reading, editing, deleting and printing.
class TFieldNoteForm : public QDialog {
  Q_OBJECT
 public:
  TFieldNoteForm(FieldNoteEditor& editor, AppState& state, UiServices& ui, SubspeciesPicker* picker,
                 QWidget* parent = nullptr);

  void FormActivate();
  void Timer1Timer();
  void OKBtnClick();
  void Save1Click() { OKBtnClick(); }
  void CancelBtnClick();
  // Esc and the window's close: Cancel, once a changed note may be dropped.
  void reject() override;
  void DeleteBtnClick();
  void PrintBtnClick();
  void SSBtnClick();
  void Edit1Click();
  // The memo's lines as stored text (Windows-1252).
  std::vector<std::string> MemoLines() const;

  TNoteMemo* FieldNote;
  QPushButton* OKBtn;
  QPushButton* DeleteBtn;
  QPushButton* PrintBtn;
  QPushButton* CancelBtn;
  QPushButton* SSBtn;
  QLabel* RowPanel;
  QLabel* NumPanel;
  // What the note refused, said in the window: typing on does not hide it.
  QLabel* NoticeLabel;
  QMenu* Edit1;
  QAction* Save1;
  QAction* Cut1;
  QAction* Copy1;
  QAction* Delete1;
  QAction* Paste1;
  QTimer* Timer1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FieldNoteEditor& editor_;
  AppState& state_;
  UiServices& ui_;
  SubspeciesPicker* picker_;
  // `lines`: a line break was refused, else characters were.
  void ShowNotice(const QString& text, bool lines);
  // The notice goes once the note has room again for what it refused.
  int notice_length_ = 0;
  int notice_lines_ = 0;
  int CursorRow = 1;
  int CursorCol = 1;
  bool activated_ = false;
};

// The editor window as the note logic shows it.
class QtFieldNoteView : public FieldNoteView {
 public:
  QtFieldNoteView(AppState& state, UiServices& ui, SubspeciesPicker* picker)
      : state_(state), ui_(ui), picker_(picker) {}
  void ShowModal(FieldNoteEditor& editor) override;

 private:
  AppState& state_;
  UiServices& ui_;
  SubspeciesPicker* picker_;
};

}  // namespace quillo
