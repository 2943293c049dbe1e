// orvane-server: the self-hostable reference server of Orvane Music.
#include "config_file.h"
#include "server_app.h"

#include "http/http_error.h"
#include "media/media_check.h"
#include "storage/store_errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <type_traits>
#include <variant>
#include <vector>

using namespace orvane::server;

namespace {

// Other exceptions are not caught here and reach main's handler, which exits with 1.
int enableSecondStep(ServerApp& app, const QString& email)
{
  try {
    const auto setup = app.accounts().enableSecondStep(email);
    std::printf("Authenticator key for %s: %s\n%s\nRecovery codes (each works once):\n",
                qPrintable(email), qPrintable(setup.secret), qPrintable(setup.uri));
    for (const QString& code : setup.recoveryCodes)
      std::printf("  %s\n", qPrintable(code));
    return 0;
  } catch (const NotFound&) {
    std::fprintf(stderr, "No account with the email %s\n", qPrintable(email));
    return 1;
  }
}

// What a refusal of the account routes says, for the terminal.
QString refusalText(const HttpError& refusal)
{
  // The detail is either a string or an array whose first entry's "msg" is shown.
  const QJsonValue detail = QJsonDocument::fromJson(refusal.response().body).object().value(QStringLiteral("detail"));
  if (detail.isArray())
    return detail.toArray().first().toObject().value(QStringLiteral("msg")).toString();
  return detail.toString();
}

// The password comes on standard input, never the command line, where other users of the
// machine see it (ps) and shells keep it (history).
int addUser(ServerApp& app, const QString& email, const QString& name)
{
  QTextStream input(stdin);
  // One line is read without its line end; an empty input gives an empty password for
  // createAccount to judge.
  const QString password = input.readLine();
  try {
    app.accounts().createAccount(name, email, password);
    std::printf("Added %s\n", qPrintable(email));
    return 0;
  } catch (const HttpError& refusal) {
    std::fprintf(stderr, "%s\n", qPrintable(refusalText(refusal)));
    return 1;
  }
}

// A setting that takes a whole number, written into its field of the options (whose value before
// parsing is the default) in the field's unit: a megabyte option into bytes, say.
struct NumberSetting {
  // Also the option's name on the command line and in the settings file.
  const char* name;
  const char* description;
  // Points into the options, so a parsed value lands straight in its field.
  std::variant<int*, qint64*> field;
  qint64 unit = 1;
  // The smallest value accepted; quota-mb is the only setting listed with 0.
  qint64 minimum = 1;

  // Shows the field in the option's own unit: a field holding 900 seconds with a unit of 60 shows
  // as 15.
  qint64 value() const { return std::visit([](auto* target) { return qint64(*target); }, field) / unit; }
  void set(qint64 number) const
  {
    // Multiplies back into the field's unit and casts to the field's own type.
    std::visit([&](auto* target) { *target = static_cast<std::remove_pointer_t<decltype(target)>>(number * unit); }, field);
  }
};

// The pointers are only valid while the options live; main keeps both for the whole run, and the
// list's order is the order the option values are read back by index.
std::vector<NumberSetting> numberSettings(ServerOptions& options)
{
  AccountLimits& accounts = options.accounts;
  // lock-minutes is stored in seconds, max-song-minutes in milliseconds and quota-mb in bytes; the
  // others need no conversion.
  return {
      {"wrong-passwords", "Wrong passwords from one source that lock the account for that source",
       &accounts.wrongPasswordsPerSource},
      {"wrong-passwords-per-hour", "Wrong passwords from all sources within an hour that slow every source down",
       &accounts.wrongPasswordsPerAccountHour},
      {"wrong-codes", "Wrong authenticator codes within the lock time that lock the account's sign-in",
       &accounts.wrongSecondStepCodes},
      {"wrong-reset-codes", "Wrong reset codes within a day that refuse the account's reset codes for a day",
       &accounts.wrongResetCodesPerDay},
      {"lock-minutes", "How long a lock after wrong passwords or codes lasts", &accounts.lockSeconds, 60},
      {"reset-codes-per-hour", "Reset codes one address may ask for within an hour", &accounts.resetCodesPerHour},
      {"sign-ups-per-hour", "Sign-up attempts one source may make within an hour", &accounts.signUpsPerSourceHour},
      {"account-attempts-per-minute", "Attempts at the account routes one source may make a minute",
       &accounts.attemptsPerSourceMinute},
      {"account-attempt-burst", "Attempts at the account routes one source may make at once",
       &accounts.attemptBurstPerSource},
      {"max-connections", "Open connections the server takes in all", &options.connections.total},
      {"max-connections-per-source", "Open connections one address may hold; trusted proxies only count in all",
       &options.connections.perSource},
      {"max-devices", "Devices of one account connected at once", &options.devices.devicesPerAccount},
      {"max-unfinished-uploads", "Uploads one account may have open at once", &options.uploads.unfinishedPerAccount},
      {"max-song-minutes", "Longest song an upload may bring, in minutes", &options.mediaCheck.maxDurationMs, 60'000},
      {"quota-mb", "What one account's songs and uploads may take of the disk, in MB; 0: no limit",
       &options.uploads.quotaBytes, UploadLimits::mebibyte, 0},
  };
}

}  // namespace

// Exit codes: 2 for bad options, a bad settings file or an unknown command; 1 when the server or a
// command fails.
int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  // The check-media child is handled before any option parsing, so its arguments never meet the
  // parser.
  QCoreApplication::setApplicationName(QStringLiteral("orvane-server"));
  // The server's own child for looking at an upload; never a command people type.
  if (argc > 1 && qstrcmp(argv[1], "check-media") == 0)
    return runMediaCheck(QCoreApplication::arguments().mid(2));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The Orvane Music reference server.\n"
                                                  "Command: enable-mfa EMAIL turns on the authenticator step for an "
                                                  "account and prints its key and recovery codes; add-user EMAIL NAME "
                                                  "makes an account with the password read from standard input."));
  parser.addHelpOption();
  // Each option with a default value reports that value when not given, so later code reads them
  // without checking isSet.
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
  const QCommandLineOption trustedProxy(QStringLiteral("trusted-proxy"),
                                        QStringLiteral("A reverse proxy whose X-Forwarded-For names the client "
                                                       "(repeatable); from anyone else the header is ignored."),
                                        QStringLiteral("ADDRESS"));
  const QCommandLineOption registration(QStringLiteral("registration"),
                                        QStringLiteral("open: anyone may sign up; closed: accounts are added with "
                                                       "add-user (default open)."),
                                        QStringLiteral("open|closed"), QStringLiteral("open"));
  // The options' values before parsing become the defaults shown in --help for the number
  // settings.
  ServerOptions options;
  const std::vector<NumberSetting> numbers = numberSettings(options);
  std::vector<QCommandLineOption> numberOptions;
  for (const NumberSetting& number : numbers) {
    // The current field value, in the option's unit, is both the help text's default and the
    // option's default value.
    const QString value = QString::number(number.value());
    numberOptions.emplace_back(QString::fromLatin1(number.name),
                               QStringLiteral("%1 (default %2).").arg(QString::fromLatin1(number.description), value),
                               QStringLiteral("N"), value);
  }
  parser.addOptions({config, data, database, host, port, demo, demoPassword, demoSongs, fault, faults, publicUrl, sendmail,
                     sessionDays, maxSong, chunk, trustedProxy, registration});
  for (const QCommandLineOption& number : numberOptions)
    parser.addOption(number);
  parser.addPositionalArgument(QStringLiteral("command"),
                               QStringLiteral("Optional: enable-mfa EMAIL, or add-user EMAIL NAME (the password on "
                                              "standard input)"));
  // process() handles --help and exits on an unknown option or a missing value.
  parser.process(application);
  // The file's arguments go right after the program name; value() returns the last occurrence, so
  // a setting given on both wins from the command line, while repeatable options collect both.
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
    // Parsed again so the file's settings count as if typed, with the same checks as the command
    // line.
    parser.process(arguments);
  }

  options.dataFolder = parser.value(data);
  options.database = parser.value(database);
  // A host name rather than an address gives a null QHostAddress and is refused below.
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
  // When the option is not given the URL is empty and so is the public URL set from it.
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
  // Converted to bytes: the default 200 MB is 200 MiB, and 4096 KB of chunk is 4,194,304 bytes;
  // chunks are capped at 256 MiB.
  options.uploads.maxSongBytes = parser.value(maxSong).toLongLong(&maxSongOk) * UploadLimits::mebibyte;
  options.uploads.chunkBytes = parser.value(chunk).toLongLong(&chunkOk) * 1024;
  if (!maxSongOk || !chunkOk || options.uploads.maxSongBytes < 1 || options.uploads.chunkBytes < 1 ||
      options.uploads.chunkBytes > 256 * UploadLimits::mebibyte) {
    std::fprintf(stderr, "Bad --max-song-mb or --chunk-kb\n");
    return 2;
  }

  // Each repeat of the option adds one address; a name that is not an IP address stops start-up.
  for (const QString& proxy : parser.values(trustedProxy)) {
    const QHostAddress address(proxy);
    if (address.isNull()) {
      std::fprintf(stderr, "Bad --trusted-proxy: %s is not an IP address\n", qPrintable(proxy));
      return 2;
    }
    options.trustedProxies << address;
  }
  if (parser.value(registration) != QStringLiteral("open") && parser.value(registration) != QStringLiteral("closed")) {
    std::fprintf(stderr, "Bad --registration: open or closed\n");
    return 2;
  }
  options.accounts.registrationOpen = parser.value(registration) == QStringLiteral("open");
  // numbers and numberOptions share their order, so index i of one is the option of the other.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    bool isNumber = false;
    const qint64 value = parser.value(numberOptions[i]).toLongLong(&isNumber);
    if (!isNumber || value < numbers[i].minimum) {
      // Every value is checked before the next is set, and the first bad one ends start-up with
      // exit code 2.
      std::fprintf(stderr, "Bad --%s: a whole number from %lld\n", numbers[i].name, numbers[i].minimum);
      return 2;
    }
    numbers[i].set(value);
  }

  try {
    // Commands run against the built app, with the same data folder and database as the server,
    // but never open the port.
    ServerApp app(options);
    const QStringList arguments = parser.positionalArguments();
    // Each command needs its exact argument count; any other positional arguments are an unknown
    // command.
    if (arguments.value(0) == QStringLiteral("enable-mfa") && arguments.size() == 2)
      return enableSecondStep(app, arguments[1]);
    if (arguments.value(0) == QStringLiteral("add-user") && arguments.size() == 3)
      return addUser(app, arguments[1], arguments[2]);
    if (!arguments.isEmpty()) {
      std::fprintf(stderr, "Unknown command; see --help\n");
      return 2;
    }
    // A result of 0 is taken as a failure to listen.
    if (app.listen() == 0) {
      std::fprintf(stderr, "Cannot listen on %s:%u\n", qPrintable(options.host.toString()), options.port);
      return 1;
    }
    std::printf("Orvane server on %s\n", qPrintable(app.baseUrl()));
    // Flushed so a process reading the output sees the address at once, since a pipe may buffer
    // standard output fully.
    std::fflush(stdout);
    // The event loop runs until the application quits; its result is the exit code.
    return QCoreApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
