#include "platform/single_copy.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <system_error>

#include "core/io/file_names.h"
#include "core/io/lock_file.h"

namespace quillo {

namespace fs = std::filesystem;

SingleCopy::SingleCopy(fs::path lock_file, QString server_name)
    : lock_file_(std::move(lock_file)), server_name_(std::move(server_name)) {}

SingleCopy::~SingleCopy() {
  server_.reset();
  if (fd_ < 0) return;
  // Removed while still held, so no start takes the file being removed for
  // a free one (TakeLockFile looks at the name again once it holds it).
  ::unlink(lock_file_.c_str());
  ::close(fd_);
}

SingleCopy::Start SingleCopy::Begin() {
  int fd = -1;
  switch (TakeLockFile(lock_file_, fd, true)) {
    case LockFileState::kTaken:
      fd_ = fd;
      // No copy of this folder runs: a server of that name was left by one
      // that died.
      if (!server_name_.isEmpty()) QLocalServer::removeServer(server_name_);
      Listen();
      return Start::kFirst;
    case LockFileState::kHeld:
      return AskRunningCopyForward() ? Start::kBroughtForward : Start::kAnotherRuns;
    case LockFileState::kMissing:
    case LockFileState::kUnsure:
      break;
  }
  // A folder where no lock can be made or taken (read-only, or a drive that
  // takes none): a copy that answers runs; else this one goes on unguarded
  // rather than never.
  if (!server_name_.isEmpty() && AskRunningCopyForward()) return Start::kBroughtForward;
  Listen();
  return Start::kFirst;
}

void SingleCopy::Listen() {
  if (server_name_.isEmpty()) return;
  server_ = std::make_unique<QLocalServer>();
  if (!server_->listen(server_name_)) {
    server_.reset();
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      socket->deleteLater();
      if (OnSecondStart) OnSecondStart();
    }
  });
}

bool SingleCopy::AskRunningCopyForward() {
  if (server_name_.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(server_name_);
  if (!socket.waitForConnected(1000)) return false;
  socket.disconnectFromServer();
  return true;
}

fs::path RunningLockIn(const fs::path& prog_dir) {
  return prog_dir / file_names::kRunningLock;
}

QString BringForwardServerName(const fs::path& prog_dir) {
  std::error_code error;
  fs::path folder = fs::absolute(prog_dir, error);
  if (!error) folder = fs::weakly_canonical(folder, error);
  if (error) folder = prog_dir.lexically_normal();
  const QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + ":" +
                         QByteArray::fromStdString(folder.string());
  return "quillo-" + QString::fromLatin1(
                         QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

}  // namespace quillo
