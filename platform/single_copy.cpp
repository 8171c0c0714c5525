#include "platform/single_copy.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "core/io/file_names.h"
#include "core/text/path_text.h"

namespace quillo {

SingleCopy::SingleCopy(const std::filesystem::path& prog_dir)
    : lock_(std::make_unique<QLockFile>(PathQString(prog_dir / file_names::kRunningLock))) {
  // Only a lock whose process is gone is stale; a long run never loses it.
  lock_->setStaleLockTime(0);
  const QByteArray folder = PathQString(prog_dir.lexically_normal()).toUtf8();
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
