// The user guide behind Help > Contents: installed by the builder, opened by
// the menu item, well formed, and naming only menu items, keys and buttons
// that the running program has.
#include "data/user_guide.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_windows.h"
#include "core/rules/stream_list.h"
#include "core/text/cp1252.h"
#include "data/home_builder.h"
#include "data/ssdata_builder.h"
#include "data/taxonomy.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/name_form.h"
#include "entry/windows/ss_select_form.h"
#include "mainwin/document_viewer.h"
#include "mainwin/main_window.h"
#include "platform/context_help.h"
#include "platform/window_helpers.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "tests/support/guide_section.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

fs::path GuideSource() {
  return fs::path(QUILLO_SAMPLE_DIR) / "guide";
}

// What the guide names, by its marks: menu paths ("File > Initialize"),
// keys (outside the keys chapter, whose table is pressed key by key),
// buttons of the main window, and its pictures.
struct GuideNames {
  std::vector<std::string> menus, keys, buttons, pictures;
  std::string error;  // empty when the file is well formed
};

// A row of the keys chapter's table of the main window's keys: the keys of
// its first cell and what the second says they do.
struct KeyRow {
  std::vector<std::string> keys;
  std::string does;
};

GuideNames ReadGuide(const fs::path& file) {
  GuideNames names;
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) {
    names.error = "cannot read " + file.string();
    return names;
  }
  QXmlStreamReader html(&in);
  bool keys_chapter = false;
  while (!html.atEnd()) {
    if (html.readNext() != QXmlStreamReader::StartElement) continue;
    const QString element = html.name().toString();
    const QString kind = html.attributes().value("class").toString();
    if (element == "h2") keys_chapter = html.attributes().value("id") == QLatin1String("keys");
    if (element == "img") {
      names.pictures.push_back(html.attributes().value("src").toString().toStdString());
    } else if (element == "kbd") {
      const std::string key = html.readElementText().simplified().toStdString();
      if (!keys_chapter) names.keys.push_back(key);
    } else if (element == "span" && kind == "menu") {
      names.menus.push_back(html.readElementText().simplified().toStdString());
    } else if (element == "span" && kind == "button") {
      names.buttons.push_back(html.readElementText().simplified().toStdString());
    }
  }
  if (html.hasError())
    names.error =
        html.errorString().toStdString() + " at line " + std::to_string(html.lineNumber());
  return names;
}

// The rows of the first table of the keys chapter.
std::vector<KeyRow> ReadKeyTable(const fs::path& file, std::string* error) {
  std::vector<KeyRow> rows;
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) {
    *error = "cannot read " + file.string();
    return rows;
  }
  QXmlStreamReader html(&in);
  bool keys_chapter = false;
  bool in_table = false;
  int cell = 0;
  while (!html.atEnd() && !html.hasError()) {
    const auto token = html.readNext();
    const QString element = html.name().toString();
    if (token == QXmlStreamReader::EndElement && element == "table" && in_table) break;
    if (token == QXmlStreamReader::Characters && in_table && cell == 2 && !rows.empty())
      rows.back().does += html.text().toString().toStdString();
    if (token != QXmlStreamReader::StartElement) continue;
    if (element == "h2") keys_chapter = html.attributes().value("id") == QLatin1String("keys");
    if (!keys_chapter) continue;
    if (element == "table") in_table = true;
    if (!in_table) continue;
    if (element == "tr") {
      rows.push_back({});
      cell = 0;
    } else if (element == "td") {
      ++cell;
    } else if (element == "kbd" && cell == 1) {
      rows.back().keys.push_back(html.readElementText().simplified().toStdString());
    } else if (element == "kbd" && cell == 2) {
      rows.back().does += html.readElementText().toStdString();
    }
  }
  if (html.hasError()) *error = html.errorString().toStdString();
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [](const KeyRow& row) { return row.keys.empty(); }),
      rows.end());
  return rows;
}

// A caption as the guide writes it: no accelerator marks, no trailing dots.
std::string Plain(QString caption) {
  caption.remove('&');
  caption.remove(QRegularExpression("[\\s.]+$"));
  return caption.simplified().toStdString();
}

void CollectMenuPaths(const QList<QAction*>& actions, const std::string& prefix,
                      std::set<std::string>& paths) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const std::string path = prefix + Plain(action->text());
    paths.insert(path);
    if (action->menu()) CollectMenuPaths(action->menu()->actions(), path + " > ", paths);
  }
}

TEST(UserGuideFile, IsWellFormedAndEveryPictureItShowsExists) {
  const GuideNames names = ReadGuide(GuideSource() / data::kUserGuideFile);
  EXPECT_TRUE(names.error.empty()) << names.error;
  EXPECT_GE(names.pictures.size(), 5u);
  for (const std::string& picture : names.pictures) {
    EXPECT_EQ(picture.rfind(std::string(data::kUserGuidePictures) + "/", 0), 0u) << picture;
    EXPECT_TRUE(fs::is_regular_file(GuideSource() / picture)) << picture;
  }
}

// The guide's chapters ("Chapter 3: Checklists") with the headings and the
// text under each.
struct GuideChapter {
  int number = 0;
  std::string title;
  std::vector<std::string> headings;  // its sections
  std::string text;
};

std::vector<GuideChapter> ReadChapters(const fs::path& file) {
  std::vector<GuideChapter> chapters;
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return chapters;
  QXmlStreamReader html(&in);
  const QRegularExpression numbered("^Chapter (\\d+): (.+)$");
  while (!html.atEnd()) {
    const auto token = html.readNext();
    if (token == QXmlStreamReader::StartElement && html.name() == QString("h2")) {
      const QString heading = html.readElementText().simplified();
      const auto match = numbered.match(heading);
      GuideChapter chapter;
      if (match.hasMatch()) {
        chapter.number = match.captured(1).toInt();
        chapter.title = match.captured(2).toStdString();
      } else {
        chapter.title = heading.toStdString();
      }
      chapters.push_back(chapter);
    } else if (token == QXmlStreamReader::StartElement && html.name() == QString("h3")) {
      if (!chapters.empty())
        chapters.back().headings.push_back(html.readElementText().simplified().toStdString());
    } else if (token == QXmlStreamReader::Characters && !chapters.empty()) {
      chapters.back().text += html.text().toString().simplified().toStdString() + " ";
    }
  }
  return chapters;
}

// Every "Chapter N" that a text of the program names, with where it stands.
std::vector<std::pair<int, std::string>> ChaptersNamedInTheProgram() {
  const fs::path root = fs::path(QUILLO_SAMPLE_DIR).parent_path();
  const std::regex named("Chapter ([0-9]+)");
  std::vector<std::pair<int, std::string>> found;
  for (const char* folder : {"app", "core", "mainwin", "entry", "reports", "checklists", "exchange",
                             "platform", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        // Only the program's texts, in quotes; not its comments.
        const size_t quote = line.find('"');
        if (quote == std::string::npos) continue;
        const std::string quoted = line.substr(quote);
        for (std::sregex_iterator it(quoted.begin(), quoted.end(), named), end; it != end; ++it)
          found.emplace_back(std::stoi((*it)[1]), fs::relative(entry.path(), root).string() + ":" +
                                                      std::to_string(number) + ": " + line);
      }
    }
  }
  return found;
}

// The program's texts send the user to the guide by chapter; each chapter
// they name is there, numbered, and is about what the text sends them for.
TEST(UserGuideFile, EveryChapterTheProgramNamesIsTheOneThatAnswersIt) {
  const std::vector<GuideChapter> chapters = ReadChapters(GuideSource() / data::kUserGuideFile);
  ASSERT_GE(chapters.size(), 10u);
  // After the contents, every chapter is numbered, from 1 on.
  int expected_number = 1;
  for (const GuideChapter& chapter : chapters) {
    if (chapter.title == "Contents") continue;
    EXPECT_EQ(chapter.number, expected_number) << chapter.title;
    ++expected_number;
  }
  // What each chapter the program names must answer: its title and the
  // sections the program's text points to.
  struct Topic {
    int number;
    std::string title;
    std::vector<std::string> sections;
    std::vector<std::string> words;
  };
  const std::vector<Topic> topics = {
      // The Checklists window: "You can back up custom checklists -- see
      // the User's Guide -- Chapter 3."
      {3,
       "Checklists",
       {"Keeping custom checklists", "Backing up custom checklists"},
       {".CLB", "Are you backing up a Checklist?", "Would you like to mark the checklist"}},
      // The master checklist update's exceptions file: See Chapter 4,
      // "Listing Sighting Records", "Editing a Sighting Record."
      {4,
       "Listing Sighting Records",
       {"Editing a Sighting Record"},
       {"Edit", "Save Species for Edit"}},
      // The converter's instructions button: "The conversion instructions
      // are Chapter 10 of the user guide".
      {10,
       "Bringing in older data sets",
       {"Before you start", "Converting", "What comes over"},
       {"Double-click a Data Set Folder to Convert", "Comment Quantity Information",
        "Convert Comment Numbers to Quantities", "Remove Leading Numbers from Comments",
        "Your selected Version 6 folder might have data.", "LIFTON.OLD", "Conversion done."}},
      // "You have no Running Journal --- see the User's Guide, Chapter 7".
      {7,
       "Trips and the Journal",
       {"The running journal"},
       {"Write to Running Journal on Close", "View Running Journal File"}},
      // The faults that send the user to Chapter 12: a sighting file gone,
      // an internal error, a master checklist out of sequence.
      {12,
       "When something goes wrong",
       {},
       {"Sighting File missing", "internal error", "Master Checklist out of sequence.",
        "Renumber Master Checklist"}},
      // The eBird Export Manager's Help and the association manager's refusal.
      {14,
       "The eBird export",
       {"What the export needs first", "Hot spots and coordinates", "Writing the file",
        "Uploading it"},
       {"Name CSV File", "All Species Were Recorded", "All Records Reflect True Counts",
        "Export to CSV file", "Manage eBird Associations", "Only sites and cities"}},
  };
  const auto named = ChaptersNamedInTheProgram();
  ASSERT_FALSE(named.empty());
  for (const auto& [number, where] : named) {
    SCOPED_TRACE(where);
    const auto topic = std::find_if(topics.begin(), topics.end(),
                                    [number](const Topic& t) { return t.number == number; });
    ASSERT_NE(topic, topics.end())
        << "a program text names chapter " << number << ": say here what that chapter must answer";
    const auto chapter =
        std::find_if(chapters.begin(), chapters.end(),
                     [number](const GuideChapter& c) { return c.number == number; });
    ASSERT_NE(chapter, chapters.end());
    EXPECT_EQ(chapter->title, topic->title);
    for (const std::string& section : topic->sections)
      EXPECT_NE(std::find(chapter->headings.begin(), chapter->headings.end(), section),
                chapter->headings.end())
          << section;
    for (const std::string& word : topic->words)
      EXPECT_NE(chapter->text.find(word), std::string::npos) << word;
  }

  // "You have no Running Journal --- see the User's Guide": the guide tells
  // what the running journal is and how to get one.
  const auto journal = std::find_if(chapters.begin(), chapters.end(), [](const GuideChapter& c) {
    return std::find(c.headings.begin(), c.headings.end(), "The running journal") !=
           c.headings.end();
  });
  ASSERT_NE(journal, chapters.end());
  EXPECT_NE(journal->text.find("Write to Running Journal on Close"), std::string::npos);
  EXPECT_NE(journal->text.find("View Running Journal File"), std::string::npos);
}

// The windows the guide explains button by button and mark by mark: each
// button it explains is one of the window's (as its caption reads), and each
// mark the window's legend uses is explained.
TEST(UserGuideFile, TheSubspeciesMarksAndTheAttributesButtonsAreExplained) {
  test::EnsureQtApp();
  test::TempDir data_dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  // Each window's buttons, in its part of the guide as "<strong>caption</strong>".
  auto captions = [](QWidget& window) {
    std::vector<std::string> named;
    for (QPushButton* button : window.findChildren<QPushButton*>())
      named.push_back(Plain(button->text()));
    return named;
  };
  const std::string details = test::GuideSectionHtml("record-details");
  AttributeTableType table;
  const NameAsker no_names;
  int cell = 0;
  TAttrForm attributes(ui, data_dir.path(), table, no_names, cell);
  TAttList list(ui, data_dir.path(), no_names);
  for (QWidget* window : {static_cast<QWidget*>(&attributes), static_cast<QWidget*>(&list)}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    EXPECT_NE(details.find("<strong>" + window->windowTitle().toStdString() + "</strong>"),
              std::string::npos);
    const std::vector<std::string> buttons = captions(*window);
    EXPECT_GE(buttons.size(), 5u);
    for (const std::string& caption : buttons)
      EXPECT_NE(details.find("<strong>" + caption + "</strong>"), std::string::npos) << caption;
  }

  TSSSelectForm subspecies(false);
  const std::string part = test::GuideSection("subspecies");
  EXPECT_NE(part.find(Plain(subspecies.windowTitle())), std::string::npos);
  const std::string legend = subspecies.Label2->text().toStdString();
  for (const char* mark : {"*", "*2", "*>"}) {
    EXPECT_NE(legend.find(std::string("Leading ") + mark + " ="), std::string::npos) << mark;
    EXPECT_NE(part.find(std::string(mark) + " "), std::string::npos) << mark;
  }
  // Each line of the legend begins with the mark it explains.
  for (const QString& line : subspecies.Label2->text().split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith("Leading ") || line.startsWith("No leading "))
        << line.toStdString();
  // The marks come from the subspecies list; the one built from the
  // taxonomy has none, and its lines are as the part's example.
  data::Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(
      data::ReadTaxonomy(fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv", taxonomy, &error))
      << error;
  const std::vector<std::string> lines = data::MakeSubspeciesLines(taxonomy);
  ASSERT_FALSE(lines.empty());
  bool example = false;
  for (const std::string& line : lines) {
    EXPECT_NE(line.substr(std::min<size_t>(9, line.size()), 1), "*") << line;
    example = example || line.ends_with(" canadensis (Atlantic)");
  }
  EXPECT_TRUE(example);
  for (const char* told : {"SSDATA.QLO", "has no such marks", "canadensis (Atlantic)"})
    EXPECT_NE(part.find(told), std::string::npos) << told;
  // A folder made from the full world taxonomy shows that taxonomy's own
  // texts, whose groups are named by their subspecies, as the part says.
  const struct {
    const char *english, *scientific;
  } world_groups[] = {
      {"Canada Goose (moffitti/maxima)", "Branta canadensis moffitti/maxima"},
      {"Canada Goose (canadensis Group)", "Branta canadensis [canadensis Group]"},
  };
  for (const auto& group : world_groups) {
    const std::string line =
        data::SubspeciesText("Branta canadensis", group.english, group.scientific);
    EXPECT_NE(part.find(line), std::string::npos) << line;
  }
  for (bool ok_caption : {true, false}) {
    subspecies.Fill("Dark-eyed Junco", {"hyemalis"}, ok_caption);
    for (const std::string& caption : captions(subspecies))
      EXPECT_NE(part.find(caption), std::string::npos) << caption;
  }
}

// The ids of the guide's chapters and sections.
std::set<std::string> GuideAnchors(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string html(std::istreambuf_iterator<char>(in), {});
  std::set<std::string> ids;
  const std::regex id(" id=\"([^\"]+)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), id), end; it != end; ++it)
    ids.insert((*it)[1]);
  return ids;
}

// A link of the guide leads to a place in it: no link goes nowhere.
TEST(UserGuideFile, EveryLinkOfTheGuideLeadsToAPlaceInIt) {
  const fs::path guide = GuideSource() / data::kUserGuideFile;
  const std::set<std::string> ids = GuideAnchors(guide);
  std::ifstream in(guide, std::ios::binary);
  const std::string html(std::istreambuf_iterator<char>(in), {});
  const std::regex link(" href=\"([^\"]*)\"");
  int links = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
    const std::string target = (*it)[1];
    ++links;
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(target[0], '#') << target << ": the guide links only within itself";
    EXPECT_TRUE(ids.count(target.substr(1))) << target;
  }
  EXPECT_GT(links, 20);
}

// The window classes of the four programs: each class of ours over QDialog
// or QMainWindow, and every class name of ours (`all`).
std::set<std::string> WindowClasses(std::set<std::string>* all) {
  const fs::path root = fs::path(QUILLO_SAMPLE_DIR).parent_path();
  const std::regex window("class (\\w+)(?: final)? : public (Q\\w+)");
  std::set<std::string> windows;
  for (const char* folder : {"app", "core", "mainwin", "entry", "reports", "checklists", "exchange",
                             "platform", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      const std::string text(std::istreambuf_iterator<char>(in), {});
      for (std::sregex_iterator it(text.begin(), text.end(), window), end; it != end; ++it) {
        if (all) all->insert((*it)[1]);
        if ((*it)[2] == "QDialog" || (*it)[2] == "QMainWindow") windows.insert((*it)[1]);
      }
    }
  }
  return windows;
}

// F1 in every window of the programs opens the guide at a place that is
// there: each window class is in the table of chapters, and each chapter
// the table names is an anchor of the guide.
TEST(UserGuideFile, F1InEveryWindowLandsOnAPlaceOfTheGuide) {
  std::set<std::string> classes;
  const std::set<std::string> windows = WindowClasses(&classes);
  ASSERT_GT(windows.size(), 60u);
  const auto& table = GuideChapterTable();
  for (const std::string& window : windows)
    EXPECT_TRUE(table.count(window)) << window << " has no chapter: F1 would open the contents";
  const std::set<std::string> ids = GuideAnchors(GuideSource() / data::kUserGuideFile);
  EXPECT_TRUE(ids.count(kGuideContents));
  for (const auto& [window, anchor] : table) {
    EXPECT_TRUE(classes.count(window)) << window << " is no window of the programs";
    if (!anchor.empty()) EXPECT_TRUE(ids.count(anchor)) << window << ": #" << anchor;
  }
}

// The program's texts, one statement at a time: the string literals of each
// statement of its sources joined, comments left out.
std::vector<std::pair<std::string, std::string>> ProgramTexts() {
  const fs::path root = fs::path(QUILLO_SAMPLE_DIR).parent_path();
  std::vector<std::pair<std::string, std::string>> statements;
  for (const char* folder : {"app", "core", "mainwin", "entry", "reports", "checklists", "exchange",
                             "platform", "tools", "data"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      const std::string code(std::istreambuf_iterator<char>(in), {});
      std::string text;
      int line = 1, first_line = 1;
      for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
          while (i < code.size() && code[i] != '\n') ++i;
          ++line;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
          for (i += 2; i + 1 < code.size() && !(code[i] == '*' && code[i + 1] == '/'); ++i)
            if (code[i] == '\n') ++line;
          ++i;
        } else if (c == '\'') {
          for (++i; i < code.size() && code[i] != '\''; ++i)
            if (code[i] == '\\') ++i;
        } else if (c == '"') {
          if (text.empty()) first_line = line;
          for (++i; i < code.size() && code[i] != '"'; ++i) {
            if (code[i] == '\\' && i + 1 < code.size()) {
              ++i;
              text += code[i] == 'n' || code[i] == 'r' ? ' ' : code[i];
            } else {
              text += code[i];
            }
          }
        } else if ((c == ';' || c == '{' || c == '}') && !text.empty()) {
          statements.emplace_back(
              fs::relative(entry.path(), root).string() + ":" + std::to_string(first_line), text);
          text.clear();
        }
      }
    }
  }
  return statements;
}

// A text that sends the user to the guide names the chapter to read, and
// the guide has that chapter.
TEST(UserGuideFile, EveryProgramTextThatSendsTheUserToTheGuideNamesItsChapter) {
  std::set<int> numbers;
  for (const GuideChapter& chapter : ReadChapters(GuideSource() / data::kUserGuideFile))
    if (chapter.number > 0) numbers.insert(chapter.number);
  const std::regex sends(
      "\\b(see|study|consult|open|print)\\b[^.?!]{0,60}\\b(user'?s guide|user guide|manual)\\b|"
      "\\bsee help\\b",
      std::regex::icase);
  const std::regex chapter("chapter ([0-9]+)", std::regex::icase);
  int sending = 0;
  for (const auto& [where, text] : ProgramTexts()) {
    if (!std::regex_search(text, sends)) continue;
    ++sending;
    std::smatch named;
    EXPECT_TRUE(std::regex_search(text, named, chapter)) << where << ": " << text;
    if (!named.empty()) EXPECT_TRUE(numbers.count(std::stoi(named[1]))) << where << ": " << text;
  }
  EXPECT_GE(sending, 8);
}

TEST(UserGuideFile, TheInstallAddsWhatIsMissingAndKeepsWhatTheUserChanged) {
  test::TempDir dir;
  std::ofstream(dir / data::kUserGuideFile) << "<html>my own notes</html>";
  std::vector<std::string> installed;
  std::string error;
  ASSERT_TRUE(data::InstallUserGuide(dir.path(), GuideSource(), &installed, &error)) << error;
  std::ifstream kept(dir / data::kUserGuideFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<html>my own notes</html>");
  EXPECT_FALSE(installed.empty());
  for (const std::string& name : installed)
    EXPECT_EQ(name.rfind(std::string(data::kUserGuidePictures) + "/", 0), 0u) << name;

  installed.clear();
  ASSERT_TRUE(data::InstallUserGuide(dir.path(), GuideSource(), &installed, &error)) << error;
  EXPECT_TRUE(installed.empty());
  EXPECT_FALSE(data::InstallUserGuide(dir.path(), dir / "nowhere", &installed, &error));
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

class UserGuide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new test::TempDir;
    data::HomeSources sources = test::SampleHomeSources(0);
    sources.guide = GuideSource();
    test::MakeHome(*made_ / "home", sources);
  }
  static void TearDownTestSuite() { delete made_; }

  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = *made_ / "home";
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  static test::TempDir* made_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* UserGuide::made_ = nullptr;

TEST_F(UserGuide, TheBuilderInstallsItAndHelpContentsOpensIt) {
  const fs::path guide = state.ProgDir / data::kUserGuideFile;
  ASSERT_TRUE(fs::is_regular_file(guide));
  for (const std::string& picture : ReadGuide(guide).pictures)
    EXPECT_TRUE(fs::is_regular_file(state.ProgDir / picture)) << picture;
  std::vector<fs::path> opened;
  window->OpenLocal = [&opened](const fs::path& path) {
    opened.push_back(path);
    return true;
  };
  auto* help = window->menuBar()->findChild<QMenu*>("Help1");
  ASSERT_NE(help, nullptr);
  emit help->aboutToShow();
  ASSERT_TRUE(window->Contents1->isEnabled());
  window->Contents1->trigger();
  EXPECT_EQ(opened, std::vector<fs::path>{guide});
}

// A desktop with no program for HTML (a plain X session, a server): Help >
// Contents shows the guide, its pictures included, in the program's own
// window, and says nothing about a failure.
TEST_F(UserGuide, HelpContentsShowsTheGuideInTheProgramsOwnWindowWhenTheDesktopCannot) {
  const fs::path guide = state.ProgDir / data::kUserGuideFile;
  std::vector<fs::path> offered;
  window->OpenLocal = [&offered](const fs::path& path) {
    offered.push_back(path);
    return false;
  };
  emit window->menuBar()->findChild<QMenu*>("Help1")->aboutToShow();
  ASSERT_TRUE(window->Contents1->isEnabled());
  window->Contents1->trigger();
  EXPECT_EQ(offered, std::vector<fs::path>{guide});  // the desktop first
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  auto* reader = window->findChild<TDocumentViewer*>();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(reader));
  EXPECT_EQ(reader->Browser->source(), QUrl::fromLocalFile(QString::fromStdString(guide.string())));
  EXPECT_EQ(reader->windowTitle(), "Quillo 6 User's Guide");
  EXPECT_TRUE(reader->Browser->toPlainText().contains("Recording a sighting"));
  EXPECT_EQ(reader->focusWidget(), reader->Browser);  // the keys scroll the guide
  const GuideNames named = ReadGuide(guide);
  ASSERT_FALSE(named.pictures.empty());
  for (const std::string& picture : named.pictures) {
    const QVariant image = reader->Browser->loadResource(QTextDocument::ImageResource,
                                                         QUrl(QString::fromStdString(picture)));
    EXPECT_FALSE(image.toByteArray().isEmpty()) << picture;
  }
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    reader->grab().save(QString(folder) + "/guide_reader.png");

  // A link of the contents goes to its chapter; Back returns; Esc closes.
  reader->FollowLink(QUrl("#checklists"));
  EXPECT_EQ(reader->Browser->source().fragment(), "checklists");
  ASSERT_TRUE(reader->BackBtn->isEnabled());
  QTest::mouseClick(reader->BackBtn, Qt::LeftButton);
  EXPECT_TRUE(reader->Browser->source().fragment().isEmpty());
  QTest::keyClick(reader->Browser, Qt::Key_Escape);
  EXPECT_FALSE(reader->isVisible());

  // Shown again, the same window comes back.
  window->Contents1->trigger();
  EXPECT_EQ(window->findChildren<TDocumentViewer*>().size(), 1);
  EXPECT_TRUE(reader->isVisible());
  reader->close();
}

// "View README, Info, Taxonomy, PDF Documents" without a desktop program
// for folders: the program folder's documents are listed in the program's
// own window and open there; one it cannot read goes to the desktop.
TEST_F(UserGuide, TheProgramDocumentsAreListedInTheProgramsOwnWindowWhenTheDesktopCannot) {
  const fs::path readme = state.ProgDir / "README.txt";
  const fs::path pdf = state.ProgDir / "Taxonomy.pdf";
  std::ofstream(readme) << "Read me first <please>\r\n";
  std::ofstream(pdf) << "%PDF";
  std::vector<fs::path> offered;
  window->OpenLocal = [&offered](const fs::path& path) {
    offered.push_back(path);
    return false;
  };
  auto* utilities = window->menuBar()->findChild<QMenu*>("Utilities1");
  emit utilities->aboutToShow();
  QAction* item = window->findChild<QAction*>("ViewREADMEInfoTaxonPDFDocuments1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  EXPECT_EQ(offered, std::vector<fs::path>{state.ProgDir});
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  auto* reader = window->findChild<TDocumentViewer*>();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->isVisible());
  const QString listed = reader->Browser->toPlainText();
  EXPECT_TRUE(listed.contains("README.txt")) << listed.toStdString();
  EXPECT_TRUE(listed.contains("QUILLO6.html")) << listed.toStdString();
  EXPECT_FALSE(listed.contains("Taxonomy.pdf")) << listed.toStdString();
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    reader->grab().save(QString(folder) + "/documents_reader.png");

  // The text file as it is, not read as markup.
  reader->FollowLink(QUrl::fromLocalFile(QString::fromStdString(readme.string())));
  EXPECT_EQ(reader->Browser->toPlainText().trimmed(), "Read me first <please>");
  EXPECT_EQ(reader->windowTitle(), "README.txt");
  QTest::mouseClick(reader->HomeBtn, Qt::LeftButton);
  EXPECT_TRUE(reader->Browser->toPlainText().contains("QUILLO6.html"));
  reader->FollowLink(QUrl::fromLocalFile(QString::fromStdString(pdf.string())));
  EXPECT_EQ(offered.back(), pdf);
  reader->close();
  fs::remove(readme);
  fs::remove(pdf);
}

// Ctrl with a letter jumps to a fixed family group, not to the letter: the
// guide's table of keys gives each letter its group, and pressing the key
// in the window goes where the table says (or nowhere, as it says).
TEST_F(UserGuide, ItsTableOfCtrlLettersIsWhereTheKeysGo) {
  std::string html;
  {
    std::ifstream in(state.ProgDir / data::kUserGuideFile, std::ios::binary);
    html.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::map<char, std::string> groups;
  const std::regex row("<tr><td><kbd>Ctrl\\+([A-Z])</kbd></td><td>([^<(]*)");
  for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it)
    groups[(*it)[1].str()[0]] = QString::fromStdString((*it)[2].str()).trimmed().toStdString();
  // The letters the table says do nothing, in the row that says so.
  std::set<char> idle;
  const size_t none_at = html.find("have none and do nothing");
  ASSERT_NE(none_at, std::string::npos);
  const size_t row_at = html.rfind("<tr>", none_at);
  const std::string idle_text = html.substr(row_at, none_at - row_at);
  const std::regex key("Ctrl\\+([A-Z])");
  for (std::sregex_iterator it(idle_text.begin(), idle_text.end(), key), end; it != end; ++it)
    idle.insert((*it)[1].str()[0]);
  ASSERT_GE(groups.size(), 15u);

  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    SCOPED_TRACE(std::string("Ctrl+") + letter);
    EXPECT_NE(groups.count(letter) != 0, idle.count(letter) != 0) << "in the table once";
    QTest::keyClick(window->MasterGrid, Qt::Key_Home, Qt::ControlModifier);
    const SpeciesNode* before = window->View().Top();
    QTest::keyClick(window->MasterGrid, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')),
                    Qt::ControlModifier);
    const SpeciesNode* top = window->View().Top();
    if (!groups.count(letter)) {
      EXPECT_EQ(top, before);
      continue;
    }
    // The group's words, as a name of the list may hold them.
    const std::string words = UpperCp1252(groups[letter]);
    bool listed = false;
    for (const SpeciesNode* node = state.ListHead; node && !listed; node = node->next)
      listed = UpperCp1252(node->record.english_name).find(words) != std::string::npos;
    if (listed) {
      EXPECT_NE(UpperCp1252(top->record.english_name).find(words), std::string::npos)
          << top->record.english_name << " for " << groups[letter];
    } else {
      EXPECT_EQ(top, before) << groups[letter];
    }
  }
}

// The guide cannot drift from the program: each menu path, key and main
// window button it names is one the running window has.
TEST_F(UserGuide, EveryMenuItemKeyAndButtonItNamesExists) {
  const GuideNames named = ReadGuide(state.ProgDir / data::kUserGuideFile);
  ASSERT_TRUE(named.error.empty()) << named.error;

  std::set<std::string> paths;
  CollectMenuPaths(window->menuBar()->actions(), "", paths);
  EXPECT_GE(named.menus.size(), 30u);
  // An item whose caption goes on with what it stands for now ("Select Start
  // Up Data Set - now SAMPLE") is named by its fixed part.
  auto has_item = [&paths](const std::string& menu) {
    if (paths.count(menu)) return true;
    const auto after = paths.lower_bound(menu + " - ");
    return after != paths.end() && after->rfind(menu + " - ", 0) == 0;
  };
  for (const std::string& menu : named.menus) EXPECT_TRUE(has_item(menu)) << menu;

  std::set<std::string> keys;
  for (QAction* action : window->findChildren<QAction*>())
    for (const QKeySequence& sequence : action->shortcuts())
      keys.insert(sequence.toString(QKeySequence::PortableText).toStdString());
  for (QShortcut* shortcut : window->findChildren<QShortcut*>())
    keys.insert(shortcut->key().toString(QKeySequence::PortableText).toStdString());
  // The menu bar's underlined letters work with Alt.
  for (QAction* action : window->menuBar()->actions())
    keys.insert(
        QKeySequence::mnemonic(action->text()).toString(QKeySequence::PortableText).toStdString());
  // F1 opens the guide from every window (context_help_test.cpp); the
  // guide's own window has the keys of its find bar.
  keys.insert("F1");
  TDocumentViewer reader;
  for (QShortcut* shortcut : reader.findChildren<QShortcut*>())
    for (const QKeySequence& sequence : shortcut->keys())
      keys.insert(sequence.toString(QKeySequence::PortableText).toStdString());
  EXPECT_GE(named.keys.size(), 15u);
  for (const std::string& key : named.keys) EXPECT_TRUE(keys.count(key)) << key;

  std::set<std::string> buttons;
  for (QPushButton* button : window->findChildren<QPushButton*>())
    buttons.insert(Plain(button->text()));
  for (const std::string& button : named.buttons) EXPECT_TRUE(buttons.count(button)) << button;
}

// The keys chapter's table of the main window's keys names only keys that
// work: each key of each row, pressed on the main list as a user presses
// it, does something a user can see (a window, a message, the list or the
// selection moving, a button, font, size or mode changing), a window where
// the row says it opens one, or nothing at all where the row says "nothing
// happens". The keys given to the buttons without a letter are all in the
// table.
class GuideKeys : public UserGuide {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = *made_ / "home";
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, std::move(checklists), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
    window->OpenLocal = [](const fs::path&) { return false; };
  }
};

// What a key may change, as the user sees it.
struct Seen {
  const SpeciesNode* top;
  int selected;
  size_t said;
  int windows;
  bool latin;
  QString font;
  bool bold;
  QSize size;
  bool streaming;
  std::array<bool, 3> fixed;
  bool marking;
  bool list_has_keys;
  bool operator==(const Seen&) const = default;
};

// Counts the windows that come up beside the main window, and closes them:
// a modal one at once, the others once the key is done.
class WindowWatch : public QObject {
 public:
  explicit WindowWatch(QWidget* main) : main_(main) {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    timer_.start(10);
  }
  ~WindowWatch() override { qApp->removeEventFilter(this); }
  int shown = 0;
  void CloseTheOthers() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != main_ && top->isVisible() && !top->inherits("QMenu")) top->close();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget != main_ && !widget->inherits("QMenu") &&
          !widget->inherits("QTipLabel"))
        ++shown;
    }
    return false;
  }

 private:
  QWidget* main_;
  QTimer timer_;
};

// The key a row names, as Qt knows it.
QKeyCombination KeyNamed(const std::string& name) {
  static const std::map<std::string, QKeyCombination> spoken = {{"Enter", Qt::Key_Return},
                                                                {"Page Up", Qt::Key_PageUp},
                                                                {"Page Down", Qt::Key_PageDown},
                                                                {"Esc", Qt::Key_Escape}};
  if (auto found = spoken.find(name); found != spoken.end()) return found->second;
  const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(name));
  return keys.isEmpty() ? QKeyCombination() : keys[0];
}

TEST_F(GuideKeys, EveryKeyOfTheKeysTableDoesWhatARowSays) {
  std::string error;
  const std::vector<KeyRow> rows = ReadKeyTable(state.ProgDir / data::kUserGuideFile, &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GE(rows.size(), 30u);

  // A place in the middle of the list, on a species.
  SpeciesNode* middle = state.ListHead;
  for (int i = 0; i < 120 && middle->next; ++i) middle = middle->next;
  int species_cell = 5;
  WindowWatch windows(window.get());
  auto seen = [&] {
    return Seen{window->View().Top(),
                window->View().Selected(),
                ui.shown.size(),
                windows.shown,
                state.Options.MainDisplaySci,
                window->MasterGrid->font().family(),
                window->MasterGrid->font().bold(),
                window->size(),
                state.Stream.Streaming,
                {window->DateButton->isChecked(), window->PlaceButton->isChecked(),
                 window->CommentButton->isChecked()},
                state.CLMarking,
                window->MasterGrid->hasFocus()};
  };
  // What a few keys need first: a Find to go on with, a stream, records in
  // it, a checklist being marked, a Fix button down, the keys elsewhere.
  const std::map<std::string, std::function<void()>> before = {
      {"F3", [&] { window->Search().FindSpecies("a"); }},
      {"F10", [&] { window->Search().FindSpecies("a"); }},
      {",", [&] { window->Search().FindSpecies("a"); }},
      {"F6", [&] { window->StartSightingRecordStream1Click(); }},
      {"F8",
       [&] {
         StreamRecType record;
         record.sighting.species = middle->record.species_number;
         AppendStreamRecord(state, record);
         if (state.Stream.Changed) state.Stream.Changed();
       }},
      {"Esc",
       [&] {
         state.CLMarking = true;
         window->ShowMarkingControls();
       }},
      {"Alt+Q",
       [&] {
         state.FixAllowed = true;
         window->DateButtonClick();
       }},
      {"Alt+M", [&] { window->MasterGrid->clearFocus(); }},
  };

  std::set<std::string> named;
  for (const KeyRow& row : rows) {
    const bool idle = row.does.find("nothing happens") != std::string::npos;
    for (const std::string& key : row.keys) {
      SCOPED_TRACE(key + ": " + row.does);
      const QKeyCombination combination = KeyNamed(key);
      ASSERT_NE(combination, QKeyCombination()) << "no key of that name";
      named.insert(QKeySequence(combination).toString(QKeySequence::PortableText).toStdString());
      window->View().ShowAtTop(middle);
      while (window->View().Slots()[static_cast<size_t>(species_cell)]->record.IsFamily())
        ++species_cell;
      window->View().SelectCell(species_cell);
      window->MasterGrid->setFocus();
      if (auto setup = before.find(key); setup != before.end()) setup->second();
      QApplication::processEvents();
      const Seen was = seen();
      QWidget* target =
          window->MasterGrid->hasFocus() ? static_cast<QWidget*>(window->MasterGrid) : window.get();
      if (key.size() == 1)
        QTest::keyClick(target, key[0]);
      else
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
      // A button's own key clicks it a moment later, as a click shows.
      QTest::qWait(150);
      const Seen is = seen();
      windows.CloseTheOthers();
      QApplication::processEvents();
      if (idle)
        EXPECT_TRUE(is == was) << "the row says nothing happens";
      else
        EXPECT_FALSE(is == was) << "the key did nothing";
      // A row that says the key opens something: a window came up.
      if (QString::fromStdString(row.does).contains("open", Qt::CaseInsensitive))
        EXPECT_GT(is.windows, was.windows) << "no window opened";
    }
  }

  // The main window's buttons without a letter of their own: each key they
  // are given is one the table names. (The listing's, a window of its own,
  // are in the table of the other windows.)
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->window() != window.get()) continue;
    if (!QKeySequence::mnemonic(button->text()).isEmpty()) continue;
    QKeySequence key = GivenKey(button);
    if (key.isEmpty()) key = button->shortcut();
    if (key.isEmpty()) continue;
    EXPECT_TRUE(named.count(key.toString(QKeySequence::PortableText).toStdString()))
        << button->objectName().toStdString() << " has "
        << key.toString(QKeySequence::PortableText).toStdString();
  }
}

// Each picture of the guide was made from the program as it is, on a program
// folder made as a user's is (scripts/guide-pictures.sh): the menu items it
// shows are the program's, it names no temporary folder, and the main list's
// picture shows seen marks when its status line counts some.
TEST_F(UserGuide, EachPictureShowsTheProgramAsItIs) {
  const GuideNames named = ReadGuide(GuideSource() / data::kUserGuideFile);
  std::set<std::string> paths;
  CollectMenuPaths(window->menuBar()->actions(), "", paths);
  const std::string temporary = fs::temp_directory_path().string() + "/";
  bool main_list = false;
  for (const std::string& picture : named.pictures) {
    SCOPED_TRACE(picture);
    const QImage image(QString::fromStdString((GuideSource() / picture).string()));
    ASSERT_FALSE(image.isNull());
    const QString window_class = image.text("Window");
    EXPECT_FALSE(window_class.isEmpty()) << "not made by scripts/guide-pictures.sh";
    for (const QString& menu : image.text("Menus").split('\n', Qt::SkipEmptyParts))
      EXPECT_TRUE(paths.count(menu.toStdString()))
          << "a menu item the program lacks: " << menu.toStdString();
    const QStringList texts = image.text("Texts").split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains("quillo-test")) << text.toStdString();
      EXPECT_FALSE(text.toStdString().find(temporary) != std::string::npos) << text.toStdString();
    }
    if (window_class == "TQloMain") {
      main_list = true;
      EXPECT_FALSE(image.text("Menus").isEmpty());
      const QRegularExpression counted("(\\d+) seen");
      const auto count = counted.match(image.text("Status"));
      ASSERT_TRUE(count.hasMatch()) << image.text("Status").toStdString();
      if (count.captured(1).toInt() > 0) EXPECT_GT(image.text("SeenMarks").toInt(), 0);
    }
  }
  EXPECT_TRUE(main_list);
}

// After List in the listing criteria comes the Sequence window the guide
// describes, with the three orders it names; Esc there goes back to the
// criteria.
TEST_F(UserGuide, AfterListComesTheSequenceWindowTheGuideDescribes) {
  QString title;
  QStringList orders;
  bool back_to_criteria = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* criteria = qobject_cast<TListCritform*>(modal);
    ASSERT_NE(criteria, nullptr);
    test::WhenModalShows([&](QWidget* next) {
      title = next->windowTitle();
      for (QRadioButton* order : next->findChildren<QRadioButton*>())
        orders << QString::fromStdString(Plain(order->text()));
      QTest::keyClick(next, Qt::Key_Escape);
    });
    QTest::mouseClick(criteria->OKButton, Qt::LeftButton);
    back_to_criteria = QApplication::activeModalWidget() == criteria;
    QTest::keyClick(criteria, Qt::Key_Escape);
  });
  window->findChild<QAction*>("Listings1")->trigger();
  EXPECT_EQ(title, "Sequence");
  EXPECT_EQ(orders, (QStringList{"Species", "Date", "Place"}));
  EXPECT_TRUE(back_to_criteria);
  EXPECT_FALSE(window->ListForm().isVisible());
  const auto chapters = ReadChapters(GuideSource() / data::kUserGuideFile);
  const auto listing = std::find_if(chapters.begin(), chapters.end(),
                                    [](const GuideChapter& c) { return c.number == 4; });
  ASSERT_NE(listing, chapters.end());
  for (const char* words : {"Sequence window asks the order of the records", "Species", "Date",
                            "Place", "Esc goes back to the criteria"})
    EXPECT_NE(listing->text.find(words), std::string::npos) << words;
}

// The reader opens with its whole frame in the screen's free area, so its
// title bar can be taken to move it: the first time, while the window system
// has not yet told how it frames it, and again. Run on a screen at 120 dots
// per inch whose window system tells no frame too (tests/mainwin/CMakeLists.txt).
TEST_F(UserGuide, TheReaderOpensWithItsTitleBarOnTheScreen) {
  window->OpenLocal = [](const fs::path&) { return false; };
  for (const char* opening : {"first", "again"}) {
    SCOPED_TRACE(opening);
    window->Contents1->trigger();
    auto* reader = window->findChild<TDocumentViewer*>();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reader));
    const QRect area = reader->screen()->availableGeometry();
    const QRect frame = reader->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame at " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height();
    // A frame not told is still drawn: room above the inside for a title bar.
    if (frame == reader->geometry()) {
      EXPECT_GE(reader->geometry().top() - area.top(), 20);
    }
    reader->close();
    QApplication::processEvents();
  }
}

}  // namespace
}  // namespace quillo
