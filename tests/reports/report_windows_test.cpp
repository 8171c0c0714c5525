// The print options, legend and preview windows driven offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/text_gate.h"
#include "platform/window_helpers.h"
#include "reports/page_census.h"
#include "reports/page_file.h"
#include "reports/page_frame.h"
#include "reports/page_texts.h"
#include "reports/windows/legend_form.h"
#include "reports/windows/page_view.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "reports/windows/stored_reports_form.h"
#include "tests/reports/document_readers.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Renders a window to a PNG when QUILLO_RENDER_DIR names a folder.
void Render(QWidget& window, const char* name) {
  // When QUILLO_RENDER_DIR is unset the function returns before grabbing, so ordinary runs write
  // nothing. When it is set, the window's current pixels are saved as <folder>/<name>.png,
  // replacing any earlier picture of that name. The window must therefore already be sized and
  // laid out when this is called.
  const char* folder = std::getenv("QUILLO_RENDER_DIR");
  if (!folder) return;
  window.grab().save(QString(folder) + "/" + name + ".png");
}

// A three-page report of numbered lines in the page file `file`.
bool WriteThreePages(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 150; ++i) lines.push_back("Line " + std::to_string(i));
  ReportRun run;
  run.kind = 17;
  run.title1 = "PREVIEW TEST";
  run.work_date = MakeDateRec(2026, 1, 2);
  NoteLinesPages body(lines);
  PageFileSink sink(file);
  // An empty PageSelection takes every page. Only the run's ok flag is handed back, so callers see
  // a bare false and not the cause of a failure.
  return RunReport(run, body, PageSelection(), sink).ok;
}

// Each test gets the shared Qt application and a fresh scripted UI. The UI records the messages
// shown (read through LastText, Texts and shown) and answers questions in order from its answers
// list. The fixture also holds a print-options state that is passed to the options window.
class ReportWindows : public ::testing::Test {
 protected:
  QApplication& app = test::EnsureQtApp();
  test::ScriptedUi ui;
  PrintOptionsState options;
};

TEST_F(ReportWindows, OptionsWindowEnablesByKindAndFillsTheRecord) {
  // One form is reused for three GetPrintOptions calls. The checks therefore also show which
  // settings a new call resets, such as the page set and field notes, and which ones it fills in
  // again from the kind.
  TPrintOptForm form(ui, options);
  // The hook stands in for the legend window. Clicking LegendBox below fills the legend directly,
  // without opening a second modal window.
  form.EditLegendHook = [](std::string& legend) { legend = "* = heard"; };
  PrintOptType result;
  // 99 is not one of the destination constants used here. The later check against kToPrinter
  // therefore proves that the record was written.
  result.destination = 99;
  // The callback runs once the form is shown modally inside GetPrintOptions. It has to end by
  // pressing a destination button or Escape, so that GetPrintOptions can return.
  test::WhenModalShows([&](QWidget*) {
    EXPECT_FALSE(form.ViewerBtn->isEnabled());
    EXPECT_TRUE(form.FieldNoteBox->isEnabled());
    EXPECT_FALSE(form.ColCountEdit->isEnabled());
    EXPECT_FALSE(form.TextFileBtn->isEnabled());  // until the text files exist
    EXPECT_EQ(form.KindLabel->text(), "Sighting Records");
    EXPECT_EQ(form.ComplexEdit->text(), kNotApplicable);
    form.resize(form.sizeHint());
    Render(form, "print_options");
    // The size of 30 typed here does not survive. After the printer click, both the record and
    // SizeEdit read 10.
    form.FieldNoteBox->setChecked(true);
    form.SizeEdit->setText("30");
    QTest::mouseClick(form.LegendBox, Qt::LeftButton);
    EXPECT_EQ(form.LegendPanel->text(), "* = heard");
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for user
    // choices. The signal is emitted by hand so the form's handler runs and enables ComplexEdit.
    form.PageSetList->setCurrentIndex(3);
    emit form.PageSetList->activated(3);
    EXPECT_TRUE(form.ComplexEdit->isEnabled());
    // keyClicks types into the field the way a user would, so the form's own key handling receives
    // "1,3".
    QTest::keyClicks(form.ComplexEdit, "1,3");
    QTest::mouseClick(form.PrinterBtn, Qt::LeftButton);
  });
  // Kind 1 is requested with an empty list name. A true result means a destination was chosen and
  // the record was filled.
  ASSERT_TRUE(form.GetPrintOptions(1, "", result));
  EXPECT_EQ(result.destination, kToPrinter);
  EXPECT_TRUE(result.field_notes);
  EXPECT_EQ(result.font_size, 10);
  EXPECT_EQ(form.SizeEdit->text(), "10");
  EXPECT_EQ(result.page_set, 3);
  EXPECT_EQ(result.defined_pages, "1,3");
  EXPECT_TRUE(result.use_legend);
  EXPECT_EQ(result.legend, "* = heard");

  // Kind 12 refuses the viewer and text file; Cancel leaves the record alone.
  test::WhenModalShows([&](QWidget*) {
    EXPECT_EQ(form.PageSetList->currentIndex(), 0);  // back to all pages
    EXPECT_FALSE(form.ViewerBtn->isEnabled());
    // The viewer button is disabled, so its click handler is called directly to reach the refusal
    // message. The form must stay open after the refusal.
    form.DestinationClick(kToViewer);
    EXPECT_EQ(ui.LastText(), "Duplicate list must Print To: Printer or Preview");
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  // A copy taken before the cancelled call lets the check below compare every field of the record
  // in one comparison.
  const PrintOptType before = result;
  EXPECT_FALSE(form.GetPrintOptions(12, "", result));
  EXPECT_EQ(result, before);

  // Kind 5 takes the checklist's name; the spin buttons stop at their ends.
  test::WhenModalShows([&](QWidget*) {
    // The name "Texas", passed with kind 5, becomes the start of the kind label.
    EXPECT_EQ(form.KindLabel->text(), "Texas Checklist");
    EXPECT_TRUE(form.ColCountEdit->isEnabled());
    // With 8 in the field, ColUp leaves it at 8; with 4 in the field, SizeDown leaves it at 4.
    // These are the ends the two spin buttons hold.
    form.ColCountEdit->setText("8");
    QTest::mouseClick(form.ColUp, Qt::LeftButton);
    EXPECT_EQ(form.ColCountEdit->text(), "8");
    form.SizeEdit->setText("4");
    QTest::mouseClick(form.SizeDown, Qt::LeftButton);
    EXPECT_EQ(form.SizeEdit->text(), "4");
    QTest::mouseClick(form.PreviewBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(form.GetPrintOptions(5, "Texas", result));
  EXPECT_EQ(result.columns, 8);
  EXPECT_EQ(result.font_size, 4);
  // Field notes read false here, even though the box was checked in the first call. The setting is
  // not carried from one call to the next.
  EXPECT_FALSE(result.field_notes);
  EXPECT_EQ(result.destination, kToPreview);
}

TEST_F(ReportWindows, LegendWindowTrimsAndDittos) {
  // The legend given to the constructor is what Cancel, Escape, the close box and Ctrl+P fall back
  // on.
  TLegendForm form("old legend");
  form.show();
  // FormActivate is called by hand after show, so the form's activation step runs before anything
  // is typed.
  form.FormActivate();
  Render(form, "legend");
  form.LegendEdit->clear();
  QTest::keyClicks(form.LegendEdit, "  new one  ");
  QTest::keyClick(form.LegendEdit, Qt::Key_B, Qt::ControlModifier);  // swallowed
  EXPECT_EQ(form.LegendEdit->text(), "  new one  ");
  // Result trims blanks at both ends while the field keeps them: "  new one  " gives "new one".
  EXPECT_EQ(form.Result(), "new one");
  // Ctrl+P replaces the whole field with the legend the form was built with.
  QTest::keyClick(form.LegendEdit, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(form.LegendEdit->text(), "old legend");
  // Cancel, Escape and the close box keep the legend there was, whatever
  // was typed.
  QTest::keyClicks(form.LegendEdit, " typed");
  QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(form.Result(), "old legend");
  // Each way of leaving gets a fresh form, so the outcome of one way cannot hide a failure in
  // another.
  const std::vector<std::pair<const char*, std::function<void(TLegendForm&)>>> ways = {
      {"Escape", [](TLegendForm& legend) { QTest::keyClick(legend.LegendEdit, Qt::Key_Escape); }},
      {"close box", [](TLegendForm& legend) { legend.close(); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    TLegendForm again("* = heard only");
    again.show();
    again.LegendEdit->setText("replaced");
    leave(again);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.Result(), "* = heard only");
  }
}

// A legend or a listing's name pasted with a line break, a tab, control
// characters and letters the files cannot hold: OK hands back what the
// field shows, in the letters the files hold, on one line.
TEST_F(ReportWindows, TheLegendAndAListingsNameKeepWhatTheFieldShows) {
  // The text gate is installed before any field is built, because every expected text here depends
  // on it filtering what is pasted.
  InstallTextGate();
  // Each case holds the pasted text, what the field should show afterwards, and the bytes OK
  // should hand back. In the first case the line break and tab become blanks and the escape and
  // delete characters vanish. In the third case the characters beyond Windows-1252 drop out. A hex
  // escape runs through every hex digit that follows, so "\xF3" is closed and "dz..." starts a new
  // literal; otherwise the d would join the escape.
  struct Case {
    const char* pasted;  // UTF-8
    const char* shown;   // UTF-8
    std::string kept;    // Windows-1252
  } cases[] = {
      {"Pelagic\nBoat\t\x1B[31m\x7F", "Pelagic Boat [31m", "Pelagic Boat [31m"},
      {"\u0141\u00f3d\u017a \u014csaka \u0106ilipi \u0151", "L\u00f3dz Osaka Cilipi \u00f6",
       "L\xF3"
       "dz Osaka Cilipi \xF6"},
      {"Duck \U0001F986 \u2014 \u65e5", "Duck  \u2014 ", "Duck  \x97 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    // The clipboard is filled before paste(), so the field's own paste path, gate included,
    // handles the text.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    TLegendForm legend("old legend");
    legend.show();
    legend.LegendEdit->clear();
    legend.LegendEdit->paste();
    EXPECT_EQ(legend.LegendEdit->text(), QString::fromUtf8(c.shown));
    // Only the case holding this byte pair, the UTF-8 form of its first letter, has letters put in
    // for others. So only that case is checked for the notice and for where the notice sits.
    if (std::string(c.pasted).find("\xC5\x81") != std::string::npos) {
      EXPECT_NE(TextGateNotice(legend.LegendEdit), "");
      // The note stands clear of the legend being typed and of the buttons.
      const auto* note = legend.findChild<QWidget*>("TextGateNotice");
      ASSERT_NE(note, nullptr);
      // Both rectangles are sibling geometries in the form's coordinates. Any overlap would mean
      // the notice covers the field or the OK button.
      EXPECT_FALSE(note->geometry().intersects(legend.LegendEdit->geometry()));
      EXPECT_FALSE(note->geometry().intersects(legend.OKBtn->geometry()));
      Render(legend, "legend_gate_notice");
    }
    QTest::mouseClick(legend.OKBtn, Qt::LeftButton);
    // What OK returns is compared with LegendResult built from the kept Windows-1252 bytes and the
    // old legend, not with the UTF-8 text the field shows.
    EXPECT_EQ(legend.Result(), LegendResult(c.kept, false, "old legend"));

    // The listing-name window must treat the same paste the same way. Its OK must accept the
    // dialog, and Name() must give the same bytes as the legend.
    TReportNameForm name(1, nullptr, &ui);
    name.show();
    name.NameEdit->paste();
    EXPECT_EQ(name.NameEdit->text(), QString::fromUtf8(c.shown));
    QTest::mouseClick(name.OKBtn, Qt::LeftButton);
    EXPECT_EQ(name.result(), QDialog::Accepted);
    EXPECT_EQ(name.Name(), c.kept);
  }
}

// In the legend Ctrl+V pastes and Ctrl+Z takes the paste away, a letter
// put in for another or not; Ctrl+P still puts the legend back and other
// Ctrl keys type nothing. A paste longer than the legend keeps its start,
// and the notice says where it was cut.
TEST_F(ReportWindows, TheLegendPastesWithCtrlVAndUndoesWithCtrlZ) {
  InstallTextGate();
  TLegendForm legend("old legend");
  legend.show();
  // Waiting for the window to be exposed lets the field take focus, so the key clicks below reach
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&legend));
  QLineEdit* edit = legend.LegendEdit;
  edit->setFocus();
  const std::pair<const char*, const char*> pastes[] = {{"Big Day", "At Big Day"},
                                                        {"\u0141\u00f3d\u017a", "At L\u00f3dz"}};
  // Each paste goes after "At ". Ctrl+Z must remove the whole paste in one step, whether or not
  // the gate changed letters.
  for (const auto& [pasted, shown] : pastes) {
    SCOPED_TRACE(pasted);
    edit->setText("At ");
    QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), shown);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "At ");
  }
  // After the loop the field is back to "At ", so Ctrl+B typing nothing shows up as no change at
  // all.
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "At ");
  QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "old legend");

  edit->clear();
  // Sixty characters are pasted into a field that holds 48. The first 48 are kept, and 60 − 48 =
  // 12 are reported as left out. The notice quotes the end of the kept text after an ellipsis.
  QGuiApplication::clipboard()->setText(QString(60, QLatin1Char('x')));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QString(48, QLatin1Char('x')));
  EXPECT_EQ(TextGateNotice(edit).toStdString(),
            "The field holds 48 characters at most: what was put in was cut after \"\u2026"
            "xxxxxxxxxxxxxxxxxxxx\", and the 12 characters after that were left out.");
  Render(legend, "legend_cut_notice");
}

// A preview of more than a thousand pages counts them in its label as
// every count reads, "1/1,234"; a document saved from it under a name with
// a period inside, or with another kind's extension, gets its own.
TEST_F(ReportWindows, ThePageLabelCountsWithSeparatorsAndDocumentsGetTheirExtension) {
  test::TempDir dir;
  {
    // The writer lives in its own scope and is finished there, so the file is complete before the
    // preview opens it. 1,234 pages are enough to need a thousands separator in the label.
    PageFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(dir / "MANY.TMP", 8.5, 11, error)) << error;
    PageImage page;
    page.fonts.push_back({"Arial", 10, false, false});
    for (int number = 1; number <= 1234; ++number) {
      page.number = number;
      page.texts = {{1, 1, 0, "page " + std::to_string(number)}};
      ASSERT_TRUE(writer.AddPage(page, error)) << error;
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
  }
  {
    // This preview is scoped so it is destroyed before the second preview is built over the same
    // folder.
    TReportForm preview(ui, dir / "MANY.TMP");
    ASSERT_TRUE(preview.Opened());
    test::WhenModalShows([&](QWidget*) {
      // processEvents lets the queued first-page display run before the label is read.
      QApplication::processEvents();
      EXPECT_EQ(preview.PageLabel->text(), "1/1,234");
      QTest::keyClick(&preview, Qt::Key_End);
      EXPECT_EQ(preview.PageLabel->text(), "1,234/1,234");
      // The label uses separators, but PageEdit holds the bare digits so that what it shows can be
      // typed back.
      EXPECT_EQ(preview.PageEdit->text(), "1234");
      Render(preview, "preview_thousands");
      preview.reject();
    });
    preview.exec();
  }

  ASSERT_TRUE(WriteThreePages(dir / "RPTFILE.TMP"));
  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  // ChooseFile hands out these names in order, one per save: two PDF clicks, then one RTF click.
  // "Mr. Smith list" keeps its period and gains ".pdf". "ss.txt" ends with another kind's
  // extension and becomes "ss.txt.pdf". " Birds 2024.v2" loses its leading blank and gains ".rtf".
  std::deque<std::string> typed = {"Mr. Smith list", "ss.txt", " Birds 2024.v2"};
  preview.ChooseFile = [&](const std::string&, const std::string&) {
    const std::filesystem::path name = dir / typed.front();
    typed.pop_front();
    return name;
  };
  test::WhenModalShows([&](QWidget*) {
    QApplication::processEvents();
    QTest::mouseClick(preview.PdfBtn, Qt::LeftButton);
    QTest::mouseClick(preview.PdfBtn, Qt::LeftButton);
    QTest::mouseClick(preview.RtfBtn, Qt::LeftButton);
    preview.reject();
  });
  preview.exec();
  for (const char* name : {"Mr. Smith list.pdf", "ss.txt.pdf", "Birds 2024.v2.rtf"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  // None of the names as typed, and not the untrimmed RTF name, may exist. This shows that no save
  // went to the raw name.
  for (const char* name : {"Mr. Smith list", "ss.txt", " Birds 2024.v2", " Birds 2024.v2.rtf"})
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

TEST_F(ReportWindows, PreviewPagesPrintsAndWritesPdfRtfAndHtml) {
  test::TempDir dir;
  ASSERT_TRUE(WriteThreePages(dir / "RPTFILE.TMP"));

  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  std::vector<std::filesystem::path> opened;
  // OpenLocal records each path instead of opening it, so the test can see which documents were
  // agreed to be opened.
  preview.OpenLocal = [&](const std::filesystem::path& path) {
    opened.push_back(path);
    return true;
  };
  // Every save goes to out.<suffix> in the temporary folder, one file per kind.
  preview.ChooseFile = [&](const std::string&, const std::string& suffix) {
    return dir / ("out." + suffix);
  };
  test::WhenModalShows([&](QWidget*) {
    QApplication::processEvents();
    EXPECT_EQ(preview.PageLabel->text(), "1/3");
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageLabel->text(), "2/3");
    EXPECT_EQ(preview.PageEdit->text(), "2");
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.PageLabel->text(), "3/3");
    // The text lines of the page the view holds are read to prove that End loaded the last page
    // itself, not just its number.
    const std::vector<std::string> last = preview.PreviewBox->Page().TextLines();
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const std::string& line) {
      return line.find("Line 150") == 0;
    })) << "the page shown is the last one read from the file";
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(preview.PageLabel->text(), "1/3");
    preview.PageEdit->setText("2");
    QTest::mouseClick(preview.GoToBtn, Qt::LeftButton);
    EXPECT_EQ(preview.PageLabel->text(), "2/3");
    preview.PageEdit->setText("x");  // not a number: ignored
    QTest::mouseClick(preview.GoToBtn, Qt::LeftButton);
    EXPECT_EQ(preview.PageLabel->text(), "2/3");
    Render(preview, "preview");
    // The three answers go, in order, to the open-it-now question after the PDF, RTF and HTM
    // saves, so only out.pdf is opened. Print then closes the window with PrintChosen set.
    ui.answers = {true, false, false};
    QTest::mouseClick(preview.PdfBtn, Qt::LeftButton);
    QTest::mouseClick(preview.RtfBtn, Qt::LeftButton);
    QTest::mouseClick(preview.HtmBtn, Qt::LeftButton);
    QTest::mouseClick(preview.PrintBtn, Qt::LeftButton);
  });
  preview.exec();
  EXPECT_TRUE(preview.PrintChosen());
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{dir / "out.pdf"});
  for (const char* name : {"out.pdf", "out.rtf", "out.htm"})
    EXPECT_GT(std::filesystem::file_size(dir / name), 100u) << name;
  std::ifstream html(dir / "out.htm");
  const std::string text((std::istreambuf_iterator<char>(html)), {});
  // ReadHtml splits the document into pages. Three pages match the three in the page file.
  const test::DocPages pages = test::ReadHtml(text);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(test::LineStarting(pages[0], "PREVIEW TEST"), nullptr);
  EXPECT_NE(test::LineStarting(pages[2], "Line 150"), nullptr);
}

// A report of `count` pages, each saying its number.
bool WriteNumberedPages(const std::filesystem::path& file, int count) {
  // One PageImage is reused, with only its number and single text changed per page. The first
  // failed step returns false and leaves the file unfinished.
  PageFileWriter writer;
  std::string error;
  if (!writer.Create(file, 8.5, 11, error)) return false;
  PageImage page;
  page.fonts.push_back(PageFont{"Arial", 10});
  page.texts.push_back(TextItem{1, 1, 0, ""});
  for (int number = 1; number <= count; ++number) {
    page.number = number;
    page.texts[0].text = "Page " + std::to_string(number);
    if (!writer.AddPage(page, error)) return false;
  }
  return writer.Finish(error);
}

// Where each of the preview's buttons stands.
std::map<std::string, QRect> PreviewButtonPlaces(TReportForm& preview) {
  // Places are keyed by object name, so two buttons sharing a name would keep only the later one's
  // place.
  std::map<std::string, QRect> places;
  for (QPushButton* button : preview.findChildren<QPushButton*>())
    places[button->objectName().toStdString()] = button->geometry();
  return places;
}

// A page typed into the page field and Enter: that page, and only that page
// (Enter does not go on to press PgDn as well), at any number of pages; the
// field takes every digit of the largest page, and neither it nor the
// buttons beside the page label move as the label's number grows.
TEST_F(ReportWindows, APageTypedAndEnterTurnsToThatPageOfAnyReport) {
  test::TempDir dir;
  // 36,417 has five digits and is above 10,000, so both the field and the label meet their widest
  // numbers.
  constexpr int kPages = 36417;
  ASSERT_TRUE(WriteNumberedPages(dir / "RPTFILE.TMP", kPages));
  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  ASSERT_EQ(preview.PageCount(), kPages);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  QApplication::processEvents();
  // Button places are taken once the window is exposed and laid out. Each case compares against
  // them.
  const auto seen = PreviewButtonPlaces(preview);
  const QRect field_seen = preview.PageEdit->geometry();

  // Each case types a page and gives where it should land. "99999" is past the last page and lands
  // on 36417, the last one.
  struct Case {
    const char* typed;
    int page;
  } cases[] = {
      {"5", 5},         {"123", 123},     {"2000", 2000}, {"9999", 9999},   {"10000", 10000},
      {"20000", 20000}, {"36417", 36417}, {"1", 1},       {"36416", 36416}, {"99999", 36417},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    preview.PageEdit->setFocus();
    // Ctrl+A selects the field's text, so the typed digits replace the previous page number.
    QTest::keyClick(preview.PageEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(preview.PageEdit, c.typed);
    // This is checked before Enter: the field must accept every digit, up to five.
    EXPECT_EQ(preview.PageEdit->text().toStdString(), c.typed);
    QTest::keyClick(preview.PageEdit, Qt::Key_Return);
    QApplication::processEvents();
    // The form's CurrentPage and the view's page number must both change, so the form and the view
    // agree.
    EXPECT_EQ(preview.CurrentPage(), c.page);
    EXPECT_EQ(preview.PreviewBox->PageNumber(), c.page);
    // The field shows the page turned to, all of it, ready for the next.
    EXPECT_EQ(preview.PageEdit->text().toStdString(), std::to_string(c.page));
    EXPECT_TRUE(preview.PageEdit->hasFocus());
    EXPECT_EQ(PreviewButtonPlaces(preview), seen);
    EXPECT_EQ(preview.PageEdit->geometry(), field_seen);
  }
  // Enter on the keypad as well.
  QTest::keyClick(preview.PageEdit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(preview.PageEdit, "777");
  // The keypad's Enter arrives as Key_Enter with KeypadModifier, a different key from Return, so
  // it is checked separately.
  QTest::keyClick(preview.PageEdit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(preview.CurrentPage(), 777);
  // The last page by its key: the label's longest text, nothing moved.
  QTest::keyClick(preview.PreviewBox, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(preview.CurrentPage(), kPages);
  EXPECT_EQ(PreviewButtonPlaces(preview), seen);
  // Its row of buttons still fits a screen 1280 wide, where it is maximized.
  EXPECT_LE(preview.minimumSizeHint().width(), 1280);
  Render(preview, "preview_many_pages");
  preview.reject();
}

// The preview's documents written into a folder named with a blank, "é"
// and "Ł": the question before opening one names it as it is on disk.
TEST_F(ReportWindows, DocumentsWrittenIntoAnAccentedFolderAreNamedAsOnDisk) {
  test::TempDir dir;
  ASSERT_TRUE(WriteThreePages(dir / "RPTFILE.TMP"));
  // The folder name is given as the UTF-8 bytes of é and Ł, with blanks between them.
  const std::filesystem::path folder = dir / "Sortie \xC3\xA9 \xC5\x81";
  std::filesystem::create_directories(folder);
  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  preview.OpenLocal = [](const std::filesystem::path&) { return true; };
  // Each save goes into that folder under a file name that holds the same two letters.
  preview.ChooseFile = [&](const std::string&, const std::string& suffix) {
    return folder / ("list\xC3\xA9 \xC5\x81." + suffix);
  };
  for (QPushButton* button : {preview.PdfBtn, preview.RtfBtn, preview.HtmBtn}) {
    SCOPED_TRACE(button->objectName().toStdString());
    // Clearing shown before each click makes the size check count only that button's message.
    ui.shown.clear();
    button->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The expected start is the folder converted from UTF-8, followed by the file name in Unicode
    // letters. A message that read the bytes any other way would fail startsWith.
    const QString name = QString::fromUtf8(folder.native()) + "/list\u00E9 \u0141.";
    EXPECT_TRUE(DisplayText(ui.LastText()).startsWith(name))
        << DisplayText(ui.LastText()).toStdString();
    EXPECT_TRUE(DisplayText(ui.LastText()).endsWith(" was written.\nOpen it now?"));
  }
  // The files themselves must exist under the UTF-8 names.
  for (const char* suffix : {"pdf", "rtf", "htm"})
    EXPECT_TRUE(std::filesystem::exists(folder / ("list\xC3\xA9 \xC5\x81." + std::string(suffix))))
        << suffix;
}

std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A census of twelve months in the page file: a family, two species, the
// totals and the closing lines.
bool WriteCensusPages(const std::filesystem::path& folder, const std::filesystem::path& file) {
  AppState state;
  // Species 10 and 20 are entered so the census rows below can refer to them by number and print
  // their names.
  for (auto [number, name] : {std::pair<int16_t, const char*>{10, "Mallard"}, {20, "Gadwall"}}) {
    MasterRecType species;
    species.species_number = number;
    species.english_name = name;
    state.WorldList.Append(species, 1);
  }
  // Row 0 is the family heading, rows 1 and 2 are the species, and row 3 is the totals.
  std::vector<CensusRowType> rows(4);
  rows[0].type = 0;
  rows[0].family = "Ducks";
  rows[0].latin = "ANSERIFORMES Anatidae";
  for (size_t r = 1; r <= 2; ++r) {
    // Row r has species 10·r and monthly counts r·(i+1): Mallard gets 1 to 12 and Gadwall 2 to 24.
    // The thirteenth count is the year, 78·r (since 1+…+12 = 78), so 78 and 156.
    rows[r].species = static_cast<int16_t>(10 * r);
    for (size_t i = 0; i < 12; ++i) rows[r].counts[i] = static_cast<int32_t>(r * (i + 1));
    rows[r].counts[12] = static_cast<int32_t>(78 * r);
  }
  rows[3].type = 2;
  // The totals row is the two species summed each month, 3·(i+1), and 78 + 156 = 234 for the year.
  for (size_t i = 0; i < 12; ++i) rows[3].counts[i] = static_cast<int32_t>(3 * (i + 1));
  rows[3].counts[12] = 234;
  {
    // The stream closes at the end of the block, so DIST.TMP is complete on disk before
    // CensusPages reads it.
    std::ofstream out(folder / "DIST.TMP", std::ios::binary);
    for (const CensusRowType& row : rows) {
      uint8_t bytes[kCensusRowSize];
      // Each row is packed into the fixed kCensusRowSize bytes that make up one record of the
      // file.
      PackCensusRow(row, bytes);
      out.write(reinterpret_cast<const char*>(bytes), kCensusRowSize);
    }
  }
  CensusInfo info;
  info.species_count = 2;
  info.column_species.fill(2);
  // A start month of 3 makes the column heads run from "Mar" to "Feb", as the heads list below
  // expects.
  info.start_month = 3;
  ReportRun run;
  run.kind = 8;
  run.opts.font_size = 9;
  run.opts.landscape = true;
  run.title1 = "CENSUS TITLE";
  run.title2 = "12 mo. Mar / Start 2024";
  run.work_date = MakeDateRec(2026, 1, 2);
  run.data_set_name = "BIRDS";
  CensusPages body(state, run, folder / "DIST.TMP", info);
  PageFileSink sink(file);
  return RunReport(run, body, PageSelection(), sink).ok;
}

// The census saved from the preview's RTF and HTM buttons reads as the page
// does: each species a row of its name and thirteen counts, each count flush
// right in its box, the column heads centred and bold in theirs, the titles
// bold, the footer's date and page number apart.
TEST_F(ReportWindows, CensusFromThePreviewKeepsItsColumnsBoxesAndBoldInRtfAndHtml) {
  test::TempDir dir;
  // The temporary folder receives both DIST.TMP and the page file built from it.
  ASSERT_TRUE(WriteCensusPages(dir.path(), dir / "RPTFILE.TMP"));
  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  preview.OpenLocal = [](const std::filesystem::path&) { return true; };
  preview.ChooseFile = [&](const std::string&, const std::string& suffix) {
    return dir / ("census." + suffix);
  };
  test::WhenModalShows([&](QWidget*) {
    QApplication::processEvents();
    ui.answers = {false, false};  // not opened afterwards
    QTest::mouseClick(preview.RtfBtn, Qt::LeftButton);
    QTest::mouseClick(preview.HtmBtn, Qt::LeftButton);
    QTest::mouseClick(preview.QuitBtn, Qt::LeftButton);
  });
  preview.exec();
  // Two confirm questions, one per saved document, show that each save asked before opening.
  EXPECT_EQ(ui.Texts("confirm").size(), 2u) << ui.LastText();

  // When the render folder is set, the two documents are copied there for inspection, overwriting
  // earlier copies.
  if (const char* folder = std::getenv("QUILLO_RENDER_DIR"))
    for (const char* name : {"census.rtf", "census.htm"})
      std::filesystem::copy_file(dir / name, std::filesystem::path(folder) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  std::string html_error;
  const test::DocPages rtf = test::ReadRtf(ReadAll(dir / "census.rtf"));
  const test::DocPages html = test::ReadHtml(ReadAll(dir / "census.htm"), &html_error);
  EXPECT_TRUE(html_error.empty()) << html_error;
  const std::vector<std::string> heads = {"Mar", "Apr", "May", "Jun", "Jul", "Aug",  "Sep",
                                          "Oct", "Nov", "Dec", "Jan", "Feb", "Total"};
  // The same checks run for both formats, through a pointer to each one's page list.
  for (const auto& [name, pages] : {std::pair{"RTF", &rtf}, std::pair{"HTML", &html}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(pages->size(), 1u);
    const std::vector<test::DocLine>& page = pages->front();

    const test::DocLine* title = test::LineStarting(page, "CENSUS TITLE");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(test::CellReading(*title, "CENSUS TITLE")->AllBold());

    const test::DocLine* head = test::LineStarting(page, "Mar");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(test::Filled(*head), heads);
    int boxed_heads = 0;
    for (const test::DocCell& cell : head->cells) {
      // Cells holding only blanks are gaps between heads and are skipped.
      if (cell.Text().find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_EQ(cell.align, 'c') << cell.Text();
      EXPECT_TRUE(cell.AllBold()) << cell.Text();
      if (cell.borders.size() == 4) ++boxed_heads;
    }
    // There are 13 heads: twelve months and Total.
    EXPECT_EQ(boxed_heads, 13);

    EXPECT_EQ(test::FilledLine(page, "Ducks  ~  ANSERIFORMES Anatidae"),
              std::vector<std::string>{"Ducks  ~  ANSERIFORMES Anatidae"});
    const test::DocLine* gadwall = test::LineStarting(page, "Gadwall");
    ASSERT_NE(gadwall, nullptr);
    EXPECT_EQ(test::Filled(*gadwall),
              (std::vector<std::string>{"Gadwall", "2", "4", "6", "8", "10", "12", "14", "16", "18",
                                        "20", "22", "24", "156"}));
    const test::DocLine* mallard = test::LineStarting(page, "Mallard");
    ASSERT_NE(mallard, nullptr);
    int right_in_box = 0;
    for (const test::DocCell& cell : mallard->cells)
      if (!cell.runs.empty() && cell.align == 'r' && cell.borders.size() == 4) ++right_in_box;
    EXPECT_EQ(right_in_box, 13);
    // Each count stands where the page has it, under the same column's
    // count of the line below.
    std::vector<double> mallard_at, gadwall_at;
    for (const test::DocCell& cell : mallard->cells)
      if (!cell.runs.empty()) mallard_at.push_back(cell.at);
    for (const test::DocCell& cell : gadwall->cells)
      if (!cell.runs.empty()) gadwall_at.push_back(cell.at);
    ASSERT_EQ(mallard_at.size(), gadwall_at.size());
    // The loop starts at 1 so each count can be compared with the one before it. The 0.3 gap keeps
    // neighbouring columns apart, and 0.002 allows for rounding between the two rows.
    for (size_t i = 1; i < mallard_at.size(); ++i) {
      EXPECT_NEAR(mallard_at[i], gadwall_at[i], 0.002) << i;
      EXPECT_GT(mallard_at[i], mallard_at[i - 1] + 0.3) << i;
    }

    // The Totals row is its label plus 13 counts, 14 cells in all. Species Totals has 13 filled
    // cells.
    EXPECT_EQ(test::FilledLine(page, "Totals").size(), 14u);
    EXPECT_EQ(test::FilledLine(page, "Species Totals").size(), 13u);
    EXPECT_NE(test::LineStarting(page, "2 Total Species"), nullptr);
    // The footer line starts with the run's work date and data set name, and its last filled cell
    // is the page number.
    const test::DocLine* footer =
        test::LineStarting(page, "Printed January 2, 2026 ~ BIRDS data set");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(test::Filled(*footer).back(), "Page 1");
  }
}

// The preview opens on the first page from its top: the whole page, its
// head and first line included, is in view, as the window's size allows.
// Pg Wide fits the page's width; Z In and Z Out (and + and -) grow and
// shrink it by a tenth, and a turned page keeps the zoom.
TEST_F(ReportWindows, PreviewOpensOnTheWholeFirstPageAndZooms) {
  test::TempDir dir;
  ASSERT_TRUE(WriteThreePages(dir / "RPTFILE.TMP"));

  TReportForm preview(ui, dir / "RPTFILE.TMP");
  ASSERT_TRUE(preview.Opened());
  bool checked = false;
  test::WhenModalShows([&](QWidget*) {
    PageView* view = preview.PreviewBox;
    // These are lambdas so that each check reads the current geometry after zooming or scrolling.
    auto paper = [view] { return view->PaperRect(); };
    auto in_view = [view] { return QRectF(view->viewport()->rect()); };
    // The window settles (maximized, the page laid out) before it is read.
    QTest::qWait(100);
    EXPECT_EQ(preview.PageLabel->text(), "1/3");
    EXPECT_TRUE(in_view().contains(paper()))
        << "in view " << in_view().top() << ".." << in_view().bottom() << ", first page "
        << paper().top() << ".." << paper().bottom();
    // Over 80% of the view's height shows the page is fitted to the window, not drawn small.
    EXPECT_GT(paper().height(), in_view().height() * 0.8);
    EXPECT_EQ(view->Page().TextLines().front().rfind("PREVIEW TEST", 0), 0u);
    Render(preview, "preview_first_page");

    QTest::mouseClick(preview.PageWideBtn, Qt::LeftButton);
    // Pg Wide must bring the page's width to within a tenth of the view's width.
    EXPECT_NEAR(in_view().width(), paper().width(), paper().width() * 0.1);
    EXPECT_GE(paper().top(), in_view().top()) << "the page's head is in view";
    EXPECT_LE(paper().top(), in_view().top() + 20);
    // After Pg Wide the page is taller than the view. Running events lets a scroll bar appear and
    // narrow the viewport, so the width is checked again afterwards.
    QApplication::processEvents();
    EXPECT_NEAR(in_view().width(), paper().width(), paper().width() * 0.1)
        << "still as wide once its scroll bar came";
    EXPECT_GE(paper().top(), in_view().top());
    Render(preview, "preview_page_wide");

    const double wide = paper().width();
    QTest::mouseClick(preview.ZoomInBtn, Qt::LeftButton);
    // Z In grows the page by a tenth, to wide × 1.1. Plus then gives 1.1 × 1.1 = 1.21, each within
    // 2 pixels.
    EXPECT_NEAR(paper().width(), wide * 1.1, 2);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(paper().width(), wide * 1.21, 2);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0) << "wider than the view: scrolled";
    QApplication::processEvents();
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    Render(preview, "preview_zoomed_in");
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageLabel->text(), "2/3");
    EXPECT_NEAR(paper().width(), wide * 1.21, 2);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "a turned page shows from its top";
    // Z Out and Minus each take back one step, bringing 1.21 × wide back to wide within 2 pixels.
    QTest::mouseClick(preview.ZoomOutBtn, Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_NEAR(paper().width(), wide, 2);
    // This flag is set last, so the check after exec shows the whole callback ran to its end.
    checked = true;
    QTest::mouseClick(preview.QuitBtn, Qt::LeftButton);
  });
  preview.exec();
  EXPECT_TRUE(checked);
}

TEST_F(ReportWindows, PreviewOfAnUnfinishedPageFileSaysSo) {
  test::TempDir dir;
  // The file holds only a leading tag, with no pages after it, so opening it must fail.
  std::ofstream(dir / "RPTFILE.TMP", std::ios::binary) << "QLOPAGES";
  TReportForm preview(ui, dir / "RPTFILE.TMP");
  EXPECT_FALSE(preview.Opened());
  // The failure message must name the file that could not be read.
  EXPECT_NE(ui.LastText().find("RPTFILE.TMP"), std::string::npos);
}

TEST_F(ReportWindows, StoredReportWindowSelectsAndDeletesThroughTheFile) {
  test::TempDir dir;
  // The reports are stored in this order. The window is expected to list them by name, with "All
  // of 2004" first.
  for (const char* name : {"Texas spring", "All of 2004", "Cape May fall"}) {
    StoredReportType r;
    r.name = name;
    ASSERT_TRUE(StoreReport(dir.path(), r, ui));
  }
  StoredReportType chosen;
  bool kept = false, deleted = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TStoredReportForm*>(modal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Stored Report Selection");
    ASSERT_EQ(form->StoredReportListBox->count(), 3);
    EXPECT_EQ(form->StoredReportListBox->item(0)->text(), "All of 2004");
    Render(*form, "stored_report_selection");
    form->StoredReportListBox->setCurrentRow(1);  // "Cape May fall"
    ui.answers = {false, true};                   // asked each time: No keeps it, Yes deletes it
    QTest::mouseClick(form->DeleteBtn, Qt::LeftButton);
    kept = form->StoredReportListBox->count() == 3;
    QTest::mouseClick(form->DeleteBtn, Qt::LeftButton);
    deleted = form->StoredReportListBox->count() == 2;
    form->StoredReportListBox->setCurrentRow(1);  // now "Texas spring"
    // Select closes the window and makes LoadStoredReport return the chosen set-up.
    QTest::mouseClick(form->SelectBtn, Qt::LeftButton);
  });
  StoredReportWindowPicker picker(nullptr);
  ASSERT_TRUE(LoadStoredReport(dir.path(), picker, ui, chosen));
  EXPECT_TRUE(kept);
  EXPECT_TRUE(deleted);
  // Both Delete clicks asked the same question, including the one that was declined.
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>(2,
                                                          "OK to DELETE the stored report "
                                                          "\"Cape May fall\"?"));
  EXPECT_EQ(chosen.name, "Texas spring");
  StoredReportFile file;
  std::string error;
  // The stored file is read again from disk. This proves the deletion was written through, not
  // only removed from the list.
  ASSERT_EQ(ReadStoredReports(dir.path(), file, &error), StoredReportsRead::kRead);
  EXPECT_EQ(file.SortedNames(), (std::vector<std::string>{"All of 2004", "Texas spring"}));
}

// A name with letters beyond ASCII (stored in Windows-1252) is shown as
// typed, and Select and Delete find its set-up.
TEST_F(ReportWindows, StoredReportWindowFindsNamesBeyondAscii) {
  test::TempDir dir;
  // The names are given as Windows-1252 bytes, the form the stored file holds.
  for (const char* name : {"Z\xFCrich spring", "Caf\xE9 walk"}) {
    StoredReportType r;
    r.name = name;
    ASSERT_TRUE(StoreReport(dir.path(), r, ui));
  }
  StoredReportType chosen;
  QString shown;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TStoredReportForm*>(modal);
    ASSERT_NE(form, nullptr);
    // Row 1 is read before any deletion. In name order "Café walk" comes first and "Zürich spring"
    // second.
    shown = form->StoredReportListBox->item(1)->text();
    form->StoredReportListBox->setCurrentRow(0);  // "Café walk"
    ui.answers = {true};
    QTest::mouseClick(form->DeleteBtn, Qt::LeftButton);
    form->StoredReportListBox->setCurrentRow(0);  // "Zürich spring"
    QTest::mouseClick(form->SelectBtn, Qt::LeftButton);
  });
  StoredReportWindowPicker picker(nullptr);
  EXPECT_TRUE(LoadStoredReport(dir.path(), picker, ui, chosen));
  EXPECT_EQ(shown, QString::fromUtf8("Z\u00fcrich spring"));
  // The chosen name comes back in the same Windows-1252 bytes it was stored with, while the list
  // showed it as Unicode.
  EXPECT_EQ(chosen.name, "Z\xFCrich spring");
  StoredReportFile file;
  std::string error;
  ASSERT_EQ(ReadStoredReports(dir.path(), file, &error), StoredReportsRead::kRead);
  EXPECT_EQ(file.SortedNames(), std::vector<std::string>{"Z\xFCrich spring"});
}

}  // namespace
}  // namespace quillo
