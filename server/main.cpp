// orvane-server: the self-hostable reference server of Orvane Music.
#include "config_file.h"
#include "server_app.h"

#include "http/http_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

using namespace orvane::server;

namespace {

int enableSecondStep(ServerApp& app, const QString& email)
{
  try {
    const auto setup = app.accounts().enableSecondStep(email);
    std::printf("Authenticator key for %s: %s\n%s\nRecovery codes (each works once):\n",
                qPrintable(email), qPrintable(setup.secret), qPrintable(setup.uri));
    for (const QString& code : setup.recoveryCodes)
      std::printf("  %s\n", qPrintable(code));
    return 0;
  } catch (const HttpError&) {
    std::fprintf(stderr, "No account with the email %s\n", qPrintable(email));
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orvane-server"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The Orvane Music reference server.\n"
                                                  "Command: enable-mfa EMAIL turns on the authenticator step for an "
                                                  "account and prints its key and recovery codes."));
  parser.addHelpOption();
  const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder for the database and media."),
                                QStringLiteral("DIR"), QStringLiteral("orvane-data"));
  const QCommandLineOption database(QStringLiteral("database"),
                                    QStringLiteral("postgresql://user@host[:port]/database to share one database among "
                                                   "several servers (default: a SQLite file in the data folder; "
                                                   "the password comes from PGPASSWORD or ~/.pgpass)."),
                                    QStringLiteral("URL"));
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default 8765; 0 picks a free one)."),
                                QStringLiteral("PORT"), QStringLiteral("8765"));
  const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Add the demo accounts and songs if missing."));
  const QCommandLineOption demoPassword(QStringLiteral("demo-password"), QStringLiteral("Password of the demo accounts."),
                                        QStringLiteral("PASSWORD"), QStringLiteral("demo-password"));
  const QCommandLineOption fault(QStringLiteral("fault"),
                                 QStringLiteral("Inject a fault: \"[METHOD ]PATH_REGEX:delay=MS|drop|status=CODE\"."),
                                 QStringLiteral("RULE"));
  const QCommandLineOption faults(QStringLiteral("faults"), QStringLiteral("Read fault rules from a file, one per line."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                     QStringLiteral("Address clients reach the server at, for share links "
                                                    "(default: the listening address)."),
                                     QStringLiteral("URL"));
  const QCommandLineOption sendmail(QStringLiteral("sendmail"),
                                    QStringLiteral("Mail program that reads a message on standard input "
                                                   "(sendmail -t), for password reset codes."),
                                    QStringLiteral("PATH"));
  const QCommandLineOption sessionDays(QStringLiteral("session-days"),
                                       QStringLiteral("Days without use after which a session ends (default 30)."),
                                       QStringLiteral("DAYS"), QStringLiteral("30"));
  const QCommandLineOption demoSongs(QStringLiteral("demo-songs"),
                                     QStringLiteral("With --demo: this many more songs, sharing the demo songs' files."),
                                     QStringLiteral("N"), QStringLiteral("0"));
  const QCommandLineOption maxSong(QStringLiteral("max-song-mb"), QStringLiteral("Largest song an upload may bring (default 200)."),
                                   QStringLiteral("MB"), QStringLiteral("200"));
  const QCommandLineOption chunk(QStringLiteral("chunk-kb"), QStringLiteral("Size of the pieces uploads are sent in (default 4096)."),
                                 QStringLiteral("KB"), QStringLiteral("4096"));
  const QCommandLineOption config(QStringLiteral("config"),
                                  QStringLiteral("Settings file: \"name = value\" lines with the names of these "
                                                 "options; the command line wins over it."),
                                  QStringLiteral("FILE"));
  parser.addOptions({config, data, database, host, port, demo, demoPassword, demoSongs, fault, faults, publicUrl, sendmail,
                     sessionDays, maxSong, chunk});
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Optional: enable-mfa EMAIL"));
  parser.process(application);
  if (parser.isSet(config)) {
    QStringList arguments = QCoreApplication::arguments();
    try {
      // The file's settings go before the command line's, whose values come later and win.
      const QStringList fromFile = argumentsFromConfig(parser.value(config));
      for (qsizetype i = 0; i < fromFile.size(); ++i)
        arguments.insert(1 + i, fromFile[i]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 2;
    }
    parser.process(arguments);
  }

  ServerOptions options;
  options.dataFolder = parser.value(data);
  options.database = parser.value(database);
  options.host = QHostAddress(parser.value(host));
  bool portOk = false;
  options.port = static_cast<quint16>(parser.value(port).toUInt(&portOk));
  if (options.host.isNull() || !portOk) {
    std::fprintf(stderr, "Bad --host or --port\n");
    return 2;
  }
  options.demo = parser.isSet(demo);
  options.demoPassword = parser.value(demoPassword);
  bool songsOk = false;
  options.demoExtraSongs = parser.value(demoSongs).toInt(&songsOk);
  if (!songsOk || options.demoExtraSongs < 0) {
    std::fprintf(stderr, "Bad --demo-songs\n");
    return 2;
  }
  options.faultRules = parser.values(fault);
  options.faultFile = parser.value(faults);
  options.sendmailProgram = parser.value(sendmail);
  bool daysOk = false;
  options.sessionIdleDays = parser.value(sessionDays).toInt(&daysOk);
  const QUrl publicAddress(parser.value(publicUrl));
  if (parser.isSet(publicUrl) && (!publicAddress.isValid() || publicAddress.host().isEmpty() ||
                                  (publicAddress.scheme() != QStringLiteral("http") &&
                                   publicAddress.scheme() != QStringLiteral("https")))) {
    std::fprintf(stderr, "Bad --public-url: give scheme and host, such as https://music.example.com\n");
    return 2;
  }
  options.publicUrl = publicAddress.toString(QUrl::StripTrailingSlash | QUrl::RemovePath | QUrl::RemoveQuery);
  if (!daysOk || options.sessionIdleDays < 1) {
    std::fprintf(stderr, "Bad --session-days\n");
    return 2;
  }
  bool maxSongOk = false;
  bool chunkOk = false;
  options.uploads.maxSongBytes = parser.value(maxSong).toLongLong(&maxSongOk) * UploadLimits::mebibyte;
  options.uploads.chunkBytes = parser.value(chunk).toLongLong(&chunkOk) * 1024;
  if (!maxSongOk || !chunkOk || options.uploads.maxSongBytes < 1 || options.uploads.chunkBytes < 1 ||
      options.uploads.chunkBytes > 256 * UploadLimits::mebibyte) {
    std::fprintf(stderr, "Bad --max-song-mb or --chunk-kb\n");
    return 2;
  }

  try {
    ServerApp app(options);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.value(0) == QStringLiteral("enable-mfa") && arguments.size() == 2)
      return enableSecondStep(app, arguments[1]);
    if (!arguments.isEmpty()) {
      std::fprintf(stderr, "Unknown command; see --help\n");
      return 2;
    }
    if (app.listen() == 0) {
      std::fprintf(stderr, "Cannot listen on %s:%u\n", qPrintable(options.host.toString()), options.port);
      return 1;
    }
    std::printf("Orvane server on %s\n", qPrintable(app.baseUrl()));
    std::fflush(stdout);
    return QCoreApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
