#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/files/sighting_file.h"
#include "engine/isam.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/document_viewer.h"
#include "mainwin/guide_help.h"
#include "platform/context_help.h"
#include "platform/typed_path.h"
#include "tests/support/escape_key.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/whole_text.h"
#include "tests/tools/lifton/old_set_fixture.h"
#include "tools/lifton/windows/comment_check_form.h"
#include "tools/lifton/windows/convert6_form.h"
#include "tools/lifton/windows/scripted_run.h"

namespace quillo::lifton {
namespace {
namespace fs = std::filesystem;

void Shot(QWidget* window, const char* name) {
  window->show();
  QTest::qWait(50);
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

class LiftonWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    ui.FormsReady = true;
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    test::WriteVersion5Set(old_dir, 30);
    fs::create_directories(set_dir);
    test::WriteBytes(set_dir / "MASTER.QLO", "m");
  }
  void TearDown() override { engine::IsamStop(); }

  test::TempDir dir;
  fs::path old_dir = dir / "OLD5";
  fs::path set_dir = dir / "ZEPHA";
  test::ScriptedUi ui;
};

TEST_F(LiftonWindowsTest, TheDistributionWindowCountsAndTiesItsTwoBoxes) {
  TCommentCheckForm form;
  QuantityCounts counts;
  counts.buckets = {120, 30, 4, 2, 1, 0};
  form.ShowCounts(counts);
  const std::string text = form.Memo->toPlainText().toStdString();
  EXPECT_NE(text.find("Quantity of 1  :  120"), std::string::npos);
  EXPECT_NE(text.find("Quantity of 1001 to 10,000  :  1"), std::string::npos);
  EXPECT_NE(text.find("Quantity of 10,000 to huge!!  :  0"), std::string::npos);
  EXPECT_FALSE(form.QuantityBox->isChecked());
  EXPECT_FALSE(form.RemoveBox->isEnabled());
  form.QuantityBox->click();
  EXPECT_TRUE(form.RemoveBox->isEnabled());
  form.RemoveBox->click();
  EXPECT_TRUE(form.Choice().options.remove);
  form.QuantityBox->click();
  EXPECT_FALSE(form.RemoveBox->isEnabled());
  EXPECT_FALSE(form.RemoveBox->isChecked());
  EXPECT_FALSE(form.Choice().options.convert);
  form.CancelBtn->click();
  EXPECT_TRUE(form.Choice().cancelled);
  form.QuantityBox->click();
  Shot(&form, "lifton_comment_check");
  form.close();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The comments worth a look are listed in the distribution window, once
// each, under what they are; past the bound the rest are counted.
TEST(CommentQuantityTextTest, ListsEachCommentOnceUnderItsKind) {
  QuantityCounts counts;
  counts.large.Add("1500 Main Street");
  counts.invalid.Add("0 seen");
  counts.invalid.Add("123456 on the bridge");
  std::string text = CommentQuantityText(counts);
  const size_t large_at = text.find("number above 1,000");
  const size_t invalid_at = text.find("cannot be a quantity");
  ASSERT_NE(large_at, std::string::npos);
  ASSERT_NE(invalid_at, std::string::npos);
  EXPECT_NE(text.find("(1):", large_at), std::string::npos);
  EXPECT_NE(text.find("(2):", invalid_at), std::string::npos);
  for (const char* comment : {"\"1500 Main Street\"", "\"0 seen\"", "\"123456 on the bridge\""})
    EXPECT_EQ(Occurrences(text, comment), 1u) << comment;
  EXPECT_LT(text.find("1500 Main Street"), invalid_at);
  EXPECT_GT(text.find("0 seen"), invalid_at);

  for (size_t i = 0; i < kListedCommentsMax + 7; ++i) counts.invalid.Add("0 again");
  text = CommentQuantityText(counts);
  EXPECT_NE(text.find("... and 9 more"), std::string::npos);
  EXPECT_EQ(CommentQuantityText({}).find("cannot be a quantity"), std::string::npos);
}

// The folder window takes folders only: a file typed there (a data set's
// own file, say) is not taken, and the window says why, naming the file and
// the folder that holds it; it stays up for another try.
TEST_F(LiftonWindowsTest, TheFolderWindowSaysWhyAFileTypedThereIsNotTaken) {
  WatchFileWindows();
  TConvert6Form window(ui, dir.path(), set_dir);
  const fs::path file = set_dir / "MASTER.QLO";
  QStringList said;
  int shown = 0;
  test::ModalAnswerer answerer([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      said << box->text();
      box->accept();
      return;
    }
    auto* field = modal->findChild<QLineEdit*>("fileNameEdit");
    auto* folder_window = qobject_cast<QDialog*>(modal);
    ASSERT_NE(folder_window, nullptr);
    if (!field || shown++ > 0) {
      folder_window->reject();
      return;
    }
    field->setFocus();
    field->setText(QString::fromStdString(file.string()));
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_FALSE(window.ChooseFolder().has_value());
  ASSERT_EQ(said.size(), 1);
  EXPECT_EQ(said[0].toStdString(),
            file.string() +
                "\nis a file, not a folder: this window takes a folder.\nThe folder that holds it "
                "is " +
                set_dir.string() + ".");
  EXPECT_EQ(shown, 2) << "the folder window closed with the file refused";
}

TEST_F(LiftonWindowsTest, StartConvertsTheChosenFolderAndEndsWithDone) {
  TConvert6Form window(ui, dir.path(), set_dir);
  Shot(&window, "lifton_convert6_start");
  EXPECT_FALSE(window.QuantityLabel->isVisible());
  std::vector<fs::path> folders = {dir / "NOWHERE", old_dir};
  window.ChooseFolder = [&]() -> std::optional<fs::path> {
    fs::path next = folders.front();
    folders.erase(folders.begin());
    return next;
  };
  window.AskQuantities = [](const QuantityCounts& counts) {
    EXPECT_EQ(counts.live, 30);
    // "1,250 over the lake" and "0 seen", five of each, for the window's lists.
    EXPECT_EQ(counts.large.count, 5);
    EXPECT_EQ(counts.invalid.count, 5);
    return QuantityChoice{{true, false}, false};
  };
  window.StartBtn->click();
  EXPECT_EQ(window.Result(), SessionResult::kDone);
  EXPECT_FALSE(window.StartBtn->isEnabled());
  EXPECT_EQ(window.QuitBtn->text(), "&Done");
  EXPECT_EQ(window.Label1->text(), "Conversion done.");
  EXPECT_EQ(window.RecordCountEdit->text(), "30");
  // Done with the meter full, not back at 0.
  EXPECT_TRUE(window.ProgressBar->isEnabled());
  EXPECT_EQ(window.ProgressBar->value(), window.ProgressBar->maximum());
  EXPECT_EQ(window.ProgressBar->text(), "100%");
  // The numbers that cannot be quantities were listed in the distribution
  // window: the conversion neither shows them again nor asks about them.
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{});
  for (const std::string& info : ui.Texts("info"))
    EXPECT_EQ(info.find("quantit"), std::string::npos) << info;
  EXPECT_TRUE(window.QuantityLabel->isVisible());
  EXPECT_FALSE(window.RemoveLabel->isVisible());
  const auto infos = ui.Texts("info");
  EXPECT_NE(std::find(infos.begin(), infos.end(),
                      "You have NOT selected a data set folder.\n\r"
                      "It does not contain a SIGHTING.DAT file"),
            infos.end());
  EXPECT_EQ(infos.back().rfind("Conversion done. The files it replaced are kept in ", 0), 0u);
  Shot(&window, "lifton_convert6_done");
  SightingFile file(ui, (set_dir / "SIGHTING").string());
  ASSERT_TRUE(file.OpenSF());
  EXPECT_EQ(file.CountSightingRecords(), 30);
  file.CloseSF();
  window.QuitBtn->click();
  EXPECT_FALSE(window.isVisible());
}

// The data set itself, and an old set that a restore into it left half
// done, are refused with the reason; Cancel then changes nothing.
TEST_F(LiftonWindowsTest, ChoosingTheDataSetItselfAHalfRestoredSetOrCancellingChangesNothing) {
  const fs::path half_restored = dir / "HALF5";
  test::WriteVersion5Set(half_restored);
  fs::create_directories(half_restored / "QLZ-RESTORE.TMP");
  test::WriteBytes(half_restored / "QLZ-RESTORE.TMP" / "RESTORE.RUN", "QUILLO RESTORE\n");
  const auto half_before = test::FolderSnapshot(half_restored);
  TConvert6Form window(ui, dir.path(), set_dir);
  std::vector<fs::path> folders = {set_dir, half_restored};
  window.ChooseFolder = [&]() -> std::optional<fs::path> {
    if (folders.empty()) return std::nullopt;
    fs::path next = folders.front();
    folders.erase(folders.begin());
    return next;
  };
  window.AskQuantities = [](const QuantityCounts&) { return QuantityChoice{{}, true}; };
  test::WriteBytes(set_dir / "SIGHTING.DAT", "");
  window.StartBtn->click();
  EXPECT_EQ(window.Result(), SessionResult::kCancelled);
  auto infos = ui.Texts("info");
  ASSERT_EQ(infos.size(), 7u);
  // The words of the message, without marks around them.
  EXPECT_EQ(infos[2], "You have selected a Version 6 data set folder!");
  // The old set beside it is named, not the data set being made.
  EXPECT_EQ(infos[3],
            "DOUBLE-click a Version 5 data set folder to convert, such as " + old_dir.string());
  EXPECT_EQ(infos[4], "A restore or a conversion into " + half_restored.string() +
                          " was cut short, so its files are not those of one data set.\n\rChoose "
                          "another folder, or copy the old data set again from where you keep it.");
  EXPECT_EQ(infos.back(), "Folder selection cancelled");
  // Nothing was written: Start is there for another try.
  EXPECT_TRUE(window.StartBtn->isEnabled());
  EXPECT_TRUE(window.QuitBtn->isEnabled());
  EXPECT_FALSE(fs::exists(set_dir / "LIFTON.RUN"));
  EXPECT_EQ(test::FolderSnapshot(half_restored), half_before);
}

// The hints before and during the folder choice give folders as this
// system writes them, under the home folder the dialog opens in.
TEST_F(LiftonWindowsTest, TheFolderHintsGiveFoldersOfThisSystem) {
  TConvert6Form window(ui, dir.path(), set_dir);
  std::vector<fs::path> folders = {dir / "NOWHERE"};
  window.ChooseFolder = [&]() -> std::optional<fs::path> {
    if (folders.empty()) return std::nullopt;
    fs::path next = folders.front();
    folders.erase(folders.begin());
    return next;
  };
  window.StartBtn->click();
  EXPECT_EQ(window.Result(), SessionResult::kCancelled);
  const char* home = std::getenv("HOME");
  const fs::path base = fs::path(home && *home ? home : "/home/you") / "QLO5";
  const auto infos = ui.Texts("info");
  EXPECT_NE(std::find(infos.begin(), infos.end(),
                      "The data set folder will be something like " + (base / "ZEPHA").string() +
                          ", where \"ZEPHA\" is what you named your data set in Version 4 or "
                          "5.\n\rYou may have to double-click the base Quillo folder, e.g., " +
                          base.string() + ", to expose the data set folder."),
            infos.end());
  // After the refusal, an old data set that is there: the one beside the
  // folder chosen.
  EXPECT_NE(
      std::find(infos.begin(), infos.end(),
                "DOUBLE-click a Version 5 data set folder to convert, such as " + old_dir.string()),
      infos.end());
  for (const std::string& info : infos) {
    EXPECT_EQ(info.find("C:"), std::string::npos) << info;
    EXPECT_EQ(info.find('\\'), std::string::npos) << info;
  }
}

// After a refused folder the converter names an old data set to choose only
// where there is one: inside the folder refused, beside it, or where an old
// installation is copied; never the data set being made, a set a restore
// left half done, or a folder that is not there.
TEST_F(LiftonWindowsTest, ARefusedFolderIsFollowedByAnOldSetThatIsThere) {
  test::TempDir home;
  const char* old_home = std::getenv("HOME");
  const std::string kept_home = old_home ? old_home : "";
  setenv("HOME", home.path().c_str(), 1);
  test::TempDir empty;
  const fs::path base = home / "QLO5";
  const fs::path copied = base / "BIRDS";
  test::WriteVersion5Set(dir / "PARENT" / "INSIDE");
  fs::create_directories(dir / "LONE" / "FOLDER");
  const fs::path half_restored = empty / "HALF5";
  test::WriteVersion5Set(half_restored);
  fs::create_directories(half_restored / "QLZ-RESTORE.TMP");
  test::WriteBytes(half_restored / "QLZ-RESTORE.TMP" / "RESTORE.RUN", "QUILLO RESTORE\n");
  const std::string hint = "DOUBLE-click a Version 5 data set folder to convert";
  struct Case {
    fs::path refused;
    fs::path named;  // empty: none
  };
  const std::vector<Case> cases = {
      {dir / "PARENT", dir / "PARENT" / "INSIDE"},  // the old set inside it
      {set_dir, old_dir},                           // beside the data set being made
      {empty / "NOWHERE", {}},                      // only a half-restored set there
      {empty / "HALF5", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused.string());
    const std::vector<std::string> said = FolderRefusal(c.refused, set_dir);
    ASSERT_EQ(said.size(), 2u);
    if (c.named.empty()) {
      EXPECT_EQ(said[1].find("such as"), std::string::npos) << said[1];
      EXPECT_NE(said[1].find("SIGHTING.DAT and MASTER.QLO"), std::string::npos) << said[1];
    } else {
      EXPECT_EQ(said[1].substr(said[1].find("such as ") + 8), c.named.string());
      EXPECT_TRUE(fs::is_directory(c.named));
    }
  }
  // Where an old installation is copied, when nothing nearer holds one.
  test::WriteVersion5Set(copied);
  const std::vector<std::string> said = FolderRefusal(empty / "NOWHERE", set_dir);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1], hint + ", such as " + copied.string());
  if (old_home)
    setenv("HOME", kept_home.c_str(), 1);
  else
    unsetenv("HOME");
}

// Cancel Conversion stops before anything is written, and Start is usable
// again: the conversion can be run from the same window, as decided then.
TEST_F(LiftonWindowsTest, CancellingTheDistributionWindowStopsBeforeAnythingIsWritten) {
  TConvert6Form window(ui, dir.path(), set_dir);
  window.show();
  window.ChooseFolder = [&]() -> std::optional<fs::path> { return old_dir; };
  bool cancel = true;
  window.AskQuantities = [&cancel](const QuantityCounts&) {
    return QuantityChoice{{true, false}, cancel};
  };
  window.StartBtn->click();
  EXPECT_EQ(window.Result(), SessionResult::kCancelled);
  EXPECT_EQ(ui.Texts("info").back(),
            "Canceling conversion while you figure out what to do with quantities in comments.");
  EXPECT_FALSE(fs::exists(set_dir / "SIGHTING.DAT"));
  EXPECT_TRUE(window.StartBtn->isEnabled());
  EXPECT_TRUE(window.QuitBtn->isEnabled());
  EXPECT_EQ(window.QuitBtn->text(), "&Quit");

  cancel = false;
  QTest::mouseClick(window.StartBtn, Qt::LeftButton);
  EXPECT_EQ(window.Result(), SessionResult::kDone);
  EXPECT_EQ(window.Label1->text(), "Conversion done.");
  EXPECT_FALSE(window.StartBtn->isEnabled());
  EXPECT_TRUE(window.QuantityLabel->isVisible());
  SightingFile file(ui, (set_dir / "SIGHTING").string());
  ASSERT_TRUE(file.OpenSF());
  EXPECT_EQ(file.CountSightingRecords(), 30);
  file.CloseSF();
}

// F1 in the converter's windows opens the guide's chapter on older data
// sets in a reader over the window, as the program installs it.
TEST_F(LiftonWindowsTest, F1OpensTheGuidesChapterOnOlderDataSets) {
  fs::copy_file(fs::path(QUILLO_SAMPLE_DIR) / "guide" / "QUILLO6.html", dir / "QUILLO6.html");
  InstallContextHelp(GuideOpenerFor(dir.path(), ui, [](const fs::path&) { return true; }));
  TConvert6Form window(ui, dir.path(), set_dir);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::keyClick(window.StartBtn, Qt::Key_F1);
  auto* reader = window.findChild<TDocumentViewer*>();
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->isVisible());
  EXPECT_EQ(reader->Browser->source().fragment(), "older");
  EXPECT_TRUE(reader->Browser->toPlainText().contains("Chapter 10: Bringing in older data sets"));
  reader->close();
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  // Without the guide F1 says which file is missing.
  const fs::path bare = dir / "BARE";
  fs::create_directories(bare);
  InstallContextHelp(GuideOpenerFor(bare, ui));
  QTest::keyClick(window.StartBtn, Qt::Key_F1);
  EXPECT_EQ(ui.LastText().rfind("The user guide " + (bare / "QUILLO6.html").string() +
                                    " is not in the program folder.",
                                0),
            0u)
      << ui.LastText();
  InstallContextHelp({});
}

// The instructions button opens the user guide's chapter on older data sets:
// in the desktop's browser, or in the program's own reader when the desktop
// has none. Without the guide it says which file is missing and why.
TEST_F(LiftonWindowsTest, TheInstructionsAreTheGuidesChapterOnOlderDataSets) {
  fs::copy_file(fs::path(QUILLO_SAMPLE_DIR) / "guide" / "QUILLO6.html", dir / "QUILLO6.html");
  TConvert6Form window(ui, dir.path(), set_dir);
  window.show();
  std::vector<QUrl> asked;
  window.OpenWithDesktop = [&asked](const QUrl& url) {
    asked.push_back(url);
    return false;  // a plain X session: no browser
  };
  ui.answers = {true};
  QTest::mouseClick(window.InstructionBtn, Qt::LeftButton);
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Do you want to open the conversion instructions, Chapter 10 "
                                     "of the User's Guide?"});
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "We recommend that you print the conversion instructions, Chapter 10 of the "
                "User's Guide, for reference (Print in the guide's window).\n\rPlease study it "
                "carefully before proceeding with the conversion."});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toLocalFile().toStdString(), (dir / "QUILLO6.html").string());
  EXPECT_EQ(asked[0].fragment(), "older");
  auto* reader = window.findChild<TDocumentViewer*>();
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->isVisible());
  EXPECT_EQ(reader->Browser->source().fragment(), "older");
  const QString text = reader->Browser->toPlainText();
  EXPECT_TRUE(text.contains("Chapter 10: Bringing in older data sets"));
  for (const char* step : {"Convert Comment Numbers to Quantities", "Comment Quantity Information",
                           "LIFTON.OLD", "Double-click a Data Set Folder to Convert"})
    EXPECT_TRUE(text.contains(step)) << step;
  // The chapter says what the button does before it opens: the question and
  // the note, as the converter words them.
  for (const std::string& said : {ui.Texts("confirm")[0], ui.Texts("info")[0]})
    EXPECT_TRUE(
        text.simplified().contains(QString::fromStdString(said).replace("\n\r", " ").simplified()))
        << said;
  Shot(reader, "lifton_guide_reader");
  reader->close();

  // A program folder without the guide.
  const fs::path bare = dir / "BARE";
  fs::create_directories(bare);
  TConvert6Form without(ui, bare, set_dir);
  asked.clear();
  without.OpenWithDesktop = [&asked](const QUrl& url) {
    asked.push_back(url);
    return true;
  };
  ui.shown.clear();
  ui.answers = {true};
  QTest::mouseClick(without.InstructionBtn, Qt::LeftButton);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(without.findChild<TDocumentViewer*>(), nullptr);
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_EQ(ui.Texts("info")[0].rfind(
                "The conversion instructions are Chapter 10 of the user guide " +
                    (bare / "QUILLO6.html").string() + ", which is not in the program folder.",
                0),
            0u)
      << ui.Texts("info")[0];
  EXPECT_TRUE(without.AdobeBtn->isHidden());  // no PDF reader to fetch
}

// The top line of the reader's page and where a block of it starts.
int PageTop(TDocumentViewer& reader) {
  return reader.Browser->verticalScrollBar()->value();
}
// Where the heading `text` starts on the page (the contents name it too).
int HeadingTop(TDocumentViewer& reader, const QString& text) {
  QTextDocument* document = reader.Browser->document();
  for (QTextCursor found = document->find(text); !found.isNull();
       found = document->find(text, found)) {
    if (found.block().blockFormat().headingLevel() > 0)
      return static_cast<int>(document->documentLayout()->blockBoundingRect(found.block()).top());
  }
  ADD_FAILURE() << "no heading " << text.toStdString();
  return -1;
}

// The pictures of the guide are fitted to the page only once the reader is
// shown and sized, which moves every chapter after them: the instructions
// still open at the top of their chapter, the first time as every time,
// and after the window is sized again; once the user has moved the page,
// it stays where the user took it.
TEST_F(LiftonWindowsTest, TheInstructionsOpenAtTheirChapterEveryTime) {
  fs::copy(fs::path(QUILLO_SAMPLE_DIR) / "guide", dir.path(), fs::copy_options::recursive);
  TConvert6Form window(ui, dir.path(), set_dir);
  window.show();
  window.OpenWithDesktop = [](const QUrl&) { return false; };
  const QString chapter = "Chapter 10: Bringing in older data sets";
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  auto at_chapter = [&](TDocumentViewer& reader) {
    const int top = PageTop(reader);
    const int heading = HeadingTop(reader, chapter);
    return heading >= top - 1 && heading < top + reader.Browser->viewport()->height() / 4;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ui.answers = {true};
    QTest::mouseClick(window.InstructionBtn, Qt::LeftButton);
    auto* reader = window.findChild<TDocumentViewer*>();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reader));
    settle();
    EXPECT_TRUE(at_chapter(*reader))
        << "page top " << PageTop(*reader) << ", chapter at " << HeadingTop(*reader, chapter);
    // Sized again, as a window manager may do once the window is up.
    reader->resize(reader->width() * 2 / 3 + round * 40, reader->height() * 3 / 4);
    settle();
    EXPECT_TRUE(at_chapter(*reader))
        << "page top " << PageTop(*reader) << ", chapter at " << HeadingTop(*reader, chapter);
    reader->close();
  }
  auto* reader = window.findChild<TDocumentViewer*>();
  ui.answers = {true};
  QTest::mouseClick(window.InstructionBtn, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(reader));
  settle();
  QTest::keyClick(reader->Browser, Qt::Key_PageDown);
  QTest::keyClick(reader->Browser, Qt::Key_PageDown);
  const int moved_to = PageTop(*reader);
  EXPECT_GT(moved_to, HeadingTop(*reader, chapter) + 100);
  reader->resize(reader->width() + 60, reader->height());
  settle();
  EXPECT_FALSE(at_chapter(*reader)) << "the page went back to the chapter";
  reader->close();
}

// The questions before anything is written say which records they are about
// and, before the sightings are replaced, which data set and where its
// replaced files are kept.
TEST_F(LiftonWindowsTest, TheQuestionsSayWhatTheyAreAbout) {
  test::WriteBytes(set_dir / "SIGHTING.DAT", std::string(222, '\0'));
  TConvert6Form window(ui, dir.path(), set_dir);
  window.ChooseFolder = [&]() -> std::optional<fs::path> { return old_dir; };
  window.AskQuantities = [](const QuantityCounts&) { return QuantityChoice{{true, false}, false}; };
  ui.answers = {false};  // not overwritten
  QTest::mouseClick(window.StartBtn, Qt::LeftButton);
  EXPECT_EQ(window.Result(), SessionResult::kCancelled);
  EXPECT_EQ(
      ui.Texts("confirm"),
      (std::vector<std::string>{
          "Your selected Version 6 folder might have data.\n\r" + set_dir.string() +
          " is the data set Quillo had open, and it holds sightings.\n\rIts sightings, "
          "master checklist, places, checklists, trips and stored listings and reports are "
          "replaced by those of " +
          old_dir.string() + ".\n\rThe files replaced are kept in " +
          (set_dir / "LIFTON.OLD").string() + ".\n\rAre you sure you want to overwrite it?"}));
  // Asked between the converter's windows, each is about the chapter on
  // converting: F1 in it opens that chapter.
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.work, "older") << shown.text;
  EXPECT_FALSE(fs::exists(set_dir / "LIFTON.OLD"));
  EXPECT_EQ(fs::file_size(set_dir / "SIGHTING.DAT"), 222u);
}

// The converter asks its short question about the guide first; the long one
// before the sightings are replaced comes later in the same window and still
// shows every line above its buttons, with the larger fonts or without.
TEST_F(LiftonWindowsTest, TheOverwriteQuestionShowsItsWholeTextAfterAShortOne) {
  test::WriteBytes(set_dir / "SIGHTING.DAT", std::string(222, '\0'));
  test::DialogsKeptFixed kept_fixed;  // as the converter keeps its dialogs
  for (const bool large_fonts : {false, true}) {
    SCOPED_TRACE(large_fonts ? "larger fonts" : "usual fonts");
    QtUiServices windows;
    windows.FormsReady = true;
    windows.LargeFonts = large_fonts;
    TConvert6Form window(windows, dir.path(), set_dir);
    window.ChooseFolder = [&]() -> std::optional<fs::path> { return old_dir; };
    window.AskQuantities = [](const QuantityCounts&) {
      return QuantityChoice{{false, false}, false};
    };
    window.show();
    std::vector<std::string> questions;
    std::vector<::testing::AssertionResult> whole;
    test::ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* question = qobject_cast<TConfirmMess*>(modal)) {
        questions.push_back(question->MessageLabel->text().toStdString());
        whole.push_back(test::ShowsWholeText(question, question->MessageLabel));
        question->NoButton->click();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
      }
    });
    QTest::mouseClick(window.InstructionBtn, Qt::LeftButton);
    QTest::mouseClick(window.StartBtn, Qt::LeftButton);
    EXPECT_EQ(window.Result(), SessionResult::kCancelled);
    ASSERT_GE(questions.size(), 2u);
    EXPECT_EQ(questions.front(),
              "Do you want to open the conversion instructions, Chapter 10 of the User's Guide?");
    EXPECT_EQ(questions.back().rfind("Your selected Version 6 folder might have data.", 0), 0u);
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(whole[i]) << questions[i];
  }
  EXPECT_FALSE(fs::exists(set_dir / "LIFTON.OLD"));
}

// The script that lets a test operate the window of a lifton started by
// quillo: its instructions, its answers and its log.
TEST(LiftonScriptTest, ReadsItsInstructionsAndAnswersTheQuestionsInTurn) {
  test::TempDir dir;
  const fs::path file = dir / "run.script";
  const fs::path log = dir / "run.log";
  std::ofstream(file) << "folder /old/ZEPHA\nquantities\r\nremove\n\nanswer yes Overwrite\n"
                      << "answer no\nanswer yes\nlog " << log.string() << "\n";
  LiftonScript script;
  std::string error;
  ASSERT_TRUE(ReadLiftonScript(file, script, error)) << error;
  EXPECT_EQ(script.folder, fs::path("/old/ZEPHA"));
  EXPECT_TRUE(script.quantities);
  EXPECT_TRUE(script.remove);
  EXPECT_EQ(script.log, log);

  ScriptedLiftonUi ui(script);
  ui.FormsReady = true;
  EXPECT_FALSE(ui.Confirm("Review all?"));
  EXPECT_TRUE(ui.Confirm("Overwrite it?"));  // by its text, whatever the turn
  EXPECT_TRUE(ui.Confirm("Next?"));
  EXPECT_FALSE(ui.Confirm("Left over?"));
  EXPECT_TRUE(ui.Confirm("Overwrite again?"));
  ui.ShowInfo("Done.\n\rKept in LIFTON.OLD");
  EXPECT_EQ(test::ReadBytes(log),
            "confirm-no Review all?\nconfirm-yes Overwrite it?\nconfirm-yes Next?\n"
            "confirm-no Left over?\nconfirm-yes Overwrite again?\n"
            "info Done.  Kept in LIFTON.OLD\n");
}

TEST(LiftonScriptTest, ALineItDoesNotKnowIsRefusedByNumber) {
  test::TempDir dir;
  const fs::path file = dir / "run.script";
  LiftonScript script;
  std::string error;
  for (const char* wrong : {"folder", "answer maybe", "answer yesno", "click Start"}) {
    std::ofstream(file) << "quantities\n" << wrong << "\n";
    EXPECT_FALSE(ReadLiftonScript(file, script, error)) << wrong;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
  EXPECT_FALSE(ReadLiftonScript(dir / "missing", script, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// Escape in the converter's windows does what their Quit and Cancel do: no
// conversion starts, the comment question answers as cancelled.
TEST_F(LiftonWindowsTest, EscapeClosesAsQuitOrCancelAndStartsNothing) {
  struct Row {
    const char* name;
    std::function<test::DialogUnderTest()> make;
    std::string cancel;
    bool same_result;  // false: the program never reads how the window closed
  };
  const std::vector<Row> rows = {
      {"TConvert6Form",
       [&] {
         test::DialogUnderTest made;
         made.owned = std::make_unique<TConvert6Form>(ui, dir.path(), set_dir);
         return made;
       },
       "QuitBtn", false},
      {"TCommentCheckForm",
       [] {
         test::DialogUnderTest made;
         made.owned = std::make_unique<TCommentCheckForm>();
         made.run = [](QDialog& dialog) {
           dialog.exec();
           return std::to_string(static_cast<TCommentCheckForm&>(dialog).Choice().cancelled);
         };
         return made;
       },
       "CancelBtn", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const test::DialogClosing escape = test::CloseDialog(row.make(), ui, row.cancel, true);
    const test::DialogClosing cancel = test::CloseDialog(row.make(), ui, row.cancel, false);
    ASSERT_TRUE(escape.shown);
    EXPECT_TRUE(escape.active);
    EXPECT_TRUE(escape.closed);
    EXPECT_TRUE(cancel.closed);
    EXPECT_EQ(escape.default_presses, 0);
    if (row.same_result) {
      EXPECT_EQ(escape.result, cancel.result);
    }
    EXPECT_EQ(escape.said, cancel.said);
    EXPECT_EQ(escape.answer, cancel.answer);
    EXPECT_EQ(escape.others, std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(set_dir / "LIFTON.OLD"));
}

}  // namespace
}  // namespace quillo::lifton
