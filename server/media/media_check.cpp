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

const QString unreadable = QStringLiteral("This file could not be read as audio.");

// Applied in the child between fork and exec: only async-signal-safe calls.
void limitChild(const MediaCheckLimits& limits)
{
#if defined(Q_OS_UNIX)
  const auto set = [](int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
  };
  set(RLIMIT_AS, rlim_t(limits.addressSpaceBytes));
  set(RLIMIT_CPU, rlim_t(limits.cpuSeconds));
  set(RLIMIT_CORE, 0);
  // The child writes nothing but its answer on a pipe.
  set(RLIMIT_FSIZE, 0);
#else
  Q_UNUSED(limits);
#endif
}

std::optional<double> optionalNumber(const QJsonValue& value)
{
  return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

CheckedMedia fromVerdict(const QJsonObject& verdict)
{
  if (verdict.contains(QStringLiteral("refused")))
    throw MediaRefused(verdict.value(QStringLiteral("refused")).toString());
  CheckedMedia checked;
  checked.audio.extension = verdict.value(QStringLiteral("extension")).toString();
  checked.audio.durationMs = verdict.value(QStringLiteral("duration_ms")).toInteger();
  for (const QJsonValue& bin : verdict.value(QStringLiteral("waveform")).toArray())
    checked.audio.waveform.push_back(bin.toDouble());
  checked.audio.loudnessLufs = optionalNumber(verdict.value(QStringLiteral("loudness_lufs")));
  checked.audio.samplePeak = optionalNumber(verdict.value(QStringLiteral("sample_peak")));
  if (verdict.contains(QStringLiteral("cover"))) {
    checked.cover = CheckedCover{QByteArray::fromBase64(verdict.value(QStringLiteral("cover")).toString().toLatin1()),
                                 verdict.value(QStringLiteral("cover_extension")).toString()};
  }
  if (checked.audio.extension.isEmpty() || checked.audio.durationMs <= 0 || (checked.cover && checked.cover->bytes.isEmpty()))
    throw MediaRefused(unreadable);
  return checked;
}

}  // namespace

CheckedMedia checkMedia(const MediaCheckLimits& limits, const QString& audioPath, const QByteArray& cover)
{
  QProcess child;
  child.setChildProcessModifier([limits] { limitChild(limits); });
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.setStandardErrorFile(QProcess::nullDevice());
  QStringList arguments{QStringLiteral("check-media"), QStringLiteral("--max-duration-ms"),
                        QString::number(limits.maxDurationMs), audioPath};
  if (!cover.isEmpty())
    arguments << QStringLiteral("--cover");
  child.start(limits.program, arguments);
  if (!child.waitForStarted()) {
    qCWarning(lcServerMedia).noquote() << "The media check could not start:" << child.errorString();
    throw MediaRefused(unreadable);
  }
  child.write(cover);
  child.closeWriteChannel();
  if (!child.waitForFinished(int(limits.wallTime.count()))) {
    qCWarning(lcServerMedia).noquote() << "The media check of" << audioPath << "overran its time";
    child.kill();
    child.waitForFinished();
    throw MediaRefused(unreadable);
  }
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    qCWarning(lcServerMedia).noquote() << "The media check of" << audioPath << "ended abnormally";
    throw MediaRefused(unreadable);
  }
  QJsonParseError error{};
  const QJsonDocument verdict = QJsonDocument::fromJson(child.readAllStandardOutput(), &error);
  if (error.error != QJsonParseError::NoError || !verdict.isObject())
    throw MediaRefused(unreadable);
  return fromVerdict(verdict.object());
}

}  // namespace orvane::server
