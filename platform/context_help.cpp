#include "platform/context_help.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace quillo {

namespace {

// The property a window names its own chapter in.
constexpr char kOwnChapter[] = "guideChapter";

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
    if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
      if (!ChapterUpward(widget).isEmpty()) worked_in = widget;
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
      {"TSSSelectForm", "record"},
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
      {"TScanContsForm", "places"},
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
      {"TChecklist", "checklists"},
      {"TNatList", "checklists"},
      // Trips.
      {"TTripForm", "trips"},
      {"TTripEditForm", "trips"},
      {"TDescEditForm", "trips"},
      // Backups, in the program and in the archiver and the restorer.
      {"TBackupForm", "backup"},
      {"THelpForm", "backup"},
      {"TViewArchiveForm", "backup"},
      {"TSpawnForm", "backup"},
      {"TZipper", "backup"},
      {"TUnZipper", "backup"},
      // Records in and out.
      {"TStreamListForm", "exchange"},
      {"TPalmForm", "exchange"},
      {"TeBirdForm", "ebird"},
      {"TManageForm", "ebird-places"},
      {"TLatLongForm", "ebird-places"},
      // The converter.
      {"TConvert6Form", "older"},
      {"TCommentCheckForm", "older"},
      // The master checklist itself.
      {"TBNameForm", "taxonomy"},
      {"TUpdateForm", "taxonomy"},
      {"TReNumberForm", "taxonomy"},
      {"TMatchWMForm", "taxonomy"},
  };
  return table;
}

void SetGuideChapter(QWidget* window, const QString& anchor) {
  window->setProperty(kOwnChapter, anchor.isEmpty() ? QVariant() : QVariant(anchor));
}

QString GuideChapterOf(const QWidget* window) {
  if (window) {
    const QString chapter = ChapterUpward(window->window());
    if (!chapter.isEmpty()) return chapter;
  }
  if (const ContextHelpFilter* filter = Filter()) {
    const QWidget* last = filter->worked_in;
    if (last && last != window && last->isVisible()) {
      const QString chapter = ChapterUpward(last);
      if (!chapter.isEmpty()) return chapter;
    }
  }
  return kGuideContents;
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
