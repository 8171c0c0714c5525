// Names pasted from a page or a mail into the fields of a name, as a user
// pastes them (Ctrl+V, then OK): the blanks, line breaks and quotes of any
// kind around a name are not part of it, in Store, Find, Band and the
// guide's search alike. And a new data set's name: its field takes a
// character exactly when OK takes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "checklists/bird_name.h"
#include "checklists/windows/bird_name_form.h"
#include "core/io/data_set_folders.h"
#include "core/io/safe_replace.h"
#include "core/rules/taxon_lists.h"
#include "core/text/cp1252.h"
#include "entry/name_entry.h"
#include "entry/windows/name_form.h"
#include "mainwin/bird_list_view.h"
#include "mainwin/bird_search.h"
#include "mainwin/data_sets.h"
#include "mainwin/document_viewer.h"
#include "platform/text_gate.h"
#include "reports/listing_criteria.h"
#include "reports/stored_listings.h"
#include "reports/windows/stored_listing_forms.h"
#include "tests/support/guide_section.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Pastes `text` into the field named `field` of the modal window that comes
// up next, and presses OK there; `taken` gets what the field held. A window
// that refuses it and stays open is cancelled, so that the test goes on.
void PasteAndOK(const char* field, const QString& text, QString* taken = nullptr,
                QString* notice = nullptr) {
  test::WhenModalShows([field, text, taken, notice](QWidget* window) {
    auto* edit = window->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    edit->clear();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    if (taken) *taken = edit->text();
    if (notice) *notice = TextGateNotice(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    if (window->isVisible()) {
      ADD_FAILURE() << "OK did not take " << text.toStdString();
      QTest::keyClick(edit, Qt::Key_Escape);
    }
  });
}

// Blanks and quotes around a name, as pages and mails put them there.
const char* const kCorysShearwater[] = {
    "Cory's Shearwater",
    "  Cory's Shearwater  ",
    "Cory's Shearwater\n",
    "Cory's Shearwater\r\n",
    "\u00a0Cory's\u00a0Shearwater\u00a0",
    "\"Cory's Shearwater\"",
    "\u201cCory\u2019s Shearwater\u201d",
    "\u2018Cory\u2019s Shearwater\u2019",
    "'Cory's Shearwater'",
    "\u00abCory's Shearwater\u00bb",
    "\u00ab\u00a0Cory's Shearwater\u00a0\u00bb",
    " \u201e'Cory's Shearwater'\u201c\t",
};

// The Load list: the names it would show, and no choice.
class NamesSeen : public StoredListingView {
 public:
  std::vector<std::string> names;
  bool ChooseListing(StoredListings& listings, std::string&) override {
    names = listings.Names();
    return false;
  }
};

// The same for a name that holds no apostrophe of its own.
const char* const kWinterOsaka[] = {
    "Winter Osaka",
    "  Winter Osaka  ",
    "Winter Osaka\r\n",
    "\u00a0Winter\u00a0Osaka\u00a0",
    "\"Winter Osaka\"",
    "\u201cWinter Osaka\u201d",
    "\u2018Winter Osaka\u2019",
    "'Winter Osaka'",
    "\u00ab Winter Osaka \u00bb",
};

class StoreName : public ::testing::Test {
 protected:
  std::vector<std::string> StoredNames() {
    NamesSeen seen;
    StoredListings stored(state, ui, seen);
    StoredListingSetup setup;
    stored.SelectStoredListing(StoredListings::kLoad, setup);
    return seen.names;
  }

  QApplication& app_ = test::EnsureQtApp();
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

// Store, in the listing criteria: every paste of the name stores it under
// the one name, which a later store of it replaces.
TEST_F(StoreName, AStoredListingIsStoredUnderTheNameWithoutWhatSurroundsIt) {
  state.DataDir = dir.path();
  NamesSeen view;
  ListCriteriaHooks hooks;
  hooks.GetListingName = [this] { return GetReportName(1, nullptr, ui); };
  hooks.StoreListing = [this, &view](const StoredListingSetup& setup, bool& replaced) {
    StoredListings stored(state, ui, view);
    StoredListingSetup record = setup;
    const bool ok = stored.SelectStoredListing(StoredListings::kStore, record);
    replaced = stored.Replaced();
    return ok;
  };
  ListCriteria criteria(state, ui, hooks);
  for (const char* pasted : kWinterOsaka) {
    SCOPED_TRACE(pasted);
    ui.answers = {true};  // to replace the one stored before
    PasteAndOK("NameEdit", QString::fromUtf8(pasted));
    criteria.StoreBtnClick();
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Winter Osaka"});
  }
  // Blanks typed at the ends go too.
  ui.answers = {true};
  test::WhenModalShows([](QWidget* window) {
    auto* edit = window->findChild<QLineEdit*>("NameEdit");
    QTest::keyClicks(edit, "  Winter Osaka  ");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  criteria.StoreBtnClick();
  EXPECT_EQ(ui.LastText(), "Stored listing replaced");
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"Winter Osaka"});
}

struct Row {
  const char* english;
  int16_t number;  // 0: a family row
};

class SearchName : public ::testing::Test {
 protected:
  void SetUp() override {
    const Row rows[] = {
        {"Shearwaters and Petrels", 0},
        {"Scopoli's Shearwater", 10},
        {"Cory's Shearwater", 20},
        {"Great Shearwater", 30},
    };
    int16_t line = 1;
    for (const Row& row : rows) {
      MasterRecType record;
      record.english_name = row.english;
      record.genus = row.number ? "Calonectris" : "Procellariiformes";
      record.epithet = row.number ? "borealis" : "Procellariidae";
      record.species_number = row.number;
      record.aba_species = 1;
      state.WorldList.Append(record, line);
      state.NAList.Append(record, line++);
    }
    SetWorldMode(state);
    view.MasterLoaded();
    view.FillMasterGrid();
    state.BandCodeList = {{"cosh", "cory's shearwater"}, {"scsh", "scopoli's shearwater"}};
  }
  std::string TopName() const { return view.Top() ? view.Top()->record.english_name : ""; }

  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  SpeciesListView view{state, 4};
  QtNameEntry names{ui};
  class NoPicker : public SpeciesPicker {
    int PickSpecies(const std::vector<std::string>&, const std::string&) override {
      return kCancelled;
    }
  } picker;
  SpeciesSearch search{state, ui, view, names, picker};
};

// Find and Band look for the name pasted, whatever surrounds it.
TEST_F(SearchName, FindAndBandTakeTheNameWithoutWhatSurroundsIt) {
  for (const char* pasted : kCorysShearwater) {
    SCOPED_TRACE(pasted);
    view.ShowAtTop(state.ListHead);
    PasteAndOK("PlaceEdit", QString::fromUtf8(pasted));
    search.Find();
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    EXPECT_EQ(TopName(), "Cory's Shearwater");
    ui.shown.clear();
  }
  const char* const codes[] = {"COSH",
                               " COSH ",
                               "COSH\n",
                               "\"COSH\"",
                               "'COSH'",
                               "\u2018COSH\u2019",
                               "\u00abCOSH\u00bb",
                               "\u201cCOSH\u201d",
                               "\u00a0cosh\u00a0",
                               "\uff23\uff2f\uff33\uff28",
                               "\uff43\uff4f\uff53\uff48"};
  for (const char* pasted : codes) {
    SCOPED_TRACE(pasted);
    view.ShowAtTop(state.ListHead);
    QString taken;
    PasteAndOK("PlaceEdit", QString::fromUtf8(pasted), &taken);
    search.Band();
    EXPECT_EQ(taken.toUpper(), "COSH");
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    EXPECT_EQ(TopName(), "Cory's Shearwater");
    ui.shown.clear();
  }
  // A code the files lack is named as it was given.
  PasteAndOK("PlaceEdit", QString::fromUtf8("\u2018CORS\u2019"));
  search.Band();
  EXPECT_EQ(ui.LastText().rfind("No such band code - CORS - in file", 0), 0u) << ui.LastText();
}

// The guide's search: the phrase is found whatever surrounds it, and a
// blank of it matches the page's blank, fixed or not.
TEST(GuideSearch, APhraseIsFoundWithoutWhatSurroundsIt) {
  test::EnsureQtApp();
  test::TempDir dir;
  const fs::path page = dir / "guide.html";
  std::ofstream(page, std::ios::binary)
      << "<html><body><h1>Stored listings</h1><p>A listing's criteria are kept under a "
         "name.</p><p>Pick it from the Load list by its&nbsp;name, as in Cory's&nbsp;Shearwater "
         "seen at sea.</p></body></html>";
  TDocumentViewer reader;
  reader.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
  ASSERT_TRUE(reader.ShowDocument(page));
  const char* const phrases[] = {
      "stored listings",
      "  stored listings  ",
      "stored listings\n",
      "stored\u00a0listings",
      "\"Stored listings\"",
      "\u201cstored listings\u201d",
      "\u2018stored listings\u2019",
      "'stored listings'",
      "\u00abstored listings\u00bb",
      "stored   listings",
  };
  for (const char* phrase : phrases) {
    SCOPED_TRACE(phrase);
    reader.ShowFindBar();
    reader.FindEdit->clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(phrase));
    QTest::keyClick(reader.FindEdit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(reader.FindNext());
    EXPECT_NE(reader.FindStatus->text(), "Not found");
    EXPECT_EQ(reader.Browser->textCursor().selectedText().toLower(), "stored listings");
  }
  // Typed, with the page's fixed blanks: as the page shows them.
  for (const char* phrase : {"by its name", "cory's shearwater ", " Cory's Shearwater seen"}) {
    SCOPED_TRACE(phrase);
    reader.ShowFindBar();
    reader.FindEdit->clear();
    QTest::keyClicks(reader.FindEdit, QString::fromUtf8(phrase));
    EXPECT_TRUE(reader.FindNext());
    EXPECT_NE(reader.FindStatus->text(), "Not found");
  }
  reader.FindEdit->clear();
  QTest::keyClicks(reader.FindEdit, "stored petrels");
  EXPECT_EQ(reader.FindStatus->text(), "Not found");
}

// Apostrophes and quotes are matched whatever their form: a typographic one
// pasted finds the page's plain one, and a plain one typed the page's
// typographic one.
TEST(GuideSearch, TypographicQuotesAndApostrophesMatchPlainOnes) {
  test::EnsureQtApp();
  test::TempDir dir;
  const fs::path page = dir / "guide.html";
  std::ofstream(page, std::ios::binary)
      << "<html><body><p>Cory's Shearwater breeds on islands.</p>"
         "<p>R\u00fcppell\u2019s Warbler sings in spring.</p>"
         "<p>The \u201cMexican\u201d Duck and the \"Hawaiian\" Goose.</p></body></html>";
  TDocumentViewer reader;
  reader.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
  ASSERT_TRUE(reader.ShowDocument(page));
  struct Case {
    const char* pasted;
    const char* found;  // empty: not found
  } cases[] = {
      {"Cory\u2019s Shearwater", "Cory's Shearwater"},
      {"Cory\u2018s Shearwater", "Cory's Shearwater"},
      {"Cory\u02bcs", "Cory's"},
      {"\u201cCory\u2019s Shearwater\u201d", "Cory's Shearwater"},
      {"R\u00fcppell's Warbler", "R\u00fcppell\u2019s Warbler"},
      {"R\u00fcppell\u2019s", "R\u00fcppell\u2019s"},
      {"the \"Mexican\" duck", "The \u201cMexican\u201d Duck"},
      {"\u201eHawaiian\u201c Goose", "\"Hawaiian\" Goose"},
      // Only a quote for a quote: a letter or a blank still counts.
      {"Corys Shearwater", ""},
      {"Cory s Shearwater", ""},
      {"Cory\"s Shearwater", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    reader.ShowFindBar();
    reader.FindEdit->clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(reader.FindEdit, Qt::Key_V, Qt::ControlModifier);
    const bool found = reader.FindNext();
    EXPECT_EQ(found, *c.found != '\0');
    if (*c.found) {
      EXPECT_EQ(reader.Browser->textCursor().selectedText(), QString::fromUtf8(c.found));
    } else {
      EXPECT_EQ(reader.FindStatus->text(), "Not found");
    }
  }
}

// Names pasted into the fields of a name take a hyphen that only keeps its
// line and full-width letters as their plain characters, as the number
// fields take full-width digits: the field shows the plain name, says
// nothing, and what is stored or looked for is that name.
TEST(PastedNameForms, TheSameCharacterInAnotherFormIsTakenAsThePlainOne) {
  test::EnsureQtApp();
  test::ScriptedUi ui;
  TBNameForm bird(ui);
  bird.Prepare(kNewSpeciesName, "", "", "");
  bird.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bird));
  TNameForm band(ui, kBandCodeEntry, "");
  band.show();
  TNameForm data_set(ui, kDataSetNameEntry, "");
  data_set.show();
  TNameForm find(ui, kFindBirdEntry, "");
  find.show();
  struct Case {
    const char* where;
    QLineEdit* field;
    const char* pasted;
    const char* shown;
  } cases[] = {
      {"English name", bird.EnglishEdit, "Ruby\u2011throated Hummingbird",
       "Ruby-throated Hummingbird"},
      {"English name", bird.EnglishEdit, "Ruby\u2010throated Hummingbird",
       "Ruby-throated Hummingbird"},
      {"English name", bird.EnglishEdit, "\uff32uby\u2011throated", "Ruby-throated"},
      {"genus", bird.GenusEdit, "\uff21rchilochus", "Archilochus"},
      {"band code", band.PlaceEdit, "\uff23\uff2f\uff33\uff28", "COSH"},
      {"band code", band.PlaceEdit, "\u2018\uff43\uff4f\uff53\uff48\u2019", "cosh"},
      {"new data set's name", data_set.PlaceEdit, "\uff2f\uff37\uff2c\uff33", "OWLS"},
      {"new data set's name", data_set.PlaceEdit, "OWL\uff13\uff0d\uff11", "OWL3-1"},
      {"Find", find.PlaceEdit, "Ruby\u2011throated", "Ruby-throated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + ": " + c.pasted);
    QApplication::setActiveWindow(c.field->window());
    c.field->setFocus();
    c.field->clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.field->text().toStdString(), c.shown);
    EXPECT_EQ(TextGateNotice(c.field).toStdString(), "");
  }
}

// A new data set's name: the field takes a character exactly when OK takes
// it, so no name the field shows is refused at OK.
TEST(NewDataSetName, TheFieldAndOKTakeTheSameCharacters) {
  test::EnsureQtApp();
  test::ScriptedUi ui;
  TNameForm form(ui, kDataSetNameEntry, "");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.PlaceEdit->setFocus();
  std::string taken_by_field, taken_by_ok;
  for (int byte = 0x20; byte < 0x100; ++byte) {
    const QString character = FromCp1252(std::string(1, static_cast<char>(byte)));
    if (character[0].category() == QChar::Other_Control) continue;
    form.PlaceEdit->clear();
    QGuiApplication::clipboard()->setText(character);
    QTest::keyClick(form.PlaceEdit, Qt::Key_V, Qt::ControlModifier);
    if (form.PlaceEdit->text() == character) taken_by_field += static_cast<char>(byte);
    const std::string name = UpperCp1252(std::string(1, static_cast<char>(byte)));
    if (CheckNewDataSetName(name, {}).empty() &&
        CheckNameEntry(kDataSetNameEntry, FromCp1252(name)).passed)
      taken_by_ok += static_cast<char>(byte);
  }
  EXPECT_EQ(taken_by_field, taken_by_ok);
  EXPECT_EQ(taken_by_field,
            "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`abcdefghijklmnopqrstuvwxyz{}~");
}

// The names as a user pastes them into the field, then OK: what the field
// shows is the folder made, and what it left out its notice names.
TEST(NewDataSetName, APastedNameIsTheFolderMadeOrItsNoticeSaysWhy) {
  test::EnsureQtApp();
  test::TempDir home;
  test::ScriptedUi ui;
  AppState state;
  state.ProgDir = home.path();
  state.DataDir = home / "SAMPLE";
  fs::create_directories(state.DataDir);
  QtNameEntry names(ui);
  std::vector<std::string> data_sets = {"SAMPLE"};
  struct Case {
    const char* pasted;
    const char* shown;
    const char* notice;
    const char* made;
  } cases[] = {
      {"zepha", "zepha", "", "ZEPHA"},
      {" Zepha2\n", "Zepha2", "", "ZEPHA2"},
      {"{Z}~1", "{Z}~1", "", "{Z}~1"},
      {"'O''Hare'", "O''Hare", "", "O''HARE"},
      {"ni\u00f1o", "nio", "\"\u00f1\" cannot be in a data set's folder name and was not taken.",
       "NIO"},
      {"[BIRDS]", "BIRDS",
       "\"[\" and \"]\" cannot be in a data set's folder name and were not taken.", "BIRDS"},
      {"MY B.C", "MYBC",
       "A blank and \".\" cannot be in a data set's folder name and were not taken.", "MYBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    QString shown, notice;
    PasteAndOK("PlaceEdit", QString::fromUtf8(c.pasted), &shown, &notice);
    ui.answers = {true};
    ui.shown.clear();
    EXPECT_TRUE(AddDataSet(state, ui, names, data_sets, [&home](const std::string& name) {
      for (const char* file : {"MASTER.QLO", "PLACES.QLO"})
        std::ofstream(home / name / file) << "x";
      return true;
    }));
    EXPECT_EQ(shown.toStdString(), c.shown);
    EXPECT_EQ(notice.toStdString(), c.notice);
    EXPECT_EQ(data_sets.back(), c.made);
    EXPECT_TRUE(fs::is_directory(home / c.made));
    EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  }
}

// The guide, where it tells a new data set and what a field keeps, and the
// README name the signs the rule takes, and no others.
TEST(NewDataSetName, TheGuideAndTheReadmeNameTheSignsTheRuleTakes) {
  std::string signs;
  for (const char* sign = kDataSetNameSigns; *sign; ++sign) {
    if (!signs.empty()) signs += ' ';
    signs += *sign;
  }
  std::string readme;
  ASSERT_TRUE(ReadWholeFile(
      test::GuideFileInSources().parent_path().parent_path().parent_path() / "README.md", readme));
  readme = std::regex_replace(readme, std::regex("\\s+"), " ");
  const std::pair<const char*, std::string> texts[] = {
      {"guide, new data set", test::GuideSection("new-data-set")},
      {"guide, what a field keeps", test::GuideSection("typed-text")},
      {"README", readme},
  };
  for (const auto& [where, text] : texts) {
    SCOPED_TRACE(where);
    const size_t at = text.find(signs);
    ASSERT_NE(at, std::string::npos) << signs;
    // Nothing more is listed as taken after the signs.
    const std::string after = text.substr(at + signs.size(), 12);
    EXPECT_EQ(after.find_first_of("[]"), std::string::npos) << after;
  }
}
}  // namespace
}  // namespace quillo
