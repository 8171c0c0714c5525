#include "platform/single_copy.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "core/io/file_names.h"

namespace quillo {

SingleCopy::SingleCopy(const std::filesystem::path& prog_dir)
    : lock_(std::make_unique<QLockFile>(
          QString::fromStdString((prog_dir / file_names::kRunningLock).string()))) {
  // Only a lock whose process is gone is stale; a long run never loses it.
  lock_->setStaleLockTime(0);
  const QByteArray folder = QString::fromStdString(prog_dir.lexically_normal().string()).toUtf8();
  server_name_ =
      "quillo-" + QString::fromLatin1(
                      QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

SingleCopy::~SingleCopy() = default;

bool SingleCopy::Acquire() {
  if (!lock_->tryLock(0)) return false;
  server_ = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(server_name_);  // left by a copy that crashed
  if (server_->listen(server_name_)) {
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
      while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->deleteLater();
        if (OnSecondStart) OnSecondStart();
      }
    });
  }
  return true;
}

bool SingleCopy::AskRunningCopyForward() {
  QLocalSocket socket;
  socket.connectToServer(server_name_);
  if (!socket.waitForConnected(1000)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace quillo
