#pragma once
// A folder tree over the file system: a choice of places (those the window
// adds, such as the data set and the mounted drives, then the user's home and
// the whole computer) above a
// tree of the chosen place's folders. Reports the folder the user selects.
#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace quillo {

class FolderTree : public QWidget {
  Q_OBJECT
 public:
  explicit FolderTree(QWidget* parent = nullptr);

  // Adds a place in front of the standard ones.
  void AddPlace(const QString& name, const QString& folder);
  // Shows the place that holds `folder` and selects it in the tree.
  void SelectFolder(const QString& folder);
  QString SelectedFolder() const;

  QComboBox* Places;
  QTreeView* Tree;

 signals:
  void folderSelected(const QString& folder);

 private:
  void ShowPlace(int index);

  QFileSystemModel* model_;
  int added_ = 0;
  QString pending_;  // the folder last asked for
};

}  // namespace quillo
