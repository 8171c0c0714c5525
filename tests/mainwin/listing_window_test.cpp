// The listing window end to end on a builder-made program folder: a listing
// opened from the real menu, paged, one record edited through the record
// editor and its comment window, one deleted, and the window closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <tuple>
#include <utility>

#include "checklists/checklist_services_impl.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/edit_form.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/name_form.h"
#include "exchange/windows/ebird_window.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/choice_window.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "reports/page_file.h"
#include "reports/page_painter.h"
#include "reports/report_canvas.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "reports/windows/sequence_form.h"
#include "tests/exchange/ebird_file_checker.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mouse_wheel.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

template <typename T>
void WhenShown(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

// A click as the window system delivers it, at the widget's centre: a
// window that a modal window blocks does not get it.
void SystemClick(QWidget* widget) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(top, widget->rect().center()));
}

// What the criteria window shows: its panels and its pressed buttons.
QStringList CriteriaValues(const TListCritform& form) {
  QStringList values;
  for (const QPushButton* panel : {form.SpeciesPanel, form.FromPanel, form.ToPanel, form.PlacePanel,
                                   form.AttPanel, form.KeyPanel})
    values << panel->text();
  for (const QAbstractButton* button : std::initializer_list<const QAbstractButton*>{
           form.NormalBtn, form.ThisYrBtn, form.LstYrBtn, form.SeasonBtn, form.NormalRadio,
           form.FirstSightRadio, form.FirstChronRadio, form.FirstLastRadio})
    values << (button->isChecked() ? "on" : "off");
  return values;
}

class ListingWindowEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(6));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    // A program folder of its own: the notes, listings and edits one test
    // writes are no concern of the next.
    fs::copy(*home_ / "home", test_home / "home", fs::copy_options::recursive);
    state.ProgDir = test_home / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // List Records for every record, in species order; the window is open.
  TListForm& ListEveryRecord() {
    WhenShown<TListCritform>([](TListCritform* form) {
      WhenShown<TSequenceForm>([](TSequenceForm* sequence) { sequence->OKBtn->click(); });
      QTest::mouseClick(form->OKButton, Qt::LeftButton);
      QTest::keyClick(form, Qt::Key_Escape);
    });
    QAction* list_records = window->findChild<QAction*>("Listings1");
    EXPECT_TRUE(list_records && list_records->isEnabled());
    list_records->trigger();
    EXPECT_TRUE(window->ListForm().isVisible());
    return window->ListForm();
  }
  // The listing window's Print, left through the options' Text File button
  // (field notes on) into `file`.
  void PrintToTextFile(TListForm& form, const fs::path& file) {
    window->ReportOutput().ChooseTextFile = [file](const TextFileDialogSetup&) {
      return file.string();
    };
    test::WhenModalShows([](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr);
      options->FieldNoteBox->setChecked(true);
      QTest::mouseClick(options->TextFileBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  }
  static std::string Text(const fs::path& file) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(file, text)) << file;
    return text;
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir test_home;
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* ListingWindowEndToEnd::home_ = nullptr;

TEST_F(ListingWindowEndToEnd, ListPageEditDeleteAndClose) {
  // List Records: every record, in species order.
  WhenShown<TListCritform>([](TListCritform* form) {
    WhenShown<TSequenceForm>([](TSequenceForm* sequence) { sequence->OKBtn->click(); });
    QTest::mouseClick(form->OKButton, Qt::LeftButton);
    QTest::keyClick(form, Qt::Key_Escape);
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  TListForm& form = window->ListForm();
  ASSERT_TRUE(form.isVisible());
  ASSERT_TRUE(state.ListingOpen);
  ListingWindowLogic& logic = form.Logic();
  const size_t selected = logic.SelectedCount();
  ASSERT_GT(selected, 11u);
  EXPECT_EQ(form.windowTitle(), "Selected Sighting Records");
  EXPECT_EQ(form.SelectedNumPanel->text(), QString::number(selected));
  EXPECT_EQ(logic.ListingCount(), 10);
  form.resize(1000, 660);
  Shot(&form, "listing_window");

  // Page by the button, the key and the wheel; Ctrl+End shows the last page.
  QTest::mouseClick(form.PgDnBtn, Qt::LeftButton);
  EXPECT_EQ(logic.First(), 10u);
  EXPECT_EQ(form.ListScroll->value(), 10);
  QTest::keyClick(form.RecGrid, Qt::Key_PageUp);
  EXPECT_EQ(logic.First(), 0u);
  QTest::keyClick(form.RecGrid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(logic.First(), selected - 10);
  QTest::keyClick(form.RecGrid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(logic.First(), 0u);
  QTest::keyClick(form.RecGrid, Qt::Key_Down);
  EXPECT_EQ(logic.Row(), 2);
  EXPECT_EQ(form.RecNumPanel->text(), "2");

  // Edit the second record's comment through the record editor.
  const int32_t edited_ref = logic.SlotRecordNumber(1);
  WhenShown<TEditForm>([](TEditForm* edit) {
    WhenShown<TCommentForm>([](TCommentForm* comment) {
      comment->CommentEdit->setText("edited in the listing");
      QTest::mouseClick(comment->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(edit->CommentBtn, Qt::LeftButton);
    QTest::mouseClick(edit->FinishedBtn, Qt::LeftButton);
  });
  ui.answers = {true};  // "OK to write modified record to disk?"
  QTest::mouseClick(form.EditBtn, Qt::LeftButton);
  EXPECT_EQ(logic.Slot(1).comment, "edited in the listing");
  EXPECT_EQ(logic.SlotRecordNumber(1), edited_ref);

  // Delete the first record.
  const int32_t deleted_ref = logic.SlotRecordNumber(0);
  QTest::keyClick(form.RecGrid, Qt::Key_Home);
  ui.answers = {true};  // "OK to DELETE this record?"
  QTest::mouseClick(form.DeleteBtn, Qt::LeftButton);
  EXPECT_EQ(logic.SelectedCount(), selected - 1);
  EXPECT_NE(logic.SlotRecordNumber(0), deleted_ref);
  EXPECT_EQ(logic.Slot(0).comment, "edited in the listing");

  // Quit: the file is let go, the marks were recomputed.
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(state.ListingOpen);
  EXPECT_FALSE(logic.IsOpen());
  // Only the two questions were asked; no message came up.
  for (const auto& shown : ui.shown)
    EXPECT_TRUE(shown.text.starts_with("OK to write modified record to disk?\n\r") ||
                shown.text.starts_with("OK to DELETE this record?\n\r"))
        << shown.text;
}

// A click highlights either line of a record: on either line, Delete
// (Alt+D), the record editor's write, the mass modify question and the
// missing note's question name that record (species, place, date, quantity,
// the comment's start) and act on it, never on the record above or below.
TEST_F(ListingWindowEndToEnd, EveryQuestionThatDeletesOrOverwritesARecordNamesIt) {
  // Record 2 of the listing points at a field note that is not there.
  TListForm& first = ListEveryRecord();
  ASSERT_GE(first.Logic().ListingCount(), 4);
  const int32_t pointing = first.Logic().SlotRecordNumber(1);
  QTest::mouseClick(first.KillBtn, Qt::LeftButton);
  {
    SightingFile file(ui, (state.DataDir / "SIGHTING").string());
    ASSERT_TRUE(file.OpenSF());
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file.SightFile(), pointing, bytes);
    SightingRecType record = UnpackSighting(bytes.data());
    record.note_number = 9999;
    PackSighting(record, bytes.data());
    engine::PutRec(file.SightFile(), pointing, bytes);
    ASSERT_TRUE(engine::IsamOK);
    ASSERT_TRUE(file.CloseSF());
  }
  TListForm& form = ListEveryRecord();
  ListingWindowLogic& logic = form.Logic();
  ASSERT_EQ(logic.SlotRecordNumber(1), pointing);
  // The buttons' Alt keys, as the window system delivers them, reach the
  // window in front.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // What a question must say of slot k's record: every part a user tells
  // two sightings apart by.
  auto names_slot = [&logic](const std::string& question, int k) {
    const ListingWindowLogic::SlotTexts texts = logic.Texts(k, false);
    const SightingRecType& record = logic.Slot(k);
    for (const std::string& part :
         {TrimBlanks(texts.species), TrimBlanks(texts.place), TrimBlanks(texts.date),
          "quantity " + std::to_string(record.quantity), TrimBlanks(record.comment).substr(0, 20)})
      if (question.find(part) == std::string::npos)
        return ::testing::AssertionFailure() << "no \"" << part << "\" in \"" << question << "\"";
    return ::testing::AssertionSuccess();
  };
  // Alt and the button's letter; the button answers once the click it
  // shows has ended.
  auto press = [&form, this](Qt::Key letter) {
    const size_t before = ui.shown.size();
    QTest::keyClick(form.windowHandle(), letter, Qt::AltModifier);
    static_cast<void>(QTest::qWaitFor([&] { return ui.shown.size() > before; }, 2000));
  };
  auto highlight = [&form](int row) {
    const int height = form.RecGrid->RowHeight();
    QTest::mouseClick(form.RecGrid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(40, row * height + height / 2));
  };
  // The first two records differ in a part the question names, or naming
  // one could not be told from naming the other.
  auto parts = [&logic](int k) {
    const ListingWindowLogic::SlotTexts texts = logic.Texts(k, false);
    return std::make_tuple(texts.species, texts.place, texts.date, logic.Slot(k).quantity,
                           TrimBlanks(logic.Slot(k).comment).substr(0, 20));
  };
  ASSERT_NE(parts(0), parts(1));

  // Delete on each line of the first two records, answered No.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    highlight(row);
    ASSERT_EQ(logic.Row(), row);
    ui.shown.clear();
    ui.answers = {false};
    press(Qt::Key_D);
    ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
    const std::string question = ui.Texts("confirm")[0];
    EXPECT_TRUE(question.starts_with("OK to DELETE this record?\n\r")) << question;
    EXPECT_TRUE(ui.shown[0].no_default);
    EXPECT_TRUE(names_slot(question, row / 2));
    EXPECT_FALSE(names_slot(question, 1 - row / 2));
  }

  // The missing note of record 2, from its comment line: its question names it.
  highlight(3);
  ui.shown.clear();
  ui.answers = {false};  // the pointer stays
  press(Qt::Key_N);
  ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
  const std::string note_question = ui.Texts("confirm")[0];
  EXPECT_TRUE(note_question.starts_with("OK to clear this bad note pointer from the record?"));
  EXPECT_NE(note_question.find(TrimBlanks(logic.Texts(1, false).species)), std::string::npos)
      << note_question;
  EXPECT_NE(note_question.find(TrimBlanks(logic.Texts(1, false).place)), std::string::npos)
      << note_question;

  // The record editor's write, from record 2's comment line.
  WhenShown<TEditForm>([](TEditForm* edit) {
    WhenShown<TCommentForm>([](TCommentForm* comment) {
      comment->CommentEdit->setText("named before it was written");
      QTest::mouseClick(comment->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(edit->CommentBtn, Qt::LeftButton);
    QTest::mouseClick(edit->FinishedBtn, Qt::LeftButton);
  });
  highlight(3);
  ui.shown.clear();
  ui.answers = {true};
  const SightingRecType before_write = logic.Slot(1);
  const ListingWindowLogic::SlotTexts texts_before = logic.Texts(1, false);
  QTest::keyClick(form.RecGrid, Qt::Key_Return);
  ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
  const std::string write_question = ui.Texts("confirm")[0];
  EXPECT_TRUE(write_question.starts_with("OK to write modified record to disk?\n\r"))
      << write_question;
  // It names the record as it stood, the one being replaced.
  EXPECT_NE(write_question.find(TrimBlanks(texts_before.species)), std::string::npos);
  EXPECT_NE(write_question.find(TrimBlanks(before_write.comment).substr(0, 20)), std::string::npos)
      << write_question;
  EXPECT_EQ(logic.Slot(1).comment, "named before it was written");
  EXPECT_EQ(logic.SlotRecordNumber(1), pointing);

  // The next edit, from record 3's comment line, asks about mass modify:
  // Yes writes over record 3 at once, and the question says so.
  highlight(5);
  ui.shown.clear();
  ui.answers = {true};
  const SightingRecType third = logic.Slot(2);
  const std::string third_comment = TrimBlanks(third.comment);
  QTest::keyClick(form.RecGrid, Qt::Key_Return);
  ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
  const std::string mass_question = ui.Texts("confirm")[0];
  EXPECT_TRUE(mass_question.starts_with("Do you want to do mass modifications?\n\r"))
      << mass_question;
  EXPECT_NE(mass_question.find(TrimBlanks(logic.Texts(2, false).species)), std::string::npos);
  EXPECT_NE(mass_question.find(third_comment.substr(0, 20)), std::string::npos) << mass_question;
  EXPECT_NE(logic.Slot(2).comment.find("named before it was written"), std::string::npos);

  // Yes to Delete on record 2's comment line deletes record 2.
  const int32_t second = logic.SlotRecordNumber(1);
  const int32_t third_ref = logic.SlotRecordNumber(2);
  const size_t selected = logic.SelectedCount();
  highlight(3);
  ui.answers = {true};
  press(Qt::Key_D);
  EXPECT_EQ(logic.SelectedCount(), selected - 1);
  EXPECT_EQ(std::count(logic.Records().begin(), logic.Records().end(), second), 0);
  EXPECT_EQ(logic.SlotRecordNumber(1), third_ref);
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
}

// Keyboard first in a listing made from its criteria: the rows have the keys
// as it opens (no button drawn as the one Enter presses, which looks like
// the focus); one Down is one record, from either of its two lines, and Up
// one back; at the window's last record Down moves the window on, at the
// listing's last it stays; Delete asks the delete question of the
// highlighted record, as the Delete button does, No its default.
TEST_F(ListingWindowEndToEnd, TheRowsTakeTheKeysDownIsOneRecordAndDeleteAsks) {
  TListForm& form = window->ListForm();
  ListingWindowLogic& logic = form.Logic();
  bool done = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    WhenShown<TSequenceForm>([](TSequenceForm* sequence) { sequence->OKBtn->click(); });
    SystemClick(criteria->OKButton);
    ASSERT_TRUE(form.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), form.RecGrid);
    for (const QPushButton* button : form.findChildren<QPushButton*>())
      EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    ASSERT_GT(logic.SelectedCount(), 21u);

    // The keys as the window system delivers them, to the focused control.
    auto key = [&form](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(form.windowHandle(), key, modifiers);
    };
    auto click_row = [&form](int row) {
      const int height = form.RecGrid->RowHeight();
      QTest::mouseClick(form.RecGrid, Qt::LeftButton, Qt::NoModifier,
                        QPoint(40, row * height + height / 2));
    };
    key(Qt::Key_Down);
    EXPECT_EQ(logic.Row(), 2);
    EXPECT_EQ(form.RecNumPanel->text(), "2");
    click_row(3);  // record 2's comment line
    EXPECT_EQ(form.RecNumPanel->text(), "2");
    key(Qt::Key_Down);
    EXPECT_EQ(logic.Row(), 4);
    EXPECT_EQ(form.RecNumPanel->text(), "3");
    click_row(5);
    key(Qt::Key_Up);
    EXPECT_EQ(logic.Row(), 2);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(logic.Row(), 0);
    EXPECT_EQ(logic.First(), 0u);
    // The window's last record: the window moves on one record.
    key(Qt::Key_End);
    key(Qt::Key_Down);
    EXPECT_EQ(logic.First(), 1u);
    EXPECT_EQ(logic.Row(), 18);
    EXPECT_EQ(form.RecNumPanel->text(), "11");
    key(Qt::Key_Up);
    EXPECT_EQ(logic.Row(), 16);
    EXPECT_EQ(form.RecNumPanel->text(), "10");
    // The listing's last record: Down stays on it.
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_End);
    const size_t last = logic.First();
    key(Qt::Key_Down);
    EXPECT_EQ(logic.First(), last);
    EXPECT_EQ(form.RecNumPanel->text(), QString::number(logic.SelectedCount()));

    // Delete: the question names the record; No keeps it, Yes deletes it.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Down);
    const int32_t second = logic.SlotRecordNumber(1);
    const size_t selected = logic.SelectedCount();
    ui.shown.clear();
    ui.answers = {false};
    key(Qt::Key_Delete);
    ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
    EXPECT_TRUE(ui.Texts("confirm")[0].starts_with("OK to DELETE this record?\n\r"));
    EXPECT_NE(ui.Texts("confirm")[0].find(TrimBlanks(logic.Texts(1, false).species)),
              std::string::npos);
    EXPECT_TRUE(ui.shown[0].no_default);
    EXPECT_EQ(logic.SelectedCount(), selected);
    ui.answers = {true};
    key(Qt::Key_Delete);
    EXPECT_EQ(logic.SelectedCount(), selected - 1);
    EXPECT_EQ(std::count(logic.Records().begin(), logic.Records().end(), second), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.RecGrid);

    SystemClick(form.KillBtn);
    SystemClick(criteria->CancelButton);
    done = true;
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  EXPECT_TRUE(done);
}

// The wheel over the rows pages through the listing; with Ctrl held it
// moves the highlight one row.
TEST_F(ListingWindowEndToEnd, TheWheelPagesAndCtrlWheelMovesOneRow) {
  TListForm& form = ListEveryRecord();
  ListingWindowLogic& logic = form.Logic();
  ASSERT_GT(logic.SelectedCount(), 20u);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  test::TurnWheel(form.RecGrid, 1);
  EXPECT_EQ(logic.First(), 10u);
  test::TurnWheel(form.RecGrid, 1);
  EXPECT_EQ(logic.First(), 20u);
  test::TurnWheel(form.RecGrid, -1);
  EXPECT_EQ(logic.First(), 10u);
  test::TurnWheel(form.RecGrid, 1, Qt::ControlModifier);
  EXPECT_EQ(logic.First(), 10u);
  EXPECT_EQ(logic.Row(), 1);
  EXPECT_TRUE(form.RecGrid->hasFocus());
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
}

// A field note written from the listing, printed with the listing (Include
// Field Notes) to the preview: its long lines wrap inside the page's right
// margin with every word kept, and its tab prints as blanks.
TEST_F(ListingWindowEndToEnd, AFieldNotePrintsWrappedInsideThePageWithItsTabAsBlanks) {
  TListForm& form = ListEveryRecord();
  ASSERT_GT(form.Logic().ListingCount(), 0);
  QString paragraph;
  for (int n = 1; paragraph.size() < 600; ++n)
    paragraph += QString("curlew%1 calling over the salt marsh, ").arg(n);
  paragraph = paragraph.trimmed();
  WhenShown<TFieldNoteForm>([&](TFieldNoteForm* note) {
    note->FieldNote->moveCursor(QTextCursor::End);
    test::TypeText(note->FieldNote, QString::fromUtf8("Seen near Z\u00fcrich"));
    QTest::keyClick(note->FieldNote, Qt::Key_Tab);
    QTest::keyClicks(note->FieldNote, "here");
    QTest::keyClick(note->FieldNote, Qt::Key_Return);
    QTest::keyClicks(note->FieldNote, paragraph);
    QTest::mouseClick(note->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(form.NoteBtn, Qt::LeftButton);
  ASSERT_NE(form.Logic().Slot(0).note_number, 0);

  std::vector<PageImage> pages;
  window->ReportOutput().devices.ShowPreview = [&](const fs::path& file, const ReportRun&,
                                                   const PreviewOpening&) {
    PageFileReader reader;
    std::string error;
    EXPECT_TRUE(reader.Open(file, error)) << error;
    for (int i = 0; i < reader.PageCount(); ++i) {
      PageImage page;
      EXPECT_TRUE(reader.ReadPage(i, page, error)) << error;
      pages.push_back(page);
    }
    return false;
  };
  test::WhenModalShows([](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr);
    options->FieldNoteBox->setChecked(true);
    QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
  });
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  ASSERT_FALSE(pages.empty());
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR")) {
    QImage image(static_cast<int>(pages[0].width * 100), static_cast<int>(pages[0].height * 100),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, pages[0], 100);
    painter.end();
    image.save(QString(folder) + "/listing_note_page.png");
  }

  // Nothing printed runs past the right margin (0.4 inch at least).
  ReportCanvas measure;
  std::string printed;
  bool tab_as_blanks = false;
  for (const PageImage& page : pages) {
    for (const TextItem& item : page.texts) {
      const PageFont& font = page.fonts[item.font];
      measure.SetFont(font.name, font.size);
      measure.SetBold(font.bold);
      measure.SetItalic(font.italic);
      EXPECT_LE(item.x + measure.TextWidth(item.text), page.width - 0.4 + 1e-6) << item.text;
      if (item.text.find("Seen near Z\xFCrich  ") != std::string::npos &&
          item.text.find("  here") != std::string::npos)
        tab_as_blanks = true;
    }
    for (const std::string& line : page.TextLines()) printed += line + " ";
  }
  EXPECT_TRUE(tab_as_blanks);
  // Every word of the paragraph, in order.
  auto words = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out += word + " ";
    return out;
  };
  EXPECT_NE(words(printed).find(words(paragraph.toStdString())), std::string::npos);
}

// List Records: after List the listing is in front of the criteria, active,
// and takes the clicks the window system gives it; its Quit goes back to the
// criteria as they were, which stay for another listing until their Quit.
TEST_F(ListingWindowEndToEnd, TheListingComesInFrontOfItsCriteriaAndGoesBackToThem) {
  TListForm& listing = window->ListForm();
  bool listed = false;
  bool back = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    // First sightings: a criterion that lists without the Sequence question.
    QTest::mouseClick(criteria->FirstSightRadio, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, criteria->FirstSightRadio->height() / 2));
    ASSERT_TRUE(criteria->FirstSightRadio->isChecked());
    const QStringList values = CriteriaValues(*criteria);
    SystemClick(criteria->OKButton);
    listed = QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000);
    ASSERT_TRUE(listed) << (QApplication::activeWindow()
                                ? QApplication::activeWindow()->objectName().toStdString()
                                : std::string("no window"));
    EXPECT_TRUE(criteria->isVisible());  // behind, for the next listing
    EXPECT_TRUE(listing.RecGrid->hasFocus());
    ASSERT_GT(listing.Logic().SelectedCount(), 10u);
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      QApplication::primaryScreen()->grabWindow(0).save(QString(folder) +
                                                        "/listing_over_criteria.png");
    SystemClick(listing.PgDnBtn);
    EXPECT_EQ(listing.Logic().First(), 10u);
    ui.shown.clear();
    SystemClick(listing.ExportBtn);  // the export choice, left without a choice
    EXPECT_EQ(ui.LastText(), "Export Canceled");
    // Its Quit: back to the criteria, as they were.
    SystemClick(listing.KillBtn);
    EXPECT_FALSE(listing.isVisible());
    EXPECT_FALSE(listing.Logic().IsOpen());
    back = QTest::qWaitFor([&] { return QApplication::activeWindow() == criteria; }, 2000);
    EXPECT_TRUE(back);
    EXPECT_EQ(CriteriaValues(*criteria), values);
    EXPECT_TRUE(state.ListCrit.first);
    // The criteria's Quit closes them and clears them.
    SystemClick(criteria->CancelButton);
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  EXPECT_TRUE(listed);
  EXPECT_TRUE(back);
  ASSERT_NE(window->ListCritForm(), nullptr);
  EXPECT_FALSE(window->ListCritForm()->isVisible());
  EXPECT_FALSE(state.ListCrit.first);
  EXPECT_EQ(window->ListCritForm()->FirstSightRadio->isChecked(), false);
  EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(window->MasterGrid));
}

// What a window manager does when a window closes: it hands the focus back
// to the window that one belonged to, a moment later, by an event of its own
// that comes after whatever the program did meanwhile (here: the Sequence
// dialog's and the listing's own closing, just before a listing shows).
// Lets the events already queued (the window system's among them) run.
void Settle() {
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

class FocusBackToOwner : public QObject {
 public:
  FocusBackToOwner() { qApp->installEventFilter(this); }
  ~FocusBackToOwner() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Hide && dialog && dialog->isWindow() && dialog->parentWidget()) {
      QPointer<QWidget> owner = dialog->parentWidget()->window();
      QTimer::singleShot(0, owner, [owner] {
        if (owner && owner->isVisible()) owner->activateWindow();
      });
    }
    return false;
  }
};

// Every List from the criteria opens its listing in front of them, not only
// the first: the second and third after the listing's Quit, and the next
// with a listing still on show. In front means active, with the rows taking
// the keys and the window system's clicks, and held above the criteria by
// the window system (the criteria's transient window), also when the window
// system hands the focus back to the criteria for the dialog that just
// closed.
TEST_F(ListingWindowEndToEnd, EveryListingOpensInFrontOfItsCriteriaNotOnlyTheFirst) {
  TListForm& listing = window->ListForm();
  FocusBackToOwner window_manager;
  std::vector<std::string> faults;
  int listed = 0;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    auto list = [&](const std::string& which) {
      WhenShown<TSequenceForm>(
          [](TSequenceForm* sequence) { QTest::mouseClick(sequence->OKBtn, Qt::LeftButton); });
      SystemClick(criteria->OKButton);
      if (!listing.isVisible()) {
        faults.push_back(which + ": no listing");
        return;
      }
      ++listed;
      if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000))
        faults.push_back(which + ": the listing never became the active window");
      Settle();
      if (QApplication::activeWindow() != &listing)
        faults.push_back(which + ": the criteria took the front back");
      if (!listing.RecGrid->hasFocus()) faults.push_back(which + ": the rows have no focus");
      const QWindow* above = listing.windowHandle();
      if (!above || above->transientParent() != criteria->windowHandle())
        faults.push_back(which + ": the listing is not held above its criteria");
      const size_t first = listing.Logic().First();
      SystemClick(listing.PgDnBtn);
      if (listing.Logic().First() == first) faults.push_back(which + ": PgDn did not page");
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        listing.grab().save(QString(folder) + "/listing_" + QString::number(listed) + ".png");
    };
    auto quit = [&](const std::string& which) {
      SystemClick(listing.KillBtn);
      if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == criteria; }, 2000))
        faults.push_back(which + ": Quit did not give the criteria back");
    };
    list("first List");
    quit("first Quit");
    list("second List, after Quit");
    quit("second Quit");
    list("third List, after Quit");
    list("fourth List, the third still on show");
    quit("last Quit");
    SystemClick(criteria->CancelButton);
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  // The criteria opened again after their Quit: List, Quit, List.
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    auto list = [&](const std::string& which) {
      WhenShown<TSequenceForm>(
          [](TSequenceForm* sequence) { QTest::mouseClick(sequence->OKBtn, Qt::LeftButton); });
      SystemClick(criteria->OKButton);
      ++listed;
      const QWindow* above = listing.windowHandle();
      if (!above || above->transientParent() != criteria->windowHandle())
        faults.push_back(which + ": the listing is not held above its criteria");
      Settle();
      if (QApplication::activeWindow() != &listing)
        faults.push_back(which + ": the listing is not the active window");
    };
    list("List after the criteria were opened again");
    SystemClick(listing.KillBtn);
    list("next List after the criteria were opened again");
    SystemClick(listing.KillBtn);
    SystemClick(criteria->CancelButton);
  });
  list_records->trigger();
  EXPECT_EQ(listed, 6);
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    return all;
  }();
  EXPECT_FALSE(listing.isVisible());
}

// List again with a listing on show: the one on show is closed as its Quit
// closes it (a deletion in it has the seen marks recomputed) and the next
// takes its place. The criteria's Quit leaves a listing on show open, in
// front and taking clicks, until its own Quit gives the main window back.
TEST_F(ListingWindowEndToEnd, AListingOnShowGivesWayToTheNextAndOutlivesItsCriteria) {
  TListForm& listing = window->ListForm();
  bool done = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    QTest::mouseClick(criteria->FirstSightRadio, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, criteria->FirstSightRadio->height() / 2));
    SystemClick(criteria->OKButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000));
    const size_t selected = listing.Logic().SelectedCount();
    ASSERT_GT(selected, 10u);
    state.MasterChanged = false;
    ui.answers = {true};  // "OK to DELETE this record?"
    SystemClick(listing.DeleteBtn);
    ASSERT_EQ(listing.Logic().SelectedCount(), selected - 1);
    SystemClick(listing.PgDnBtn);
    ASSERT_EQ(listing.Logic().First(), 10u);
    EXPECT_FALSE(state.MasterChanged);

    // List again, from the criteria behind the listing.
    SystemClick(criteria->OKButton);
    EXPECT_TRUE(state.MasterChanged);  // the first listing's close recomputed the marks
    EXPECT_TRUE(listing.isVisible());
    EXPECT_TRUE(listing.Logic().IsOpen());
    EXPECT_EQ(listing.Logic().First(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000));

    // The criteria's Quit with the listing on show.
    SystemClick(criteria->CancelButton);
    done = true;
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  ASSERT_TRUE(done);
  EXPECT_FALSE(window->ListCritForm()->isVisible());
  ASSERT_TRUE(listing.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000));
  SystemClick(listing.PgDnBtn);
  EXPECT_EQ(listing.Logic().First(), 10u);
  SystemClick(listing.KillBtn);
  EXPECT_FALSE(listing.isVisible());
  EXPECT_FALSE(state.ListingOpen);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 2000));
}

// The listing's Print with its options cancelled: nothing happens.
TEST_F(ListingWindowEndToEnd, CancelledPrintOptionsLeaveTheListingWithoutAWord) {
  TListForm& form = ListEveryRecord();
  ui.shown.clear();
  bool asked = false;
  test::WhenModalShows([&asked](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr);
    asked = true;
    QTest::mouseClick(options->CancelBtn, Qt::LeftButton);
  });
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Logic().IsOpen());
}

TEST_F(ListingWindowEndToEnd, ANoteThenPrintToATextFileWithNotesThenNotesOnlyAfterF12) {
  TListForm& form = ListEveryRecord();
  ListingWindowLogic& logic = form.Logic();
  ASSERT_GT(logic.ListingCount(), 1);
  // A new field note for the first record through the Note button.
  const int16_t species = logic.Slot(0).species;
  int16_t species_in_note_window = 0;
  WhenShown<TFieldNoteForm>([&](TFieldNoteForm* note) {
    species_in_note_window = state.NotePlace;
    QTest::keyClicks(note->FieldNote, "A pair on the pond at dawn");
    QTest::mouseClick(note->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(form.NoteBtn, Qt::LeftButton);
  EXPECT_EQ(species_in_note_window, species);
  ASSERT_NE(logic.Slot(0).note_number, 0);
  EXPECT_EQ(logic.Texts(0, false).comment.substr(0, 2), "@ ");

  // Print: the listing file, with the note under its record.
  const fs::path listing = state.DataDir / "LISTING.TXT";
  PrintToTextFile(form, listing);
  const std::string full = Text(listing);
  const std::string title = logic.Result().title;
  EXPECT_EQ(full.rfind(title + "\r\n", 0), 0u) << full.substr(0, 200);
  EXPECT_NE(full.find(std::to_string(logic.SelectedCount()) + " records\r\n"), std::string::npos);
  EXPECT_NE(full.find("    A pair on the pond at dawn\r\n"), std::string::npos);
  EXPECT_EQ(ui.LastText(), "File " + listing.string() + " written");

  // F12, then Print: the notes alone, each closed by its rule.
  QTest::keyClick(form.RecGrid, Qt::Key_F12);
  EXPECT_TRUE(form.NotesOnly());
  const fs::path notes = state.DataDir / "NOTES.TXT";
  PrintToTextFile(form, notes);
  const std::string only = Text(notes);
  EXPECT_NE(only.find("    A pair on the pond at dawn\r\n"), std::string::npos);
  EXPECT_NE(only.find(std::string(14, '-') + "\r\n"), std::string::npos);
  EXPECT_LT(only.size(), full.size() / 4);  // no record lines
  // Showing the window again clears the switch.
  form.hide();
  form.show();
  EXPECT_FALSE(form.NotesOnly());

  // The note scan from a double-click on the record-number panel: the note
  // shows in the note window, Esc moves on, and the scan file holds it.
  int windows_shown = 0;
  WhenShown<TFieldNoteForm>([&](TFieldNoteForm* note) {
    ++windows_shown;
    QTest::keyClick(note->FieldNote, Qt::Key_Escape);
  });
  ui.answers = {true};  // "Secret function: OK to scan field notes sequentially?"
  QTest::mouseDClick(form.CountPanel, Qt::LeftButton);
  EXPECT_EQ(windows_shown, 1);
  EXPECT_FALSE(state.NoteFromListing);
  const std::string scanned = Text(state.DataDir / file_names::kNoteScanFile);
  EXPECT_NE(scanned.find("A pair on the pond at dawn\r\n\r\n" + std::string(45, '=')),
            std::string::npos)
      << scanned;
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
}

// After one record's comment and quantity were edited and written, the next
// record's edit asks about mass modify: the question says what the last edit
// gives it (the comment, not the quantity) and names nothing else; Yes
// writes just that.
TEST_F(ListingWindowEndToEnd, TheMassModifyQuestionSaysWhatIsCarried) {
  TListForm& form = ListEveryRecord();
  ListingWindowLogic& logic = form.Logic();
  ASSERT_GE(logic.ListingCount(), 2);
  WhenShown<TEditForm>([](TEditForm* edit) {
    WhenShown<TCommentForm>([](TCommentForm* comment) {
      comment->CommentEdit->setText("flushed from the reeds");
      comment->QTYEdit->setText("7");
      QTest::mouseClick(comment->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(edit->CommentBtn, Qt::LeftButton);
    QTest::mouseClick(edit->FinishedBtn, Qt::LeftButton);
  });
  logic.HighlightRow(0);
  ui.answers = {true};  // "OK to write modified record to disk?"
  QTest::keyClick(form.RecGrid, Qt::Key_Return);
  ASSERT_EQ(logic.Slot(0).quantity, 7);
  ASSERT_EQ(TrimBlanks(logic.Slot(0).comment), "flushed from the reeds");
  const SightingRecType second = logic.Slot(1);
  ASSERT_NE(second.quantity, 7);

  logic.HighlightRow(2);
  ui.shown.clear();
  ui.answers = {true};
  QTest::keyClick(form.RecGrid, Qt::Key_Return);
  ASSERT_EQ(ui.Texts("confirm").size(), 1u) << ui.LastText();
  const std::string question = ui.Texts("confirm")[0];
  EXPECT_TRUE(question.starts_with("Do you want to do mass modifications?\n\r")) << question;
  EXPECT_NE(question.find("the comment \"flushed from the reeds\""), std::string::npos) << question;
  EXPECT_NE(question.find("Its quantity is not carried"), std::string::npos) << question;
  for (const char* not_carried : {"the species", "the place", "the date", "as the last one"})
    EXPECT_EQ(question.find(not_carried), std::string::npos) << not_carried << ": " << question;
  EXPECT_TRUE(logic.MassModify());
  EXPECT_EQ(logic.Slot(1).quantity, second.quantity);
  EXPECT_NE(logic.Slot(1).comment.find("flushed from the reeds"), std::string::npos)
      << logic.Slot(1).comment;
}

TEST_F(ListingWindowEndToEnd, TheListingsEBirdExportWritesFilesThatPassEveryRule) {
  TListForm& form = ListEveryRecord();
  const size_t selected = form.Logic().SelectedCount();
  // Delete one record first: the export hands over the listing as it now is.
  const int32_t deleted = form.Logic().SlotRecordNumber(0);
  ui.answers = {true};  // "OK to DELETE this record?"
  QTest::mouseClick(form.DeleteBtn, Qt::LeftButton);
  ASSERT_EQ(form.Logic().SelectedCount(), selected - 1);

  const fs::path target = state.DataDir / "listing-ebird.csv";
  std::string place_label, date_label;
  bool exported = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* ebird = qobject_cast<TeBirdForm*>(modal);
    ASSERT_NE(ebird, nullptr) << modal->metaObject()->className();
    place_label = ebird->PlaceLabel->text().toStdString();
    date_label = ebird->DateLabel->text().toStdString();
    ebird->AskFileName = [&target](const fs::path&) { return target; };
    ebird->MakeBtn->click();
    ebird->SpeciesBox->setCurrentIndex(1);
    ebird->CountBox->setCurrentIndex(1);
    ebird->UpLoadBtn->click();
    exported = ui.LastText().rfind("eBird Export complete", 0) == 0;
    ebird->CancelBtn->click();
  });
  ui.choices = {2};  // the third item, "eBird Export File"
  QTest::mouseClick(form.ExportBtn, Qt::LeftButton);
  ASSERT_TRUE(exported) << ui.LastText();
  // Every record of many places and dates: no single place, all dates.
  EXPECT_EQ(place_label, "MULTIPLE");
  EXPECT_EQ(date_label, "ALL DATES");
  EXPECT_EQ(state.EBirdListing.records, form.Logic().Records());
  EXPECT_EQ(
      std::count(state.EBirdListing.records.begin(), state.EBirdListing.records.end(), deleted), 0);

  std::vector<fs::path> files = {target};
  for (int n = 2; fs::exists(state.DataDir / ("listing-ebird-" + std::to_string(n) + ".csv")); ++n)
    files.push_back(state.DataDir / ("listing-ebird-" + std::to_string(n) + ".csv"));
  std::vector<test::EBirdRow> rows;
  for (const auto& rule : test::CheckEBirdFiles(files, {}, &rows)) ADD_FAILURE() << rule;
  // Each listed record is one row.
  EXPECT_EQ(rows.size(), selected - 1);
  // The listing reads its records again after the export.
  QTest::mouseClick(form.PgDnBtn, Qt::LeftButton);
  EXPECT_EQ(form.Logic().First(), 10u);
  EXPECT_EQ(form.Logic().ListingCount(), 10);
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
}

// A listing exported as a stream under a name with another extension: the
// question names the file it will write, and that is the file written.
TEST_F(ListingWindowEndToEnd, TheStreamExportAsksAboutAnotherExtensionAsTheFileItWrites) {
  TListForm& form = ListEveryRecord();
  const fs::path picked = state.DataDir / "TRIP.SRS";
  form.Hooks().SaveName = [&picked](const QString&, const QString&, const QString&) {
    return picked.string();
  };
  ui.shown.clear();
  ui.choices = {1};  // the second item, "Sighting Record Stream File"
  ui.answers = {true};
  QTest::mouseClick(form.ExportBtn, Qt::LeftButton);
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Name doesn't have required .STR extension.\n\rOK to save it "
                                     "as TRIP.STR, with \".STR\" in place of \".SRS\"?"});
  EXPECT_TRUE(fs::exists(state.DataDir / "TRIP.STR")) << ui.LastText();
  EXPECT_FALSE(fs::exists(picked));
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);
}

TEST_F(ListingWindowEndToEnd, TheCompactLayoutAndItsFontRotation) {
  TListForm& form = window->ListForm();
  form.SetScreen(true, 96);
  ListEveryRecord();
  EXPECT_TRUE(form.Scaled());
  EXPECT_EQ(form.RecGrid->width(), 720);
  EXPECT_EQ(form.RecGrid->RowHeight(), 19);
  EXPECT_EQ(form.height(), 560);
  EXPECT_LE(form.width(), 1024);
  EXPECT_EQ(form.DrawColumns().date, 635);
  EXPECT_EQ(form.DrawColumns().latin, 540);
  EXPECT_LT(form.DrawColumns().nation + 30, form.DrawColumns().date);
  EXPECT_EQ(form.font().family(), "Arial");
  EXPECT_TRUE(form.font().bold());
  EXPECT_EQ(form.ListingFont().pointSize(), 9);
  Shot(&form, "listing_window_compact");
  // Bold becomes regular under the other name, regular becomes bold; the
  // compact rows keep their size.
  const QString first = form.ListingFont().family();
  const bool bold = form.ListingFont().bold();
  form.FontButtonClick();
  if (bold) {
    EXPECT_NE(form.ListingFont().family(), first);
    EXPECT_FALSE(form.ListingFont().bold());
    EXPECT_EQ(form.ListingFont().pointSize(), 9);
  } else {
    EXPECT_TRUE(form.ListingFont().bold());
  }
  QTest::mouseClick(form.KillBtn, Qt::LeftButton);

  // A screen not at 96 dots per inch: the smaller window font, and a font
  // turned regular takes 10 points.
  AppState other_state;
  other_state.ProgDir = state.ProgDir;
  test::ScriptedUi other_ui;
  other_ui.FormsReady = true;
  QtNameEntry other_names{other_ui};
  TQloMain other(other_state, other_ui, MakeChecklistServices(), other_names);
  ASSERT_TRUE(other.FormCreate());
  TListForm& plain = other.ListForm();
  plain.SetScreen(false, 120);
  plain.show();
  EXPECT_EQ(plain.font().family(), "MS Sans Serif");
  EXPECT_EQ(plain.font().pointSize(), 8);
  EXPECT_FALSE(plain.Scaled());
  if (!plain.ListingFont().bold()) plain.FontButtonClick();
  plain.FontButtonClick();
  EXPECT_FALSE(plain.ListingFont().bold());
  EXPECT_EQ(plain.ListingFont().pointSize(), 10);
  plain.hide();
}

TEST_F(ListingWindowEndToEnd, TheQuickListingAndASwitchClosingTheWindow) {
  // The first seen species of the main list, listed by the List button.
  const SpeciesNode* node = nullptr;
  int cell = 0;
  for (; cell < static_cast<int>(window->View().Slots().size()); ++cell) {
    node = window->View().Slots()[cell];
    if (node && !node->record.IsFamily() && node->record.seen_mark == '*') break;
  }
  ASSERT_LT(cell, static_cast<int>(window->View().Slots().size()));
  window->View().SelectCell(cell);
  ASSERT_TRUE(window->ListButton->isEnabled());
  QTest::mouseClick(window->ListButton, Qt::LeftButton);
  TListForm& form = window->ListForm();
  ASSERT_TRUE(form.isVisible());
  EXPECT_TRUE(state.ListingOpen);
  for (int k = 0; k < form.Logic().ListingCount(); ++k)
    EXPECT_EQ(form.Logic().Slot(k).species, node->record.species_number);
  // A data-set switch (to the same data set, opened again) closes the
  // listing first: its record numbers belong to the file being left.
  bool open_at_switch = true;
  auto close_listing = window->Session().CloseListing;
  window->Session().CloseListing = [&] {
    close_listing();
    open_at_switch = state.ListingOpen;
  };
  ui.answers = {};
  window->MClick(state.DataSetName);
  EXPECT_FALSE(open_at_switch);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(state.ListingOpen);
  ui.shown.clear();

  // The Journal: empty after the opening.
  window->findChild<QAction*>("JournalMenu")->trigger();
  EXPECT_EQ(ui.LastText(), "The Journal is empty.");
}

// The listing over the real shared dialogs, made from its criteria: after
// every dialog it opened (the export's choice, questions and messages, the
// record editor and the mass modify question), the listing is in front and
// its rows have the focus, not the criteria behind it.
class ListingInFrontOfItsDialogs : public ListingWindowEndToEnd {
 protected:
  void SetUp() override {
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    window = test::OpenOverRealDialogs(state, real, names, dir / "home");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }
  // Whether the listing is the active window with its rows focused, once
  // the dialogs have gone.
  static bool InFront(TListForm& listing) {
    static_cast<void>(
        QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 500));
    return QApplication::activeWindow() == &listing && listing.RecGrid->hasFocus();
  }
  static std::string Active() {
    QWidget* active = QApplication::activeWindow();
    return active ? active->metaObject()->className() : std::string("no window");
  }

  test::TempDir dir;
  QtUiServices real;
};

TEST_F(ListingInFrontOfItsDialogs, AfterExportAndMassModifyTheListingKeepsTheFront) {
  TListForm& listing = window->ListForm();
  const fs::path csv = dir / "listing.CSV";
  listing.Hooks().SaveName = [&csv](const QString&, const QString&, const QString&) {
    return csv.string();
  };
  // What each dialog is answered; what came up, in order.
  std::deque<std::function<void(QWidget*)>> script;
  std::vector<std::string> seen;
  test::ModalAnswerer answerer([&](QWidget* modal) {
    if (auto* message = qobject_cast<TQloMess*>(modal)) {
      seen.push_back(message->MessageLabel->text().toStdString());
      message->MessOKBtn->click();
      return;
    }
    if (modal->inherits("quillo::TListCritform")) return;  // the criteria, behind
    seen.push_back(modal->metaObject()->className());
    if (script.empty()) {
      ADD_FAILURE() << "Unexpected " << seen.back();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    auto step = std::move(script.front());
    script.pop_front();
    step(modal);
  });
  auto press = [](Qt::Key key) {
    return [key](QWidget* modal) {
      QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, key);
    };
  };
  auto choose = [](int item) {
    return [item](QWidget* modal) {
      auto* choice = qobject_cast<TChoiceForm*>(modal);
      ASSERT_NE(choice, nullptr);
      if (item < 0) {
        choice->CancelBtn->click();
        return;
      }
      choice->ChoiceRadio->findChildren<QRadioButton*>()[item]->setChecked(true);
      choice->OKBtn->click();
    };
  };

  bool done = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    QTest::mouseClick(criteria->FirstSightRadio, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, criteria->FirstSightRadio->height() / 2));
    SystemClick(criteria->OKButton);
    ASSERT_TRUE(InFront(listing)) << Active();
    ASSERT_GT(listing.Logic().SelectedCount(), 2u);

    // Export left at its choice.
    script = {choose(-1)};
    SystemClick(listing.ExportBtn);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(seen, (std::vector<std::string>{"quillo::TChoiceForm", "Export Canceled"}));
    EXPECT_TRUE(InFront(listing)) << "after a cancelled export: " << Active();

    // Export to a text file: its three questions, then its message.
    seen.clear();
    script = {choose(0), press(Qt::Key_N), press(Qt::Key_N), press(Qt::Key_N)};
    SystemClick(listing.ExportBtn);
    EXPECT_TRUE(script.empty());
    EXPECT_TRUE(fs::exists(csv));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().rfind("Export complete - ", 0), 0u) << seen.back();
    EXPECT_TRUE(InFront(listing)) << "after an export: " << Active();

    // One record edited and written, then the next: Yes to mass modify.
    seen.clear();
    script = {[](QWidget* modal) {
                auto* edit = qobject_cast<TEditForm*>(modal);
                ASSERT_NE(edit, nullptr);
                QTest::mouseClick(edit->CommentBtn, Qt::LeftButton);
                QTest::mouseClick(edit->FinishedBtn, Qt::LeftButton);
              },
              [](QWidget* modal) {
                auto* comment = qobject_cast<TCommentForm*>(modal);
                ASSERT_NE(comment, nullptr);
                comment->CommentEdit->setText("modified in front");
                QTest::mouseClick(comment->OKButton, Qt::LeftButton);
              },
              press(Qt::Key_Y)};  // "OK to write modified record to disk?"
    QTest::keyClick(listing.RecGrid, Qt::Key_Home);
    QTest::keyClick(listing.RecGrid, Qt::Key_Return);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(listing.Logic().Slot(0).comment, "modified in front");
    EXPECT_TRUE(InFront(listing)) << "after an edit: " << Active();
    script = {press(Qt::Key_Y)};  // "Do you want to do mass modifications?"
    QTest::keyClick(listing.RecGrid, Qt::Key_Down);
    QTest::keyClick(listing.RecGrid, Qt::Key_Return);
    EXPECT_TRUE(script.empty());
    EXPECT_NE(listing.Logic().Slot(1).comment.find("modified in front"), std::string::npos)
        << listing.Logic().Slot(1).comment;
    EXPECT_TRUE(InFront(listing)) << "after Yes to mass modify: " << Active();

    SystemClick(listing.KillBtn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == criteria; }, 2000));
    SystemClick(criteria->CancelButton);
    done = true;
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  EXPECT_TRUE(done);
}

// A listing's exports stopped on the busy window as a user stops them:
// Esc, Alt+C, or a click on its Cancel, as soon as it shows. No file is
// written, one message says so, and the listing is in front again.
TEST_F(ListingInFrontOfItsDialogs, AnExportStoppedOnTheBusyWindowWritesNoFile) {
  TListForm& listing = window->ListForm();
  TXWForm* busy = real.BusyWindow();
  struct Case {
    const char* name;
    int kind;  // the export choice: 0 text, 1 stream
    const char* file;
    const char* stopped;  // the message's start
    std::function<void()> stop;
  } cases[] = {
      {"Esc on the stream export", 1, "listing.STR", "Stream Export stopped - ",
       [busy] { QTest::keyClick(busy->windowHandle(), Qt::Key_Escape); }},
      {"Alt+C on the text export", 0, "listing.CSV", "Export stopped - ",
       [busy] { QTest::keyClick(busy->windowHandle(), Qt::Key_C, Qt::AltModifier); }},
      {"a click on Cancel on the text export", 0, "clicked.CSV", "Export stopped - ",
       [busy] { SystemClick(busy->CancelBtn); }},
  };
  bool done = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    WhenShown<TSequenceForm>([](TSequenceForm* sequence) { sequence->OKBtn->click(); });
    SystemClick(criteria->OKButton);
    ASSERT_TRUE(InFront(listing)) << Active();
    // The user: the export's choice, No to its questions, OK to the message.
    std::vector<std::string> said;
    int questions = 0;
    int kind = 0;
    test::ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* message = qobject_cast<TQloMess*>(modal)) {
        said.push_back(message->MessageLabel->text().toStdString());
        message->MessOKBtn->click();
      } else if (auto* choice = qobject_cast<TChoiceForm*>(modal)) {
        choice->ChoiceRadio->findChildren<QRadioButton*>()[kind]->setChecked(true);
        choice->OKBtn->click();
      } else if (auto* confirm = qobject_cast<TConfirmMess*>(modal)) {
        ++questions;
        confirm->NoButton->click();
      }
    });
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = dir / c.file;
      listing.Hooks().SaveName = [&file](const QString&, const QString&, const QString&) {
        return file.string();
      };
      said.clear();
      questions = 0;
      kind = c.kind;
      // The user acts once Cancel shows, at the next moment the work lets
      // the windows take input.
      struct WhenCancelShows : QObject {
        std::function<void()> act;
        bool eventFilter(QObject*, QEvent* event) override {
          if (event->type() == QEvent::Show && act)
            QTimer::singleShot(0, this, std::exchange(act, {}));
          return false;
        }
      } watch;
      watch.act = c.stop;
      busy->CancelBtn->installEventFilter(&watch);
      SystemClick(listing.ExportBtn);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 5000));
      busy->CancelBtn->removeEventFilter(&watch);
      EXPECT_EQ(questions, c.kind == 0 ? 3 : 0);
      EXPECT_FALSE(watch.act) << "Cancel never showed";
      EXPECT_FALSE(fs::exists(file));
      ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
      EXPECT_EQ(said[0], c.stopped + file.string() + " was not written.");
      EXPECT_FALSE(busy->isVisible());
      EXPECT_TRUE(InFront(listing)) << Active();
    }
    SystemClick(listing.KillBtn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == criteria; }, 2000));
    SystemClick(criteria->CancelButton);
    done = true;
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace quillo
