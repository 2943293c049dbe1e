/*
 * Keeps passwords for other apps in the app_passwords table, each stored twice: as a digest for
 * lookup by the whole secret, and sealed with the SecretBox key so secretsOf can open it again for
 * token checks. The constructor opens the key file and refuses to start unless its key matches the
 * check kept in server_settings. create enforces the per-account limit inside a transaction.
 * markUsed throttles last-use writes through an in-memory map, guarded by usesLock_, of when each
 * password's use was last written.
 */
#include "app_password_store.h"

#include "logging.h"
#include "security/crypto.h"
#include "storage/store_errors.h"

#include <QSqlQuery>

#include <stdexcept>

namespace orvane::server {

namespace {

// Letters and digits without look-alikes (no i, l, o, 0, 1): 31 characters, 4.95 bits each.
constexpr QLatin1StringView appPasswordAlphabet("abcdefghjkmnpqrstuvwxyz23456789");
// Five groups of four make 20 random characters, about 99 bits at 4.95 bits each, or 24 characters
// with the dashes.
constexpr int appPasswordGroups = 5;
constexpr int appPasswordGroupLength = 4;
constexpr qint64 useWrittenEverySeconds = 60;
constexpr qsizetype usesRememberedAtMost = 10'000;
const QString keyCheckSetting = QStringLiteral("app password key check");

// Each group is drawn separately and the groups are joined with dashes, giving the shape
// xxxx-xxxx-xxxx-xxxx-xxxx.
QString newSecret()
{
  QStringList parts;
  for (int i = 0; i < appPasswordGroups; ++i)
    parts << crypto::randomCharacters(appPasswordAlphabet, appPasswordGroupLength);
  return parts.join(u'-');
}

}  // namespace

AppPasswordStore::AppPasswordStore(ServerContext& context, const QString& keyFile)
    : context_(context), box_(crypto::SecretBox::fromKeyFile(keyFile)), sealedStandIn_(box_.seal(newSecret().toUtf8()))
{
  requireKeyOfStoredPasswords(keyFile);
}

void AppPasswordStore::requireKeyOfStoredPasswords(const QString& keyFile)
{
  const QString check = box_.keyCheck();
  QString stored = context_.db.scalar(QStringLiteral("SELECT value FROM server_settings WHERE name = ?"), {keyCheckSetting}).toString();
  if (stored.isEmpty()) {
    // A database from before the check was kept: its passwords tell whether this is their key.
    const QVariant sealed = context_.db.scalar(QStringLiteral("SELECT sealed_secret FROM app_passwords ORDER BY id LIMIT 1"));
    // A check is written only when the database has no app passwords or its first one opens with
    // this key; otherwise stored stays empty and the comparison below throws.
    if (!sealed.isValid() || box_.open(sealed.toString())) {
      // Servers starting together write one check; each compares its key with the one written.
      context_.db.run(QStringLiteral("INSERT INTO server_settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO NOTHING"),
                      {keyCheckSetting, check});
      // The value is read back rather than assuming this server's own check was written: when
      // another server inserted first, DO NOTHING keeps that value and this key is compared
      // against it.
      stored = context_.db.scalar(QStringLiteral("SELECT value FROM server_settings WHERE name = ?"), {keyCheckSetting}).toString();
    }
  }
  if (stored != check) {
    throw std::runtime_error(QStringLiteral("The key file %1 is not the one the database's passwords for other apps were sealed "
                                            "with: it was replaced, or lost and made anew. Put the original key file back (servers "
                                            "sharing a database share it) and start again.")
                                 .arg(keyFile)
                                 .toStdString());
  }
}

NewAppPassword AppPasswordStore::create(const QString& userId, const QString& name)
{
  NewAppPassword made;
  made.secret = newSecret();
  made.listed = {crypto::randomHex(16), name, context_.nowIso(), {}};
  // The count and the insert share one transaction; an account already holding maxPerAccount gets
  // Conflict before the INSERT runs.
  context_.db.transaction([&] {
    const int held = context_.db.scalar(QStringLiteral("SELECT COUNT(*) FROM app_passwords WHERE user_id = ?"), {userId}).toInt();
    if (held >= maxPerAccount)
      throw Conflict(QStringLiteral("An account can have %1 passwords for other apps. Delete one first.").arg(maxPerAccount));
    // The digest serves findBySecret, and the sealed copy serves secretsOf.
    context_.db.run(QStringLiteral("INSERT INTO app_passwords (id, user_id, name, secret_digest, sealed_secret, created_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {made.listed.id, userId, name, crypto::digest(made.secret), box_.seal(made.secret.toUtf8()),
                     made.listed.createdAt});
  });
  return made;
}

std::vector<AppPassword> AppPasswordStore::ownedBy(const QString& userId) const
{
  // COALESCE turns a never-used password into an empty string, which the API reports as null;
  // ordering by id after created_at keeps passwords made in the same instant in a fixed order.
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT id, name, created_at, COALESCE(last_used_at, '') FROM app_passwords "
                                                  "WHERE user_id = ? ORDER BY created_at, id"),
                                   {userId});
  std::vector<AppPassword> passwords;
  while (rows.next())
    passwords.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString()});
  return passwords;
}

void AppPasswordStore::remove(const QString& userId, const QString& passwordId)
{
  // Matching on both id and user_id makes another account's password id answer NotFound, the same
  // as an unknown id.
  if (!context_.db.scalar(QStringLiteral("SELECT 1 FROM app_passwords WHERE id = ? AND user_id = ?"), {passwordId, userId}).isValid())
    throw NotFound(QStringLiteral("Password not found"));
  context_.db.run(QStringLiteral("DELETE FROM app_passwords WHERE id = ? AND user_id = ?"), {passwordId, userId});
}

void AppPasswordStore::removeAllOf(const QString& userId)
{
  context_.db.run(QStringLiteral("DELETE FROM app_passwords WHERE user_id = ?"), {userId});
}

std::vector<AppSecret> AppPasswordStore::secretsOf(const QString& userId) const
{
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT id, sealed_secret FROM app_passwords WHERE user_id = ?"), {userId});
  std::vector<AppSecret> secrets;
  while (rows.next()) {
    // A row that does not open with this key is skipped rather than failing the whole list.
    if (const std::optional<QByteArray> secret = box_.open(rows.value(1).toString()))
      secrets.push_back({rows.value(0).toString(), QString::fromUtf8(*secret)});
  }
  return secrets;
}

AppSecret AppPasswordStore::standInSecret() const
{
  return {{}, QString::fromUtf8(box_.open(sealedStandIn_).value_or(QByteArray()))};
}

std::optional<std::pair<QString, QString>> AppPasswordStore::findBySecret(const QString& secret) const
{
  // The secret is digested as at create, so only the exact, whole secret finds its row.
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT user_id, id FROM app_passwords WHERE secret_digest = ?"),
                                  {crypto::digest(secret)});
  if (!row.next())
    return std::nullopt;
  return std::pair{row.value(0).toString(), row.value(1).toString()};
}

void AppPasswordStore::markUsed(const QString& passwordId)
{
  const QDateTime now = context_.now();
  {
    const QMutexLocker locked(&usesLock_);
    const auto written = useWrittenAt_.constFind(passwordId);
    // Example: if the use was written at 1000 seconds, a use at 1050 returns here since 1000 >
    // 990; a use at 1061 goes on and writes.
    if (written != useWrittenAt_.cend() && *written > now.toSecsSinceEpoch() - useWrittenEverySeconds)
      return;
    // Past 10,000 remembered passwords the whole map is dropped, so each password's next use
    // writes once more.
    if (useWrittenAt_.size() >= usesRememberedAtMost)
      useWrittenAt_.clear();
    // Noted before the write: a database that refuses it is not asked again on every request.
    useWrittenAt_.insert(passwordId, now.toSecsSinceEpoch());
  }
  try {
    // Servers sharing the database each write once a minute at most; the condition keeps the row's
    // writes as rare.
    context_.db.run(QStringLiteral("UPDATE app_passwords SET last_used_at = ? WHERE id = ? AND "
                                   "(last_used_at IS NULL OR last_used_at < ?)"),
                    {now.toUTC().toString(Qt::ISODateWithMs), passwordId,
                     now.addSecs(-useWrittenEverySeconds).toUTC().toString(Qt::ISODateWithMs)});
  } catch (const std::exception& error) {
    qCWarning(lcServerAccounts).noquote() << "The last use of app password" << passwordId << "was not stored:" << error.what();
  }
}

}  // namespace orvane::server
