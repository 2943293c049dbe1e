#include "database.h"

#include "logging.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <stdexcept>
#include <vector>

namespace orvane::server {

namespace {

// Every version of the schema, in order. A database records the versions it has (schema_version)
// and gets the later ones at start, each in one transaction. The first one is written so that
// databases made before versions were recorded pass through it unchanged. Written for both
// SQLite and PostgreSQL; whole numbers are BIGINT (seconds and byte counts pass 32 bits).
const std::vector<std::vector<const char*>> migrations = {
    {
        R"(CREATE TABLE IF NOT EXISTS users (
             id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL UNIQUE,
             password_hash TEXT NOT NULL, mfa_secret TEXT, created_at TEXT NOT NULL,
             failed_sign_ins BIGINT NOT NULL DEFAULT 0, locked_until BIGINT NOT NULL DEFAULT 0))",
        R"(CREATE TABLE IF NOT EXISTS sessions (
             token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
             created_at BIGINT NOT NULL, last_used_at BIGINT NOT NULL DEFAULT 0))",
        R"(CREATE TABLE IF NOT EXISTS pending_second_steps (
             token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
             expires_at BIGINT NOT NULL, attempts BIGINT NOT NULL DEFAULT 0))",
        R"(CREATE TABLE IF NOT EXISTS recovery_codes (
             user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, code_hash TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS reset_codes (
             user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, code_hash TEXT NOT NULL,
             expires_at BIGINT NOT NULL, attempts BIGINT NOT NULL DEFAULT 0))",
        R"(CREATE TABLE IF NOT EXISTS reset_requests (email_digest TEXT NOT NULL, requested_at BIGINT NOT NULL))",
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
             song_id TEXT NOT NULL REFERENCES songs(id) ON DELETE CASCADE, position BIGINT NOT NULL,
             PRIMARY KEY (playlist_id, song_id)))",
        R"(CREATE TABLE IF NOT EXISTS upload_sessions (
             id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
             file_name TEXT NOT NULL, size BIGINT NOT NULL, received BIGINT NOT NULL DEFAULT 0,
             chunk_size BIGINT NOT NULL, updated_at BIGINT NOT NULL))",
    },
    // Addresses are one account whatever their case, on both databases.
    {"CREATE UNIQUE INDEX IF NOT EXISTS users_by_email ON users (lower(email))"},
    // The device channel shared by the servers of one PostgreSQL database: who is online where,
    // and the frames on their way between servers.
    {
        R"(CREATE TABLE IF NOT EXISTS channel_devices (
             user_id TEXT NOT NULL, device_id TEXT NOT NULL, name TEXT NOT NULL, platform TEXT NOT NULL,
             process_id TEXT NOT NULL, joined_at BIGINT NOT NULL, seen_at BIGINT NOT NULL,
             PRIMARY KEY (user_id, device_id)))",
        R"(CREATE TABLE IF NOT EXISTS channel_frames (
             id TEXT PRIMARY KEY, process_id TEXT NOT NULL, user_id TEXT NOT NULL, to_device TEXT NOT NULL,
             from_device TEXT NOT NULL, frame TEXT NOT NULL, sent_at BIGINT NOT NULL))",
    },
    // The search index (see onlyFor).
    {},
    // Each song's integrated loudness and sample peak, for players that level songs; songs stored
    // before are measured in the background (LoudnessBackfill).
    {
        "ALTER TABLE songs ADD COLUMN loudness_lufs DOUBLE PRECISION",
        "ALTER TABLE songs ADD COLUMN sample_peak DOUBLE PRECISION",
        R"(CREATE TABLE IF NOT EXISTS loudness_pending (
             song_id TEXT PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE))",
        "INSERT INTO loudness_pending (song_id) SELECT id FROM songs",
    },
    // The search index, kept whole (see onlyFor).
    {},
    // Guesses at an account's secrets, counted per scope (a source, all sources, authenticator
    // codes, reset codes) with the lock they lead to; the last authenticator step used, so no code
    // signs in twice; sign-up attempts per source.
    {
        R"(CREATE TABLE IF NOT EXISTS sign_in_failures (
             user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, scope TEXT NOT NULL,
             window_start BIGINT NOT NULL, failures BIGINT NOT NULL, locked_until BIGINT NOT NULL DEFAULT 0,
             PRIMARY KEY (user_id, scope)))",
        R"(CREATE TABLE IF NOT EXISTS totp_steps (
             user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, last_step BIGINT NOT NULL))",
        "CREATE TABLE IF NOT EXISTS sign_up_attempts (source TEXT NOT NULL, attempted_at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sign_up_attempts_by_source ON sign_up_attempts (source, attempted_at)",
    },
    // Other apps (the OpenSubsonic API under /rest/): each song's album, read from its file's tags
    // (songs stored before are read in the background, TagsBackfill), albums and artists starred,
    // plays, the play queue, and the passwords made for other apps.
    {
        "ALTER TABLE songs ADD COLUMN album TEXT",
        "ALTER TABLE songs ADD COLUMN album_artist TEXT",
        "ALTER TABLE songs ADD COLUMN track_number BIGINT",
        "ALTER TABLE songs ADD COLUMN disc_number BIGINT",
        "ALTER TABLE songs ADD COLUMN year BIGINT",
        "ALTER TABLE songs ADD COLUMN genre TEXT",
        "ALTER TABLE songs ADD COLUMN duration_ms BIGINT",
        "ALTER TABLE songs ADD COLUMN album_id TEXT",
        "ALTER TABLE songs ADD COLUMN artist_id TEXT",
        "CREATE INDEX IF NOT EXISTS songs_by_album ON songs (album_id)",
        "CREATE INDEX IF NOT EXISTS songs_by_artist ON songs (artist_id)",
        R"(CREATE TABLE IF NOT EXISTS tags_pending (
             song_id TEXT PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE))",
        "INSERT INTO tags_pending (song_id) SELECT id FROM songs WHERE TRUE ON CONFLICT DO NOTHING",
        R"(CREATE TABLE IF NOT EXISTS album_stars (
             user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, album_id TEXT NOT NULL,
             starred_at TEXT NOT NULL, PRIMARY KEY (user_id, album_id)))",
        R"(CREATE TABLE IF NOT EXISTS artist_stars (
             user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, artist_id TEXT NOT NULL,
             starred_at TEXT NOT NULL, PRIMARY KEY (user_id, artist_id)))",
        R"(CREATE TABLE IF NOT EXISTS plays (
             user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
             song_id TEXT NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
             play_count BIGINT NOT NULL, last_played_at TEXT NOT NULL, PRIMARY KEY (user_id, song_id)))",
        R"(CREATE TABLE IF NOT EXISTS play_queues (
             user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, song_ids TEXT NOT NULL,
             current_id TEXT, position_ms BIGINT NOT NULL, changed_at TEXT NOT NULL, changed_by TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS app_passwords (
             id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
             name TEXT NOT NULL, secret_digest TEXT NOT NULL UNIQUE, sealed_secret TEXT NOT NULL,
             created_at TEXT NOT NULL, last_used_at TEXT))",
        "CREATE INDEX IF NOT EXISTS app_passwords_by_user ON app_passwords (user_id)",
    },
    // Values the server keeps about itself, by name: the check that the app passwords' key file is
    // the one they were sealed with.
    {"CREATE TABLE IF NOT EXISTS server_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)"},
};

// Steps of a version that only one of the databases takes: the search index, which each builds
// its own way. Song names and artists are found by any part of them, which no ordinary index
// serves: PostgreSQL indexes their trigrams (pg_trgm, an extension a database owner may add),
// SQLite keeps an FTS5 table with the trigram tokenizer, filled by triggers.
std::vector<const char*> onlyFor(Database::Dialect dialect, qint64 version)
{
  // New songs go into PostgreSQL's trigram indexes at once: left in the indexes' pending list (until
  // a vacuum, which thousands of uploads may not bring on), they were read on every search, which
  // took ten times as long.
  if (version == 6 && dialect == Database::Dialect::postgresql) {
    return {"ALTER INDEX IF EXISTS songs_name_trigrams SET (fastupdate = off)",
            "ALTER INDEX IF EXISTS songs_artist_trigrams SET (fastupdate = off)",
            "SELECT gin_clean_pending_list(i) FROM unnest(ARRAY[to_regclass('songs_name_trigrams'), "
            "to_regclass('songs_artist_trigrams')]) AS i WHERE i IS NOT NULL"};
  }
  if (version != 4)
    return {};
  if (dialect == Database::Dialect::postgresql) {
    return {"CREATE EXTENSION IF NOT EXISTS pg_trgm",
            "CREATE INDEX IF NOT EXISTS songs_name_trigrams ON songs USING gin (lower(song_name) gin_trgm_ops)",
            "CREATE INDEX IF NOT EXISTS songs_artist_trigrams ON songs USING gin (lower(artist) gin_trgm_ops)"};
  }
  return {"CREATE VIRTUAL TABLE IF NOT EXISTS songs_search USING fts5(song_name, artist, content='songs', "
          "content_rowid='rowid', tokenize='trigram')",
          "CREATE TRIGGER IF NOT EXISTS songs_search_insert AFTER INSERT ON songs BEGIN "
          "INSERT INTO songs_search (rowid, song_name, artist) VALUES (new.rowid, new.song_name, new.artist); END",
          "CREATE TRIGGER IF NOT EXISTS songs_search_delete AFTER DELETE ON songs BEGIN "
          "INSERT INTO songs_search (songs_search, rowid, song_name, artist) "
          "VALUES ('delete', old.rowid, old.song_name, old.artist); END",
          "CREATE TRIGGER IF NOT EXISTS songs_search_update AFTER UPDATE OF song_name, artist ON songs BEGIN "
          "INSERT INTO songs_search (songs_search, rowid, song_name, artist) "
          "VALUES ('delete', old.rowid, old.song_name, old.artist); "
          "INSERT INTO songs_search (rowid, song_name, artist) VALUES (new.rowid, new.song_name, new.artist); END",
          "INSERT INTO songs_search (songs_search) VALUES ('rebuild')"};
}

bool isPostgresAddress(const QString& location)
{
  return location.startsWith(QStringLiteral("postgresql://")) || location.startsWith(QStringLiteral("postgres://"));
}

// postgresql://user[:password]@host[:port]/database; without a password libpq's own ways apply
// (PGPASSWORD, ~/.pgpass).
QSqlDatabase postgresConnection(const QString& location, const QString& name)
{
  const QUrl address(location);
  const QString database = address.path().mid(1);
  if (!address.isValid() || address.host().isEmpty() || database.isEmpty())
    throw std::runtime_error("Bad database address: give postgresql://user@host[:port]/database");
  QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  connection.setHostName(address.host());
  connection.setPort(address.port(5432));
  connection.setDatabaseName(database);
  connection.setUserName(address.userName(QUrl::FullyDecoded));
  if (!address.password().isEmpty())
    connection.setPassword(address.password(QUrl::FullyDecoded));
  // No request waits long on a database that went away: connecting gives up after 5 s, and sent
  // statements that get no answer (a cut network) after 10 s.
  connection.setConnectOptions(QStringLiteral("connect_timeout=5;keepalives_idle=10;keepalives_interval=5;"
                                              "keepalives_count=2;tcp_user_timeout=10000"));
  return connection;
}

}  // namespace

Database::Database(const QString& location)
    : location_(location),
      namePrefix_(QStringLiteral("orvane-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      dialect_(isPostgresAddress(location) ? Dialect::postgresql : Dialect::sqlite)
{
  connection();
  if (dialect_ == Dialect::sqlite)
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
  migrate();
}

Database::~Database()
{
  // The worker threads have ended by now; their connections go with this one.
  for (const auto& [thread, connection] : connections_) {
    connection->prepared.clear();
    QSqlDatabase::removeDatabase(connection->name);
  }
}

Database::ThreadConnection& Database::connection() const
{
  const QMutexLocker locked(&connectionsMutex_);
  std::unique_ptr<ThreadConnection>& entry = connections_[QThread::currentThread()];
  if (!entry) {
    const bool first = connections_.size() == 1;
    const QString name = namePrefix_ + u'-' + QString::number(connections_.size());
    try {
      open(name);
    } catch (const std::runtime_error&) {
      // Only the first connection, made at start, fails the server; later ones wait for the
      // database like any statement.
      if (first)
        throw;
      throw DatabaseUnavailable();
    }
    entry = std::make_unique<ThreadConnection>(ThreadConnection{name});
  }
  return *entry;
}

void Database::open(const QString& name) const
{
  QSqlDatabase database;
  if (dialect_ == Dialect::postgresql) {
    database = postgresConnection(location_, name);
  } else {
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(location_);
    // Writers on other threads' connections are waited for, not failed.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  }
  if (!database.open()) {
    const QString failure = database.lastError().text();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw std::runtime_error((QStringLiteral("Cannot open the database: ") + failure).toStdString());
  }
  if (dialect_ == Dialect::sqlite)
    QSqlQuery(database).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void Database::migrate()
{
  // Several server processes may start together on one PostgreSQL database: one migrates at a time.
  if (dialect_ == Dialect::postgresql)
    run(QStringLiteral("SELECT pg_advisory_lock(7301)"));
  run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)"));
  if (dialect_ == Dialect::sqlite)
    addSessionUseColumn();
  const qint64 present = scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")).toLongLong();
  for (qint64 version = present + 1; version <= qint64(migrations.size()); ++version) {
    transaction([&] {
      for (const char* statement : migrations[size_t(version - 1)]) {
        if (!addsPresentColumn(QString::fromUtf8(statement)))
          run(QString::fromUtf8(statement));
      }
      for (const char* statement : onlyFor(dialect_, version))
        run(QString::fromUtf8(statement));
      run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version});
    });
  }
  if (dialect_ == Dialect::postgresql)
    run(QStringLiteral("SELECT pg_advisory_unlock(7301)"));
}

bool Database::addsPresentColumn(const QString& statement)
{
  // A step taken again (its record lost) finds its columns there already; SQLite knows no
  // "ADD COLUMN IF NOT EXISTS".
  static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\\w+) "));
  const QRegularExpressionMatch match = addColumn.match(statement);
  if (!match.hasMatch())
    return false;
  const QString table = match.captured(1);
  const QString column = match.captured(2);
  if (dialect_ == Dialect::sqlite)
    return scalar(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column}).isValid();
  return scalar(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                               "AND table_name = ? AND column_name = ?"),
                {table, column})
      .isValid();
}

void Database::addSessionUseColumn()
{
  // SQLite databases made before sessions expired: their sessions count as used when made.
  if (!scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sessions'")).isValid())
    return;
  if (!scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'last_used_at'")).isValid()) {
    run(QStringLiteral("ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0"));
    run(QStringLiteral("UPDATE sessions SET last_used_at = created_at"));
  }
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values)
{
  reconnectIfLost();
  try {
    return execute(sql, values);
  } catch (const std::runtime_error& failure) {
    if (dialect_ == Dialect::sqlite || connectionAnswers())
      throw;
    markLost(failure.what());
    if (connection().transactionDepth > 0)
      throw DatabaseUnavailable();
    reconnectIfLost();
    return execute(sql, values);
  }
}

QSqlQuery Database::execute(const QString& sql, const QVariantList& values)
{
  // PostgreSQL prepares no schema statements; those never take values, so they run as they are.
  if (values.size() == 0) {
    QSqlQuery query(db());
    if (!query.exec(sql))
      throw std::runtime_error((QStringLiteral("Statement failed: ") + query.lastError().text()).toStdString());
    releaseSnapshot(query);
    return query;
  }
  QSqlQuery query = prepared(sql);
  int position = 0;
  for (const QVariant& value : values)
    query.bindValue(position++, value);
  if (!query.exec())
    throw std::runtime_error((QStringLiteral("Statement failed: ") + query.lastError().text()).toStdString());
  releaseSnapshot(query);
  return query;
}

void Database::releaseSnapshot(QSqlQuery& query) const
{
  // A SQLite statement that has rows left holds its read snapshot, and this connection's next write
  // then fails at once ("database is locked") if another connection wrote meanwhile; callers keep
  // rows while they write. The rows are read ahead into the query's cache, which ends the
  // statement; the caller reads them from there as before.
  if (dialect_ != Dialect::sqlite || !query.isSelect())
    return;
  query.last();
  query.seek(-1);
}

QSqlQuery Database::prepared(const QString& sql)
{
  // Preparing costs PostgreSQL two more round trips (PREPARE, DEALLOCATE) than the statement
  // itself, so each connection keeps its statements prepared. SQLite prepares in-process; a kept
  // statement there would hold its read snapshot open between uses.
  ThreadConnection& current = connection();
  if (dialect_ == Dialect::postgresql) {
    if (const auto kept = current.prepared.constFind(sql); kept != current.prepared.cend())
      return *kept;
  }
  QSqlQuery query(db());
  if (!query.prepare(sql))
    throw std::runtime_error((QStringLiteral("Bad statement: ") + query.lastError().text()).toStdString());
  if (dialect_ == Dialect::postgresql)
    current.prepared.insert(sql, query);
  return query;
}

void Database::begin()
{
  if (dialect_ == Dialect::postgresql) {
    db().transaction();
    return;
  }
  // SQLite's write lock is taken here, waiting (the busy timeout) for another connection's writer.
  // A deferred transaction would take it at its first write, holding a read snapshot by then, and
  // SQLite fails such a write at once ("database is locked") instead of waiting.
  QSqlQuery begin(db());
  if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
    throw std::runtime_error((QStringLiteral("The transaction could not begin: ") + begin.lastError().text()).toStdString());
}

void Database::commit()
{
  QSqlDatabase connection = db();
  if (connection.commit())
    return;
  const QString failure = connection.lastError().text();
  // A SQLite commit that fails (busy past the timeout, an I/O error) leaves the transaction open,
  // holding the write lock; it is ended here so that the connection can begin the next one.
  if (dialect_ == Dialect::sqlite)
    connection.rollback();
  if (dialect_ == Dialect::postgresql && !connectionAnswers()) {
    markLost(qPrintable(failure));
    throw DatabaseUnavailable();
  }
  throw std::runtime_error((QStringLiteral("The transaction could not be committed: ") + failure).toStdString());
}

// Whether the failure was the statement's own (the connection still answers) or the connection's.
bool Database::connectionAnswers()
{
  QSqlQuery probe(db());
  return probe.exec(QStringLiteral("SELECT 1"));
}

void Database::markLost(const char* failure)
{
  connection().lost = true;
  // Every thread's connection notices on its own; the log tells of the outage once.
  if (!outage_.exchange(true))
    qCWarning(lcServerStorage).noquote() << "The database cannot be reached; requests are answered 503 until it is back:" << failure;
}

void Database::reconnectIfLost()
{
  ThreadConnection& current = connection();
  if (!current.lost)
    return;
  // Statements prepared on the old connection are gone with it.
  current.prepared.clear();
  QSqlDatabase database = db();
  database.close();
  if (!database.open())
    throw DatabaseUnavailable();
  current.lost = false;
  if (outage_.exchange(false))
    qCWarning(lcServerStorage).noquote() << "The database is reachable again";
  if (QThread::currentThread() == thread())
    Q_EMIT reconnected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
  QSqlQuery query = run(sql, values);
  return query.next() ? query.value(0) : QVariant();
}

}  // namespace orvane::server
