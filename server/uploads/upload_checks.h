#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>

namespace orvane::server {

// Whose uploads are being checked: one account checks one file at a time, so that an account
// cannot take every checking worker from everybody else with files that are slow to read.
class UploadChecks {
public:
  // An account's turn, from taking its upload until its song is made or refused. Dropped, it
  // frees the turn and removes the upload's file, whichever way the check ended (a client that
  // left, a busy server, a refusal); a song that adopted the file has moved it away already.
  class Turn {
  public:
    ~Turn();
    void ownFile(const QString& path) { file_ = path; }

  private:
    friend class UploadChecks;
    struct Holders;
    Turn(std::shared_ptr<Holders> holders, QString userId) : holders_(std::move(holders)), userId_(std::move(userId)) {}
    std::shared_ptr<Holders> holders_;
    QString userId_;
    QString file_;
  };

  UploadChecks();
  // None while the account's previous upload is still being checked.
  std::shared_ptr<Turn> take(const QString& userId);

private:
  std::shared_ptr<Turn::Holders> holders_;
};

}  // namespace orvane::server
