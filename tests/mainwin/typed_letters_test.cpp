// A letter made with a dead key finds a row as any letter does, in every kind
// of list: the input method composes it and hands it over as text, and each
// list, table, tree and drop-down takes that text as the letters' keys. It
// must first say that it takes text, or the input method passes the dead
// key on bare and the letter after it comes without its accent.
#include "platform/typed_letters.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_tree.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Each accented name beside the one its bare letter would find.
const char* const kNames[] = {"Alpes", "Ete", "\xc3\x89t\xc3\xa9 \xc3\xa0 Gen\xc3\xa8ve",
                              "Inventaire", "\xc3\x8ele-de-France"};
const QString kEte = Utf8("\xc3\x89t\xc3\xa9 \xc3\xa0 Gen\xc3\xa8ve");  // Été à Genève
const QString kIle = Utf8("\xc3\x8ele-de-France");                      // Île-de-France

// Whether `widget` says it takes text when the input method asks.
bool TakesText(QObject* widget) {
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(widget, &query);
  return query.value(Qt::ImEnabled).toBool();
}

// What the input method sends the widget with the keys when a dead key and
// the letter after it are typed.
void Composed(QObject* widget, const QString& letters) {
  QInputMethodEvent composed;
  composed.setCommitString(letters);
  QCoreApplication::sendEvent(widget, &composed);
}

std::unique_ptr<QStandardItemModel> Rows(bool editable) {
  auto model = std::make_unique<QStandardItemModel>();
  for (const char* name : kNames) {
    auto* item = new QStandardItem(Utf8(name));
    item->setEditable(editable);
    model->appendRow(item);
  }
  return model;
}

// A window holding one kind of list, which has the keys.
struct ListUnderTest {
  QWidget window;
  // The widget the keys go to.
  QWidget* keys = nullptr;
  // The name of the row the list shows as chosen.
  std::function<QString()> chosen;
};

class TypedLetters : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    LettersReachLists();
  }

  // `list` up and given the keys, its first row chosen.
  static void Show(ListUnderTest& list) {
    list.window.resize(400, 300);
    list.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list.window));
    list.keys->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.keys->hasFocus(); }, test::kPatienceMs));
  }

  // The type-ahead forgets what was typed a moment ago.
  static void Pause() { QTest::qWait(QApplication::keyboardInputInterval() + 100); }
};

template <typename View>
std::unique_ptr<ListUnderTest> ViewOf(QStandardItemModel* model) {
  auto list = std::make_unique<ListUnderTest>();
  auto* view = new View(&list->window);
  view->setModel(model);
  view->setCurrentIndex(model->index(0, 0));
  (new QVBoxLayout(&list->window))->addWidget(view);
  list->keys = view;
  list->chosen = [view] { return view->currentIndex().data().toString(); };
  return list;
}

TEST_F(TypedLetters, ADeadKeysLetterFindsTheRowWithThatAccentInEveryKindOfList) {
  const std::unique_ptr<QStandardItemModel> model = Rows(false);
  const struct {
    const char* kind;
    std::function<std::unique_ptr<ListUnderTest>()> make;
  } kinds[] = {
      {"list", [&] { return ViewOf<QListView>(model.get()); }},
      {"table", [&] { return ViewOf<QTableView>(model.get()); }},
      {"tree", [&] { return ViewOf<QTreeView>(model.get()); }},
      {"drop-down",
       [&] {
         auto list = std::make_unique<ListUnderTest>();
         auto* combo = new QComboBox(&list->window);
         for (const char* name : kNames) combo->addItem(Utf8(name));
         (new QVBoxLayout(&list->window))->addWidget(combo);
         list->keys = combo;
         list->chosen = [combo] { return combo->currentText(); };
         return list;
       }},
  };
  const struct {
    const char* letters;
    QString found;
  } typed[] = {
      {"\xc3\x8e", kIle},         // ^ then I
      {"\xc3\x89", kEte},         // ´ then E
      {"\xc3\xae" "l", kIle},     // ^ then i, then l
      {"\xc3\xa9t\xc3\xa9", kEte},  // a typist's three letters at once
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    const std::unique_ptr<ListUnderTest> list = kind.make();
    Show(*list);
    EXPECT_TRUE(TakesText(list->keys));
    for (const auto& letters : typed) {
      SCOPED_TRACE(letters.letters);
      Pause();
      Composed(list->keys, Utf8(letters.letters));
      EXPECT_EQ(list->chosen().toStdString(), letters.found.toStdString());
    }
  }
}

TEST_F(TypedLetters, AnOpenDropDownsListFindsTheLetter) {
  QWidget window;
  auto* combo = new QComboBox(&window);
  for (const char* name : kNames) combo->addItem(Utf8(name));
  (new QVBoxLayout(&window))->addWidget(combo);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  combo->setFocus();
  combo->showPopup();
  QAbstractItemView* popup = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, test::kPatienceMs));
  // The keys are with the open list.
  QObject* keys = QGuiApplication::focusObject();
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(TakesText(keys));
  Composed(keys, Utf8("\xc3\x8e"));
  EXPECT_EQ(popup->currentIndex().data().toString().toStdString(), kIle.toStdString());
  combo->hidePopup();
}

TEST_F(TypedLetters, AFolderTreeSelectsTheFolderWithThatAccent) {
  test::TempDir dir;
  const fs::path parent = dir / "destinations";
  for (const char* name : kNames) fs::create_directories(parent / name);
  QWidget window;
  auto* tree = new FolderTree(&window);
  (new QVBoxLayout(&window))->addWidget(tree);
  tree->AddPlace("Destinations", QString::fromStdString(parent.string()));
  tree->SelectFolder(QString::fromStdString((parent / "Alpes").string()));
  window.resize(400, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The folders are read in the background.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree->Tree->model()->rowCount(tree->Tree->rootIndex()) ==
                                           static_cast<int>(std::size(kNames)); },
                              test::kPatienceMs));
  tree->Tree->setFocus();
  EXPECT_TRUE(TakesText(tree->Tree));
  for (const auto& [letter, folder] : {std::pair{"\xc3\x8e", kIle}, std::pair{"\xc3\x89", kEte}}) {
    SCOPED_TRACE(letter);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    Composed(tree->Tree, Utf8(letter));
    EXPECT_EQ(fs::path(tree->SelectedFolder().toStdString()).filename().string(),
              folder.toStdString());
  }
}

TEST_F(TypedLetters, AWindowThatReadsTheLettersItselfGetsThemAsKeys) {
  // As the places table reads the letters typed into its grid: each letter
  // comes as its key, with its text, a capital with Shift.
  const std::unique_ptr<QStandardItemModel> model = Rows(false);
  const std::unique_ptr<ListUnderTest> list = ViewOf<QTableView>(model.get());
  struct Reader : QObject {
    std::vector<std::pair<int, QString>> keys;
    std::vector<Qt::KeyboardModifiers> modifiers;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      keys.emplace_back(key->key(), key->text());
      modifiers.push_back(key->modifiers());
      return true;
    }
  } reader;
  list->keys->installEventFilter(&reader);
  Show(*list);
  Composed(list->keys, Utf8("\xc3\x89t"));
  const std::vector<std::pair<int, QString>> wanted = {{Qt::Key_Eacute, Utf8("\xc3\x89")},
                                                       {Qt::Key_T, "t"}};
  EXPECT_EQ(reader.keys, wanted);
  EXPECT_EQ(reader.modifiers, (std::vector<Qt::KeyboardModifiers>{Qt::ShiftModifier,
                                                                   Qt::NoModifier}));
  // The grid's own search never saw them: the window took them.
  EXPECT_EQ(list->chosen().toStdString(), "Alpes");
}

TEST_F(TypedLetters, ARowEditedInPlaceStartsWithTheLetter) {
  const std::unique_ptr<QStandardItemModel> model = Rows(true);
  const std::unique_ptr<ListUnderTest> list = ViewOf<QListView>(model.get());
  auto* view = static_cast<QListView*>(list->keys);
  view->setEditTriggers(QAbstractItemView::AnyKeyPressed);
  Show(*list);
  Composed(view, Utf8("\xc3\x89"));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no editor opened";
  EXPECT_EQ(editor->text().toStdString(), "\xc3\x89");
}

TEST_F(TypedLetters, FieldsAndAFieldsListOfNamesAreLeftAsTheyAre) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* completer = new QCompleter(QStringList{kIle, "Inventaire"}, field);
  field->setCompleter(completer);
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  layout->addWidget(combo);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(FindsRowsByLetters(field));
  EXPECT_FALSE(FindsRowsByLetters(combo));
  EXPECT_FALSE(FindsRowsByLetters(completer->popup()));
  // What is composed in a field goes into it as text, once.
  field->setFocus();
  Composed(field, Utf8("\xc3\x8e"));
  EXPECT_EQ(field->text().toStdString(), kIle.left(1).toStdString());
}

}  // namespace
}  // namespace quillo
