#include "platform/folder_tree.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillo {

// Shows every folder, or, once limited, under one parent only the folders
// offered and nothing below them. A folder has an arrow to open only when it
// holds a folder the tree would show.
class FolderFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void Limit(const QString& parent, const QStringList& folders) {
    parent_ = QDir::cleanPath(parent);
    offered_.clear();
    for (const QString& folder : folders) offered_.insert(QDir::cleanPath(folder));
    invalidateFilter();
  }

  // The model has finished reading `path`: from now on its rows say what
  // the folder holds.
  void Loaded(const QString& path) { loaded_.insert(QDir::cleanPath(path)); }

  bool hasChildren(const QModelIndex& parent) const override {
    if (!parent.isValid()) return QSortFilterProxyModel::hasChildren(parent);
    auto* files = static_cast<QFileSystemModel*>(sourceModel());
    const QModelIndex source = mapToSource(parent);
    const QString path = QDir::cleanPath(files->filePath(source));
    if (Offered(path)) return false;  // offered without what they hold
    // A folder already read shows what it holds. The model claims children
    // for every folder it has not read, and none for one it is still
    // reading, so until it has finished the folder is looked at on disk.
    if (rowCount(parent) > 0) return true;
    if (!files->canFetchMore(source) && loaded_.contains(path)) return false;
    QDirIterator folders(path, QDir::AllDirs | QDir::NoDotAndDotDot);
    return folders.hasNext();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (parent_.isEmpty()) return true;
    auto* files = static_cast<QFileSystemModel*>(sourceModel());
    const QString path = QDir::cleanPath(files->filePath(files->index(row, 0, parent)));
    if (!path.startsWith(parent_ + '/')) return true;  // the parent's own ancestors
    return offered_.contains(path);
  }

 private:
  // A folder below the limited parent: one of those offered.
  bool Offered(const QString& path) const {
    return !parent_.isEmpty() && path.startsWith(parent_ + '/');
  }

  QString parent_;
  QSet<QString> offered_;
  QSet<QString> loaded_;
};

FolderTree::FolderTree(QWidget* parent) : QWidget(parent) {
  Places = new QComboBox(this);
  Places->setObjectName("Places");
  Tree = new QTreeView(this);
  Tree->setObjectName("Tree");
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setReadOnly(true);
  model_->setRootPath(QStringLiteral("/"));
  filter_ = new FolderFilter(this);
  filter_->setSourceModel(model_);
  connect(model_, &QFileSystemModel::directoryLoaded, this,
          [this](const QString& path) { filter_->Loaded(path); });
  Tree->setModel(filter_);
  for (int column = 1; column < model_->columnCount(); ++column) Tree->hideColumn(column);
  Tree->header()->hide();
  Places->addItem(QStringLiteral("Home folder"), QDir::homePath());
  Places->addItem(QStringLiteral("Computer"), QStringLiteral("/"));
  PlacesLabel = new QLabel(this);
  PlacesLabel->setObjectName("PlacesLabel");
  PlacesLabel->setBuddy(Places);
  PlacesLabel->hide();
  auto* places_row = new QHBoxLayout;
  places_row->addWidget(PlacesLabel);
  places_row->addWidget(Places, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(places_row);
  layout->addWidget(Tree, 1);
  connect(Places, &QComboBox::currentIndexChanged, this, [this](int index) {
    pending_.clear();  // the user went elsewhere
    ShowPlace(index);
  });
  connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            QString folder = model_->filePath(filter_->mapToSource(current));
            // Another folder than the one asked for is the user's choice,
            // and it stands.
            if (QDir::cleanPath(folder) != pending_) pending_.clear();
            emit folderSelected(folder);
          });
  connect(Tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // The tree opens the folder asked for and its parents itself; any other
    // folder opened is the user's doing.
    if (pending_.isEmpty()) return;
    QString opened = QDir::cleanPath(model_->filePath(filter_->mapToSource(index)));
    if (!Holds(opened, pending_)) pending_.clear();
  });
  // The model reads folders in the background: the folder asked for is
  // scrolled to and kept selected while its parents are read, until the
  // folder that holds it has been read. After that, and once the user has
  // chosen or opened another folder, loading never moves the selection.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    if (pending_.isEmpty()) return;
    QModelIndex index = ViewIndex(pending_);
    if (!index.isValid()) return;
    Tree->scrollTo(index);
    if (Tree->currentIndex() != index) Tree->setCurrentIndex(index);
    if (QDir::cleanPath(loaded) == QFileInfo(pending_).path()) pending_.clear();
  });
  ShowPlace(0);
}

bool FolderTree::Holds(const QString& folder, const QString& path) {
  return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

void FolderTree::AddPlace(const QString& name, const QString& folder) {
  QSignalBlocker block(Places);
  Places->insertItem(added_++, name, folder);
}

void FolderTree::OfferOnly(const QString& parent, const QStringList& folders) {
  {
    QSignalBlocker block(Places);
    while (Places->count() > added_) Places->removeItem(added_);
  }
  filter_->Limit(parent, folders);
  Tree->setItemsExpandable(false);
  Tree->setRootIsDecorated(false);
  ShowPlace(Places->currentIndex());
}

void FolderTree::LimitFolder(const QString& parent, const QStringList& folders) {
  filter_->Limit(parent, folders);
  ShowPlace(Places->currentIndex());
}

QModelIndex FolderTree::ViewIndex(const QString& folder) const {
  return filter_->mapFromSource(model_->index(folder));
}

void FolderTree::ShowPlace(int index) {
  if (index < 0) return;
  Tree->setRootIndex(ViewIndex(Places->itemData(index).toString()));
}

void FolderTree::SelectFolder(const QString& folder) {
  // The model names folders by their absolute paths.
  QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The most specific place that holds the folder below it, so that the
  // folder is a row to be seen selected (a tree's root is not one of its
  // rows); a place that is the folder itself only when none holds it.
  int best = -1;
  int best_length = -1;
  bool best_below = false;
  for (int i = 0; i < Places->count(); ++i) {
    QString place = QDir::cleanPath(Places->itemData(i).toString());
    if (!Holds(place, path)) continue;
    const bool below = place != path;
    if (below != best_below ? below : place.size() > best_length) {
      best = i;
      best_length = static_cast<int>(place.size());
      best_below = below;
    }
  }
  if (best < 0) best = Places->count() - 1;
  {
    QSignalBlocker block(Places);
    Places->setCurrentIndex(best);
  }
  ShowPlace(best);
  pending_ = path;
  QModelIndex index = ViewIndex(path);
  if (!index.isValid()) return;
  Tree->expand(index);
  Tree->scrollTo(index);
  Tree->setCurrentIndex(index);
}

void FolderTree::SetPlacesCaption(const QString& caption) {
  PlacesLabel->setText(caption);
  PlacesLabel->setVisible(!caption.isEmpty());
}

QString FolderTree::SelectedFolder() const {
  return model_->filePath(filter_->mapToSource(Tree->currentIndex()));
}

}  // namespace quillo
