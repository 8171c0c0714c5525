/*
 * A dialog that runs the version 4/5 to version 6 data conversion and shows its progress. Start
 * hands RunConversion a set of hooks that reach back into the window: the folder choice, the
 * comment-quantity question, an options callback that reveals the status labels and disables Quit,
 * and a progress callback that moves the bar and record count. The std::function members filled in
 * the constructor are defaults that a caller may replace before Start is clicked. While running_
 * is set, Quit and closing do nothing; afterwards a cancelled run resets the window for another
 * try, and a done run fills the meter and relabels Quit as Done.
 */
#include "tools/lifton/windows/convert6_form.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "mainwin/document_viewer.h"
#include "tools/lifton/windows/comment_check_form.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

namespace {

// The user guide of the program folder and its chapter on older data sets.
const std::string kUserGuideFile = std::string(file_names::kHelpDocumentStem) + ".html";
// The same anchor name serves as the URL fragment for the desktop browser and as the chapter given
// to the internal viewer.
constexpr char kConversionChapter[] = "older";

}  // namespace

TConvert6Form::TConvert6Form(UiServices& ui, fs::path program_dir, fs::path data_dir,
                             QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      program_dir_(std::move(program_dir)),
      data_dir_(std::move(data_dir)),
      comment_form_(new TCommentCheckForm(this)) {
  setObjectName("Convert6Form");
  setWindowTitle("Quillo Version 4/5 to Version 6 Data Converter");
  // CustomizeWindowHint with only the title hint leaves the title bar without its system buttons,
  // so closing goes through Quit or Escape, both of which are guarded while running.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel("Converted Record Count", this);
  Label1->setObjectName("Label1");
  RecordCountEdit = new QLineEdit("0", this);
  RecordCountEdit->setObjectName("RecordCountEdit");
  RecordCountEdit->setReadOnly(true);
  RecordCountEdit->setAlignment(Qt::AlignRight);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setTextVisible(true);
  ProgressBar->setValue(0);
  QuantityLabel = new QLabel("Converting Comment Numerals to Quantities", this);
  QuantityLabel->setObjectName("QuantityLabel");
  RemoveLabel = new QLabel("Clearing Leading Numerals from Comments", this);
  RemoveLabel->setObjectName("RemoveLabel");
  NoStopLabel = new QLabel("Once under way the conversion cannot be stopped.", this);
  NoStopLabel->setObjectName("NoStopLabel");
  StartBtn = new QPushButton("&Start", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  QuitBtn = new QPushButton("&Quit", this);
  QuitBtn->setObjectName("QuitBtn");
  InstructionBtn = new QPushButton(
      "&If you do not have the conversion instructions, click this button.\n"
      "If you know what you want to do, click Start.",
      this);
  InstructionBtn->setObjectName("InstructionBtn");
  AdobeBtn = new QPushButton("&Get a PDF reader", this);
  AdobeBtn->setObjectName("AdobeBtn");
  // These labels stay hidden until show_options reports the user's choice during a run.
  QuantityLabel->hide();
  RemoveLabel->hide();
  NoStopLabel->hide();
  // The guide is a web page that our own reader shows when the desktop
  // cannot: no reader ever has to be fetched, so the button stays hidden.
  AdobeBtn->hide();

  auto* count = new QHBoxLayout;
  count->addWidget(Label1);
  count->addWidget(RecordCountEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(QuitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(InstructionBtn);
  layout->addLayout(count);
  layout->addWidget(ProgressBar);
  layout->addWidget(QuantityLabel);
  layout->addWidget(RemoveLabel);
  layout->addWidget(NoStopLabel);
  layout->addWidget(AdobeBtn);
  layout->addLayout(buttons);
  setMinimumWidth(460);

  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(QuitBtn, &QPushButton::clicked, this, [this] { QuitBtnClick(); });
  connect(InstructionBtn, &QPushButton::clicked, this, [this] { InstructionBtnClick(); });

  // An empty string from the folder dialog means it was cancelled and becomes nullopt.
  ChooseFolder = [this]() -> std::optional<fs::path> {
    const QString folder = QFileDialog::getExistingDirectory(
        this, "Double-click a Data Set Folder to Convert", QDir::homePath());
    if (folder.isEmpty()) return std::nullopt;
    return fs::path(folder.toStdString());
  };
  OpenWithDesktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  // The comment-check form runs modally, and whatever choice it holds once it closes is the
  // answer.
  AskQuantities = [this](const QuantityCounts& counts) {
    comment_form_->ShowCounts(counts);
    comment_form_->exec();
    return comment_form_->Choice();
  };
}

TConvert6Form::~TConvert6Form() = default;

// The whole conversion runs synchronously inside this click handler; the event loop only turns
// through processEvents in the progress hook.
void TConvert6Form::StartBtnClick() {
  // Start is disabled first so that a click delivered by processEvents during the run cannot
  // re-enter this handler.
  StartBtn->setEnabled(false);
  running_ = true;
  SessionHooks hooks;
  hooks.choose_folder = ChooseFolder;
  hooks.ask_quantities = [this](const QuantityCounts& counts) {
    // At least 1, because a 0 to 0 range makes QProgressBar show a busy indicator instead of a
    // value.
    ProgressBar->setMaximum(static_cast<int>(std::max<int64_t>(counts.live, 1)));
    return AskQuantities(counts);
  };
  hooks.show_options = [this](const QuantityOptions& options) {
    QuantityLabel->setVisible(options.convert);
    RemoveLabel->setVisible(options.convert && options.remove);
    NoStopLabel->show();
    QuitBtn->setEnabled(false);
  };
  hooks.progress = [this](int64_t done, int64_t total) {
    // Repainting every record would cost more than the conversion.
    if (done % 256 != 0 && done != total) return;
    // Reached only every 256th record or at the last one: with a total of 1000, done 512 updates,
    // 513 does not, and 1000 does, so the count always ends exact.
    ProgressBar->setMaximum(static_cast<int>(std::max<int64_t>(total, 1)));
    ProgressBar->setValue(static_cast<int>(done));
    RecordCountEdit->setText(QString::fromStdString(WithThousands(static_cast<long>(done))));
    // processEvents repaints the bar and count while the conversion still holds the GUI thread.
    QCoreApplication::processEvents();
  };
  // AfterStep is copied when Start is clicked, so changing it later does not affect a run in
  // progress.
  hooks.after_step = AfterStep;
  {
    // Its questions come between windows of its own (the folder dialog, the
    // comment quantities): they belong to the chapter on converting all the same.
    GuideWorkScope work(ui_, "older");
    // result_ keeps the outcome for Result(), which a scripted run reads right after clicking
    // Start.
    result_ = RunConversion(ui_, program_dir_, data_dir_, hooks);
  }
  // Restored whatever the result; Start is re-enabled only for a cancelled run and stays disabled
  // after a failed or unfinished one.
  running_ = false;
  NoStopLabel->hide();
  QuitBtn->setEnabled(true);
  // Stopped before anything was written: Start is there for another try.
  if (result_ == SessionResult::kCancelled) {
    StartBtn->setEnabled(true);
    QuantityLabel->hide();
    RemoveLabel->hide();
    ProgressBar->setValue(0);
    RecordCountEdit->setText("0");
  }
  if (result_ == SessionResult::kDone) {
    Label1->setText("Conversion done.");
    QuitBtn->setText("&Done");
    // The meter is full once the work is: every record converted and the
    // files swapped in.
    ProgressBar->setValue(ProgressBar->maximum());
  }
}

// Ignored during a run; otherwise the dialog closes with accept whatever the result.
void TConvert6Form::QuitBtnClick() {
  if (running_) return;
  accept();
}

// Escape and window close arrive here, so the dialog cannot be closed mid-conversion.
void TConvert6Form::reject() {
  if (!running_) QDialog::reject();
}

void TConvert6Form::InstructionBtnClick() {
  if (!ui_.Confirm("Do you want to open the conversion instructions, Chapter 10 of the User's "
                   "Guide?"))
    return;
  // The instructions are a chapter of the user guide that every program
  // folder holds; the desktop's browser shows it, else our own reader.
  const std::optional<fs::path> guide = FindFileNoCase(program_dir_, kUserGuideFile);
  // With no guide found, the message gives the path where it was expected and nothing is opened.
  if (!guide) {
    ui_.ShowInfo("The conversion instructions are Chapter 10 of the user guide " +
                 PathText(program_dir_ / kUserGuideFile) +
                 ", which is not in the program folder.\n\rThe program folder builder "
                 "installs it: ./run.sh adds it to a program folder that lacks it.");
    return;
  }
  ui_.ShowInfo(
      "We recommend that you print the conversion instructions, Chapter 10 of the User's Guide, "
      "for reference (Print in the guide's window).\n\r"
      "Please study it carefully before proceeding with the conversion.");
  QUrl chapter = QUrl::fromLocalFile(PathQString(*guide));
  // The fragment points the browser at the chapter's anchor, for example a file URL ending in
  // #older.
  chapter.setFragment(kConversionChapter);
  // A null OpenWithDesktop or a false return (no program for the file) falls through to the
  // internal viewer.
  if (OpenWithDesktop && OpenWithDesktop(chapter)) return;
  // The viewer is created once, parented to the dialog, and reused on later clicks.
  if (!reader_) {
    reader_ = new TDocumentViewer(this);
    // Lets the viewer hand a file back to the desktop through the same hook, giving false when the
    // hook is empty or fails.
    reader_->OpenElsewhere = [this](const fs::path& file) {
      return OpenWithDesktop && OpenWithDesktop(QUrl::fromLocalFile(PathQString(file)));
    };
  }
  reader_->ShowDocument(*guide, kConversionChapter);
  // Together with raise and activateWindow, this brings an already open viewer to the front on
  // repeated clicks.
  reader_->show();
  reader_->raise();
  reader_->activateWindow();
}

}  // namespace quillo::lifton
