#pragma once
// A folder tree over the file system: a choice of places (those the window
// adds, such as the data set and the mounted drives, then the user's home and
// the whole computer) above a
// tree of the chosen place's folders. Reports the folder the user selects.
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QFileSystemModel;
class QTreeView;

namespace quillo {

class FolderFilter;

class FolderTree : public QWidget {
  Q_OBJECT
 public:
  explicit FolderTree(QWidget* parent = nullptr);

  // Adds a place in front of the standard ones.
  void AddPlace(const QString& name, const QString& folder);
  // Offers only `folders`, the chosen sub-folders of `parent`, without their
  // own sub-folders and without the standard places: a list to pick from
  // rather than a tree to browse.
  void OfferOnly(const QString& parent, const QStringList& folders);
  // Within `parent` only `folders` are shown, without their sub-folders;
  // the places and every other folder stay to browse.
  void LimitFolder(const QString& parent, const QStringList& folders);
  // Shows the place that holds `folder` and selects it in the tree, once:
  // what the user selects afterwards stands.
  void SelectFolder(const QString& folder);
  QString SelectedFolder() const;
  // A caption before the choice of places, with the letter that reaches it
  // ("Look &in"); none when empty (the default).
  void SetPlacesCaption(const QString& caption);

  QLabel* PlacesLabel;
  QComboBox* Places;
  QTreeView* Tree;

 signals:
  void folderSelected(const QString& folder);

 private:
  void ShowPlace(int index);

  QModelIndex ViewIndex(const QString& folder) const;
  // Whether `path` is `folder` or lies below it (both cleaned).
  static bool Holds(const QString& folder, const QString& path);

  QFileSystemModel* model_;
  FolderFilter* filter_;
  int added_ = 0;
  // The folder asked for, until it has been shown selected or the user has
  // made a choice of their own.
  QString pending_;
};

}  // namespace quillo
