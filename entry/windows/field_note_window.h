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

// Where a paste into a note was cut, and what was left out.
struct NotePasteCut {
  // The note was full by its lines (as the note stores them), else by its
  // characters.
  bool by_lines = false;
  bool none_taken = false;
  int line = 0;      // the note's line the cut is in, or after
  QString kept_end;  // the end of that line as taken; empty at a line's start
  // What was left out starts with a line break: whole lines were left out.
  bool at_line_end = false;
  int left_out = 0;        // characters (a line break counting one), after that break
  int lines_left_out = 0;  // when at_line_end
};

// The note text: refuses input past the 7,625 characters a note may hold
// (a line break counting two) and past the 60 lines it stores, says when it
// does, and turns Esc into Cancel.
class TNoteMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 7625;
  explicit TNoteMemo(QWidget* parent = nullptr);
  int StoredLength() const;
  // How many lines the note needs as stored, its longer lines broken at
  // blanks as OK breaks them.
  int StoredLines() const;

 signals:
  void EscapePressed();
  // A key was refused for want of room: by the note's lines or its characters.
  void Full(bool by_lines);
  // A paste was cut for want of room (see NotePasteCut).
  void PasteCut(const NotePasteCut& cut);
  // A line break was refused: the note has all the lines it may hold.
  void LinesFull();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int Room() const;
};

// What the note says of a paste it cut.
QString PasteCutNotice(const NotePasteCut& cut);
// What the note says of a key it refused.
QString NoteFullNotice(bool by_lines);
// The lines a note needs to store `memo_text` (its lines separated by LF).
int StoredNoteLines(const QString& memo_text);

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
  void HideNotice();
  void FitNotice(int height_before);
  // What the window grew by for the notice.
  int notice_room_ = 0;
  // The notice goes once the note has room again for what it refused.
  int notice_length_ = 0;
  int notice_lines_ = 0;
  int notice_undo_steps_ = 0;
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
