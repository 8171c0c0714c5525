#include "platform/context_help.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quillo {

namespace {

// The property a window names its own chapter in.
constexpr char kOwnChapter[] = "guideChapter";
// The property that tells when a window was last shown, in the order of
// showings and of work begun (the count below).
constexpr char kShownAt[] = "guideShownAt";
quint64 showings = 0;

// The work under way, innermost last: its chapter and when it began.
struct GuideWorkEntry {
  QString anchor;
  quint64 began = 0;
};
std::vector<GuideWorkEntry>& WorkUnderWay() {
  static std::vector<GuideWorkEntry> work;
  return work;
}

// The class's name without its namespace.
std::string PlainClassName(const char* name) {
  const std::string full(name);
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// The chapter the window names itself or its class (or a class it derives
// from) is listed under; empty when it has none of its own.
QString OwnChapter(const QWidget* window) {
  const QString own = window->property(kOwnChapter).toString();
  if (!own.isEmpty()) return own;
  const auto& table = GuideChapterTable();
  for (const QMetaObject* meta = window->metaObject(); meta; meta = meta->superClass()) {
    const auto listed = table.find(PlainClassName(meta->className()));
    if (listed != table.end()) return QString::fromStdString(listed->second);
  }
  return {};
}

// Its own chapter, else that of the window it belongs to, and so on up.
QString ChapterUpward(const QWidget* window) {
  for (const QWidget* at = window; at;
       at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
    const QString chapter = OwnChapter(at);
    if (!chapter.isEmpty()) return chapter;
  }
  return {};
}

class ContextHelpFilter : public QObject {
 public:
  using QObject::QObject;

  GuideOpener opener;
  // The window the user worked in last that has a chapter: a message or a
  // question in front of it, which belongs to no window, is about it.
  QPointer<QWidget> worked_in;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && widget->isWindow()) {
      widget->setProperty(kShownAt, ++showings);
      return false;
    }
    if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
      // Every window that shares the activation hears of it, the main window
      // as well as the dialog over it: the one activated is the one in front.
      QWidget* active = QApplication::activeWindow();
      if (active && !ChapterUpward(active).isEmpty()) worked_in = active;
      return false;
    }
    if (event->type() != QEvent::KeyPress || !opener) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    // The busy window takes no keys of its own: F1 pressed while it stands
    // reaches the window beneath once the work is done (typed_ahead_keys.h).
    if (PlainClassName(widget->window()->metaObject()->className()) == "TXWForm") return false;
    ShowContextHelp(widget);
    return true;
  }
};

ContextHelpFilter* Filter() {
  static QPointer<ContextHelpFilter> filter;
  if (!filter && qApp) {
    filter = new ContextHelpFilter(qApp);
    qApp->installEventFilter(filter);
  }
  return filter;
}

}  // namespace

const std::map<std::string, std::string>& GuideChapterTable() {
  // Anchors of the guide: the chapters' and a few of their sections'.
  static const std::map<std::string, std::string> table = {
      // The main window and what it opens for the list itself.
      {"TQloMain", "main-list"},
      {"TSplashForm", "start"},
      {"TFamilyForm", "main-list"},
      {"TSpeciesSelectForm", "main-list"},
      {"TCreditForm", "start"},
      {"TStartUpForm", "data-sets"},
      {"TCopyForm", "new-data-set"},
      {"TDocumentViewer", "help"},
      {"TContSelForm", "places"},
      // Windows that show what another window asked for.
      {"TQloMess", ""},
      {"TConfirmMess", ""},
      {"TActionMess", ""},
      {"TChoiceForm", ""},
      {"TAttention", ""},
      {"TXWForm", ""},
      {"TNameForm", ""},
      {"TReportNameForm", ""},
      // Recording a sighting.
      {"TDateEntryForm", "record"},
      {"TCommentForm", "record"},
      {"TRecConfirm", "record"},
      {"TSSSelectForm", "subspecies"},
      {"TFieldNoteForm", "record-details"},
      {"TAttrForm", "record-details"},
      {"TAttEnter", "record-details"},
      {"TAttList", "record-details"},
      {"TNewAttForm", "record-details"},
      {"TKeyListForm", "record-details"},
      {"TKeyWordForm", "record-details"},
      {"TBigKeyForm", "record-details"},
      // Listings.
      {"TListCritform", "looking"},
      {"TSequenceForm", "looking"},
      {"TListForm", "looking"},
      {"TStoredListingForm", "stored-listings"},
      {"TEditForm", "editing"},
      {"TSavSpecForm", "editing"},
      // Places.
      {"TPlacesTable", "places"},
      {"TPListForm", "places"},
      {"TSeeForm", "places"},
      {"TSwapPlaceForm", "mass-place-change"},
      {"TScanContsForm", "continent-scan"},
      // Reports.
      {"TRptCritForm", "reports"},
      {"TPrintOptForm", "reports"},
      {"TLegendForm", "reports"},
      {"TColumnForm", "reports"},
      {"TReportForm", "reports"},
      {"TStoredReportForm", "reports"},
      {"TSpreadForm", "reports"},
      {"TSumForm", "reports"},
      {"SummaryListForm", "reports"},
      {"TSmDateForm", "reports"},
      {"TDayCountForm", "reports"},
      // Checklists.
      {"TCLMenu", "checklists"},
      // The checklists of the selected bird (StateCL, Range; Alt+G), which
      // only the chapter on keys tells.
      {"TChecklist", "keys"},
      {"TNatList", "keys"},
      // Trips.
      {"TTripForm", "trips"},
      {"TTripEditForm", "trips"},
      {"TDescEditForm", "trips"},
      // Backups, in the program and in the archiver and the restorer.
      {"TBackupForm", "backup"},
      {"THelpForm", "backup"},
      {"TViewArchiveForm", "backup"},
      {"TSpawnForm", "restore"},
      {"TZipper", "backup"},
      {"TUnZipper", "restore"},
      // Records in and out.
      {"TStreamListForm", "exchange"},
      {"TPalmForm", "palm"},
      {"TeBirdForm", "ebird"},
      {"TManageForm", "ebird-places"},
      {"TLatLongForm", "ebird-places"},
      // The converter.
      {"TConvert6Form", "older"},
      {"TCommentCheckForm", "older"},
      // The master checklist itself.
      {"TBNameForm", "edit-master"},
      {"TUpdateForm", "taxonomy"},
      {"TReNumberForm", "renumber"},
      // Certifying the nation checklists is told with the checklists.
      {"TMatchWMForm", "checklists"},
  };
  return table;
}

const std::map<std::string, std::string>& GuideCommandTable() {
  static const std::map<std::string, std::string> table = {
      // File.
      {"AddNewDataSet1", "new-data-set"},
      {"CurrentDataPreference1", "data-sets"},
      {"FileAttrMen", "record-details"},
      {"FileKWMen", "record-details"},
      {"PlacesZLISTMen", "places"},
      {"ViewContinentsNations1", "places"},
      {"StartSightingRecordStream1", "exchange"},
      {"SuspendSightingRecordStream1", "exchange"},
      {"ClearSightingRecordStream1", "exchange"},
      {"WriteStreamtoFile1", "exchange"},
      {"ReadStreamfromFile1", "exchange"},
      {"InsertRecordsfromStream1", "exchange"},
      {"ViewCurrentStreamInMemory1", "exchange"},
      {"Initialize1", "initialize"},
      {"ImportVersion5Data", "older"},
      // Edit: the master checklist by hand.
      {"AddSpecies1", "edit-master"},
      {"AddFamily1", "edit-master"},
      {"EditSpecies1", "edit-master"},
      {"DeleteSpecies1", "edit-master"},
      // The menu bar's own items.
      {"Listings1", "looking"},
      {"JournalMenu", "journal"},
      {"Places1", "places"},
      {"Checklists1", "checklists"},
      {"Trips1", "trips"},
      {"BackUp", "backup"},
      // Reports, each of them.
      {"SpeciesSeen", "reports"},
      {"SpeciesNotSeen", "reports"},
      {"WorldCLSel", "reports"},
      {"NACLSel", "reports"},
      {"InvokedCLSel", "reports"},
      {"Census12MonthsbyMonth1", "reports"},
      {"CensusNYearsbyMonth", "reports"},
      {"Census10YearsbyYear", "reports"},
      {"Census10DaysbyDay1", "reports"},
      {"StateSummary", "reports"},
      {"StateChecklistSummary", "reports"},
      {"WorldSummary", "reports"},
      {"CountySummary1", "reports"},
      // Utilities.
      {"RSFMen", "trouble"},
      {"RestructureSightingFile1", "long-work"},
      {"FindDupMen", "trouble"},
      {"CertifyDataSet1", "certify"},
      {"CheckWorldRangeData1", "checklists"},
      {"RenumberMasterChecklist1", "renumber"},
      {"SaveSpeciesforEdit1", "editing"},
      {"UpdateMaster", "taxonomy"},
      {"BackupData1", "backup"},
      {"RestoreDataFromDiskette1", "restore"},
      {"PalmOperations2", "palm"},
      {"MassPlaceChange1", "mass-place-change"},
      {"RunningJournalMen", "running-journal"},
      {"ManageeBirdAssociations1", "ebird-places"},
      {"LatLongKey", "ebird-places"},
      {"EBirdExportKey", "ebird"},
      // Help.
      {"AboutQuillo61", "program-folder"},
  };
  return table;
}

void SetGuideChapter(QWidget* window, const QString& anchor) {
  window->setProperty(kOwnChapter, anchor.isEmpty() ? QVariant() : QVariant(anchor));
}

void BeginGuideWork(const QString& anchor) {
  // The filter stamps the windows shown from now on, the work's own.
  Filter();
  WorkUnderWay().push_back({anchor, ++showings});
}

void EndGuideWork() {
  if (!WorkUnderWay().empty()) WorkUnderWay().pop_back();
}

QString GuideChapterOf(const QWidget* window) {
  if (window) {
    window = window->window();
    const QString own = OwnChapter(window);
    if (!own.isEmpty()) return own;
  }
  // The window beneath: the one it was opened over, else the one the user
  // worked in last.
  const QWidget* beneath = nullptr;
  for (const QWidget* at = window && window->parentWidget() ? window->parentWidget()->window()
                                                            : nullptr;
       at && !beneath; at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
    if (!OwnChapter(at).isEmpty()) beneath = at;
  }
  if (!beneath) {
    const ContextHelpFilter* filter = Filter();
    const QWidget* last = filter ? filter->worked_in.data() : nullptr;
    if (last && last != window && last->isVisible() && !ChapterUpward(last).isEmpty())
      beneath = last;
  }
  // Work begun after that window was shown is what a message is about: a
  // command's question over the main list, a step of a window's work.
  if (!WorkUnderWay().empty()) {
    const GuideWorkEntry& work = WorkUnderWay().back();
    if (!beneath || beneath->property(kShownAt).toULongLong() < work.began) return work.anchor;
  }
  if (beneath) return ChapterUpward(beneath);
  return kGuideContents;
}

void FollowAskingWindow(QWidget* picker) {
  const QWidget* asking = QApplication::activeModalWidget();
  if (!asking) asking = QApplication::activeWindow();
  if (!asking || asking == picker) return;
  if (const QString chapter = GuideChapterOf(asking);
      !chapter.isEmpty() && chapter != kGuideContents)
    SetGuideChapter(picker, chapter);
}

void InstallContextHelp(GuideOpener opener) {
  if (ContextHelpFilter* filter = Filter()) filter->opener = std::move(opener);
}

bool ShowContextHelp(QWidget* from) {
  ContextHelpFilter* filter = Filter();
  if (!filter || !filter->opener) return false;
  QWidget* window = from ? from->window() : QApplication::activeWindow();
  const QString anchor = GuideChapterOf(window);
  // Held: the opener may show a window, which changes the one remembered.
  const GuideOpener opener = filter->opener;
  opener(window, anchor);
  return true;
}

}  // namespace quillo
