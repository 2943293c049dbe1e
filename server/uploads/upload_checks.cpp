#include "upload_checks.h"

#include <QFile>

namespace orvane::server {

// Shared with every turn, so a turn dropped on a worker after the server is gone still finds it.
struct UploadChecks::Turn::Holders {
  QMutex mutex;
  QSet<QString> userIds;
};

UploadChecks::Turn::~Turn()
{
  if (!file_.isEmpty())
    QFile::remove(file_);
  const QMutexLocker locker(&holders_->mutex);
  holders_->userIds.remove(userId_);
}

UploadChecks::UploadChecks() : holders_(std::make_shared<Turn::Holders>()) {}

std::shared_ptr<UploadChecks::Turn> UploadChecks::take(const QString& userId)
{
  const QMutexLocker locker(&holders_->mutex);
  if (holders_->userIds.contains(userId))
    return nullptr;
  holders_->userIds.insert(userId);
  return std::shared_ptr<Turn>(new Turn(holders_, userId));
}

}  // namespace orvane::server
