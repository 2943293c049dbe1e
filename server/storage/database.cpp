#include "database.h"

#include <QSqlError>
#include <QUuid>

#include <stdexcept>

namespace orvane::server {

namespace {

const char* const schema[] = {
    R"(CREATE TABLE IF NOT EXISTS users (
         id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
         password_hash TEXT NOT NULL, mfa_secret TEXT, created_at TEXT NOT NULL,
         failed_sign_ins INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS sessions (
         token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         created_at INTEGER NOT NULL, last_used_at INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS pending_second_steps (
         token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS recovery_codes (
         user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, code_hash TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS reset_codes (
         user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, code_hash TEXT NOT NULL,
         expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS reset_requests (email_digest TEXT NOT NULL, requested_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS reset_requests_by_email ON reset_requests (email_digest, requested_at)",
    R"(CREATE TABLE IF NOT EXISTS songs (
         id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         song_name TEXT NOT NULL, artist TEXT NOT NULL, hex_code TEXT NOT NULL, lyrics TEXT,
         created_at TEXT NOT NULL, audio_file TEXT NOT NULL, cover_file TEXT NOT NULL,
         waveform TEXT, share_token TEXT UNIQUE))",
    "CREATE INDEX IF NOT EXISTS songs_by_date ON songs (created_at DESC, id DESC)",
    R"(CREATE TABLE IF NOT EXISTS favorites (
         user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         song_id TEXT NOT NULL REFERENCES songs(id) ON DELETE CASCADE, PRIMARY KEY (user_id, song_id)))",
    R"(CREATE TABLE IF NOT EXISTS playlists (
         id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         name TEXT NOT NULL, created_at TEXT NOT NULL, share_token TEXT UNIQUE))",
    R"(CREATE TABLE IF NOT EXISTS playlist_songs (
         playlist_id TEXT NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
         song_id TEXT NOT NULL REFERENCES songs(id) ON DELETE CASCADE, position INTEGER NOT NULL,
         PRIMARY KEY (playlist_id, song_id)))",
    R"(CREATE TABLE IF NOT EXISTS upload_sessions (
         id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         file_name TEXT NOT NULL, size INTEGER NOT NULL, received INTEGER NOT NULL DEFAULT 0,
         chunk_size INTEGER NOT NULL, updated_at INTEGER NOT NULL))",
};

}  // namespace

Database::Database(const QString& path)
    : connectionName_(QStringLiteral("orvane-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
  QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  database.setDatabaseName(path);
  if (!database.open())
    throw std::runtime_error((QStringLiteral("Cannot open the database: ") + database.lastError().text()).toStdString());
  run(QStringLiteral("PRAGMA foreign_keys = ON"));
  run(QStringLiteral("PRAGMA journal_mode = WAL"));
  createSchema();
}

Database::~Database()
{
  QSqlDatabase::database(connectionName_).close();
  QSqlDatabase::removeDatabase(connectionName_);
}

void Database::createSchema()
{
  for (const char* statement : schema)
    run(QString::fromUtf8(statement));
  // Databases made before sessions expired: their sessions count as used when they were made.
  if (!scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'last_used_at'")).isValid()) {
    run(QStringLiteral("ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0"));
    run(QStringLiteral("UPDATE sessions SET last_used_at = created_at"));
  }
}

QSqlQuery Database::run(const QString& sql, std::initializer_list<QVariant> values)
{
  QSqlQuery query(db());
  if (!query.prepare(sql))
    throw std::runtime_error((QStringLiteral("Bad statement: ") + query.lastError().text()).toStdString());
  for (const QVariant& value : values)
    query.addBindValue(value);
  if (!query.exec())
    throw std::runtime_error((QStringLiteral("Statement failed: ") + query.lastError().text()).toStdString());
  return query;
}

QVariant Database::scalar(const QString& sql, std::initializer_list<QVariant> values)
{
  QSqlQuery query = run(sql, values);
  return query.next() ? query.value(0) : QVariant();
}

}  // namespace orvane::server
