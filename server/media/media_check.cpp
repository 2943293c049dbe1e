/*
 * Runs this server's own program as a check-media child under kernel limits, with an empty
 * environment, and reads one JSON verdict from its standard output. checkMedia sends any cover on
 * standard input with --cover and passes the verdict through fromVerdict, which refuses anything
 * implausible. checkTags asks with --tags-only and keeps only the tags and a bounded duration. A
 * child that cannot start, overruns, exits abnormally, answers too much or answers non-JSON ends
 * in MediaRefused with the same generic text, while a refusal the child writes itself passes its
 * own reason on.
 */
#include "media_check.h"

#include "logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#if defined(Q_OS_UNIX)
#  include <sys/resource.h>
#endif

namespace orvane::server {

namespace {

// Every failure other than the child's own refusal shows this one text, so a crash or overrun
// tells the uploader nothing more about the file.
const QString unreadable = QStringLiteral("This file could not be read as audio.");
// A cover of at most 1024 by 1024 pixels as PNG (about 4 MiB at worst), in base64, and the rest.
constexpr qint64 largestAnswerBytes = 8 * 1024 * 1024;
// The most waveform bins taken from the child; a longer array refuses the file.
constexpr size_t largestWaveform = 4096;

// Applied in the child between fork and exec: only async-signal-safe calls.
void limitChild(const MediaCheckLimits& limits)
{
#if defined(Q_OS_UNIX)
  // Soft and hard limits are set equal, so the child cannot raise them again; past the CPU limit
  // the kernel sends SIGXCPU, which ends the child abnormally and so refuses the file.
  const auto set = [](int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
  };
  set(RLIMIT_AS, rlim_t(limits.addressSpaceBytes));
  set(RLIMIT_CPU, rlim_t(limits.cpuSeconds));
  set(RLIMIT_CORE, 0);
  // The child writes nothing but its answer on a pipe, and opens a file or two.
  set(RLIMIT_FSIZE, 0);
  set(RLIMIT_NOFILE, 64);
#else
  Q_UNUSED(limits);
#endif
}

std::optional<double> optionalNumber(const QJsonValue& value)
{
  // Only a JSON number gives a value; the null the child writes for an absent measurement, or any
  // other type, gives nullopt.
  return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Tags as the child read them: bounded text, plausible numbers.
FileTags tagsFrom(const QJsonObject& tags)
{
  // simplified() trims and collapses runs of whitespace, then left(200) caps the length; a missing
  // or non-string key gives an empty string.
  const auto text = [&](const char* key) { return tags.value(QLatin1StringView(key)).toString().simplified().left(200); };
  const auto number = [&](const char* key, int largest) {
    // A missing or non-integral value reads as 0; anything outside 1..largest also becomes 0, so
    // track 10000 or -3 is stored as "none".
    const qint64 value = tags.value(QLatin1StringView(key)).toInteger();
    return value > 0 && value <= largest ? int(value) : 0;
  };
  return {text("album"), text("album_artist"), number("track", 9999), number("disc", 999), number("year", 9999), text("genre")};
}

// The child's answer is read as if a stranger wrote it: the file it read may have taken it over.
CheckedMedia fromVerdict(const QJsonObject& verdict, const MediaCheckLimits& limits, bool coverSent)
{
  // The child's refusal is thrown with its own reason before any other field is read.
  if (verdict.contains(QStringLiteral("refused")))
    throw MediaRefused(verdict.value(QStringLiteral("refused")).toString());
  CheckedMedia checked;
  checked.audio.extension = verdict.value(QStringLiteral("extension")).toString();
  checked.audio.durationMs = verdict.value(QStringLiteral("duration_ms")).toInteger();
  for (const QJsonValue& bin : verdict.value(QStringLiteral("waveform")).toArray())
    checked.audio.waveform.push_back(bin.toDouble());
  checked.audio.loudnessLufs = optionalNumber(verdict.value(QStringLiteral("loudness_lufs")));
  checked.audio.samplePeak = optionalNumber(verdict.value(QStringLiteral("sample_peak")));
  checked.audio.tags = tagsFrom(verdict.value(QStringLiteral("tags")).toObject());
  if (verdict.contains(QStringLiteral("cover"))) {
    checked.cover = CheckedCover{QByteArray::fromBase64(verdict.value(QStringLiteral("cover")).toString().toLatin1()),
                                 verdict.value(QStringLiteral("cover_extension")).toString()};
  }
  // The answer must match the request: a cover sent needs a non-empty cover back, and a cover not
  // sent must not appear; the two other cases refuse the file.
  const bool coverAsSent = checked.cover ? coverSent && !checked.cover->bytes.isEmpty() : !coverSent;
  // The duration must lie in 1..maxDurationMs; with the default four hours (14,400,000 ms),
  // 14,400,001 is refused.
  if (checked.audio.extension.isEmpty() || checked.audio.durationMs <= 0 ||
      checked.audio.durationMs > limits.maxDurationMs || checked.audio.waveform.size() > largestWaveform || !coverAsSent)
    throw MediaRefused(unreadable);
  return checked;
}

}  // namespace

namespace {

// Runs the child with the arguments after the command and the input, returns its verdict.
QJsonObject childVerdict(const MediaCheckLimits& limits, const QString& audioPath, const QStringList& options,
                         const QByteArray& input)
{
  QProcess child;
  // The limits are captured by value because the modifier runs in the forked child just before
  // exec.
  child.setChildProcessModifier([limits] { limitChild(limits); });
  child.setProcessChannelMode(QProcess::SeparateChannels);
  // Standard error is discarded, so only standard output is kept and parsed as the verdict.
  child.setStandardErrorFile(QProcess::nullDevice());
  // Nothing of the server's settings (a database password, say) reaches what the file may run.
  child.setProcessEnvironment(QProcessEnvironment());
  // The audio path goes last; runMediaCheck takes any argument it does not recognise as the path.
  const QStringList arguments = QStringList{QStringLiteral("check-media"), QStringLiteral("--max-duration-ms"),
                                            QString::number(limits.maxDurationMs)} + options + QStringList{audioPath};
  child.start(limits.program, arguments);
  if (!child.waitForStarted()) {
    qCWarning(lcServerMedia).noquote() << "The media check could not start:" << child.errorString();
    throw MediaRefused(unreadable);
  }
  child.write(input);
  // Closing the channel gives the child end of file, so its readAll of the cover returns instead
  // of waiting out the wall time.
  child.closeWriteChannel();
  if (!child.waitForFinished(int(limits.wallTime.count()))) {
    qCWarning(lcServerMedia).noquote() << "The media check of" << audioPath << "overran its time";
    // The child is reaped after the kill before the refusal is thrown.
    child.kill();
    child.waitForFinished();
    throw MediaRefused(unreadable);
  }
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    qCWarning(lcServerMedia).noquote() << "The media check of" << audioPath << "ended abnormally";
    throw MediaRefused(unreadable);
  }
  if (child.bytesAvailable() > largestAnswerBytes)
    throw MediaRefused(unreadable);
  QJsonParseError error{};
  const QJsonDocument verdict = QJsonDocument::fromJson(child.readAllStandardOutput(), &error);
  // JSON that parses but is not an object, such as an array, is refused too.
  if (error.error != QJsonParseError::NoError || !verdict.isObject())
    throw MediaRefused(unreadable);
  return verdict.object();
}

}  // namespace

CheckedMedia checkMedia(const MediaCheckLimits& limits, const QString& audioPath, const QByteArray& cover)
{
  // An empty cover means no cover: no --cover, and nothing is written to the child's input.
  const QStringList options = cover.isEmpty() ? QStringList() : QStringList{QStringLiteral("--cover")};
  return fromVerdict(childVerdict(limits, audioPath, options, cover), limits, !cover.isEmpty());
}

TaggedAudio checkTags(const MediaCheckLimits& limits, const QString& audioPath)
{
  const QJsonObject verdict = childVerdict(limits, audioPath, {QStringLiteral("--tags-only")}, {});
  if (verdict.contains(QStringLiteral("refused")))
    throw MediaRefused(verdict.value(QStringLiteral("refused")).toString());
  TaggedAudio tagged;
  tagged.tags = tagsFrom(verdict.value(QStringLiteral("tags")).toObject());
  const qint64 duration = verdict.value(QStringLiteral("duration_ms")).toInteger();
  // Unlike checkMedia, a bad duration does not refuse the file here; -1 or anything over the limit
  // is stored as 0.
  tagged.durationMs = duration > 0 && duration <= limits.maxDurationMs ? duration : 0;
  return tagged;
}

}  // namespace orvane::server
