/*
 * A view model for the equaliser. It reads and edits the EqualiserSettings held by
 * equaliserSettingProvider and re-emits changed() whenever that holder changes, so every property
 * is read fresh from the holder. Every edit goes through change(), which copies the current
 * settings, applies an edit, and then either previews them (while a slider is dragged) or sets and
 * saves them. A correction file is picked asynchronously, read with a size bound and parsed; a
 * good parse replaces the whole setting, and a bad one only shows a message.
 */
#include "equaliser_model.h"

#include "equaliser_setting.h"

#include "features/player/model/equaliser_curve.h"
#include "features/player/model/parametric_correction.h"

#include "core/platform/service_providers.h"
#include "core/widgets/file_pickers.h"

#include <QFile>
#include <QPointer>

#include <cmath>

namespace orvane {

namespace {

// A correction is a few lines; anything larger is not one.
constexpr qint64 largestCorrectionBytes = 64 * 1024;

// Centres from 1000 Hz up are shown in kilohertz: 1000 gives "1k", 16000 gives "16k", and 125
// stays "125".
QString bandLabel(double centreHz)
{
  return centreHz >= 1000 ? QString::number(centreHz / 1000) + u'k' : QString::number(centreHz);
}

// For example, -3.5 gives "−3.5 dB" and -0.04 gives "0.0 dB", not "−0.0 dB".
QString decibelText(double value)
{
  // A minus sign, not a hyphen; no "-0.0".
  const double shown = std::abs(value) < 0.05 ? 0.0 : value;
  return QString::number(shown, 'f', 1).replace(u'-', QChar(0x2212)) + QStringLiteral(" dB");
}

QString filterCount(qsizetype count)
{
  return count == 1 ? QStringLiteral("1 filter") : QStringLiteral("%1 filters").arg(count);
}

}  // namespace

void EqualiserModel::onAttached()
{
  // One signal for every property: any change to the setting makes the view read them all again.
  cells().watch(equaliserSettingProvider, [this] { Q_EMIT changed(); });
}

bool EqualiserModel::on() { return cells().read(equaliserSettingProvider).on; }

QVariantList EqualiserModel::bands()
{
  // There are no band gains while the filters are an imported correction, and then the list is
  // empty. Each row pairs the centre at i with the gain at i.
  const auto gains = cells().read(equaliserSettingProvider).bandGains();
  if (!gains)
    return {};
  QVariantList rows;
  for (size_t i = 0; i < EqualiserSettings::bandCentresHz.size(); ++i)
    rows.append(QVariantMap{{QStringLiteral("label"), bandLabel(EqualiserSettings::bandCentresHz[i])},
                            {QStringLiteral("gain"), (*gains)[i]}});
  return rows;
}

double EqualiserModel::bandLimit() const { return EqualiserSettings::bandLimitDb; }

double EqualiserModel::lowestPreamp() const { return -EqualiserSettings::largestGainDb; }

double EqualiserModel::highestPreamp() const { return 6; }

QVariantList EqualiserModel::presets()
{
  const auto gains = cells().read(equaliserSettingProvider).bandGains();
  QVariantList rows;
  // A preset is selected when its gains equal the current band gains exactly. While a correction
  // is in use, the current gains are absent.
  for (const EqualiserPreset& preset : equaliserPresets())
    rows.append(QVariantMap{{QStringLiteral("name"), preset.name},
                            {QStringLiteral("selected"), gains == preset.gainsDb}});
  return rows;
}

QString EqualiserModel::correctionNote()
{
  const EqualiserSettings settings = cells().read(equaliserSettingProvider);
  // The note is empty whenever the filters still read as bands.
  if (settings.bandGains())
    return {};
  return QStringLiteral("An imported correction of %1 is in use. Pick a preset to use the bands again.")
      .arg(filterCount(settings.filters.size()));
}

// EqualiserCurve::preampDb gives the preamp in use, whether it was set by hand or is automatic.
double EqualiserModel::preamp() { return EqualiserCurve::preampDb(cells().read(equaliserSettingProvider)); }

// The preamp is automatic when no value has been set by hand.
bool EqualiserModel::automaticPreamp() { return !cells().read(equaliserSettingProvider).preampDb; }

QString EqualiserModel::preampText()
{
  return QStringLiteral("Preamp ") + decibelText(preamp()) + (automaticPreamp() ? QStringLiteral(" (automatic)") : QString());
}

QVariantList EqualiserModel::curve()
{
  QVariantList points;
  // Frequencies are mapped onto 0..1 by log(f/20)/log(1000). For example, 20 Hz gives 0, about 632
  // Hz gives 0.5, and 20 kHz gives 1.
  const double span = std::log(20000.0 / 20.0);
  // The curve is asked for as 128 points.
  for (const QPointF& point : EqualiserCurve::points(cells().read(equaliserSettingProvider), 128))
    points.append(QVariantMap{{QStringLiteral("x"), std::log(point.x() / 20.0) / span}, {QStringLiteral("y"), point.y()}});
  return points;
}

void EqualiserModel::change(const std::function<void(EqualiserSettings&)>& edit, bool dragging)
{
  // The edit works on a copy, so the holder sees only the finished result.
  EqualiserSettings settings = cells().read(equaliserSettingProvider);
  edit(settings);
  const auto setting = cells().readHolder(equaliserSettingProvider);
  // A drag step is heard at once but is not saved. keepDragged() saves it later. A non-dragged
  // edit is saved at once.
  if (dragging)
    setting->preview(settings);
  else
    setting->set(settings);
}

// This saves the last previewed settings. If nothing is unsaved, it does nothing.
void EqualiserModel::keepDragged() { cells().readHolder(equaliserSettingProvider)->keep(); }

void EqualiserModel::setOn(bool on)
{
  change([on](EqualiserSettings& settings) { settings.on = on; });
}

void EqualiserModel::setBand(int index, double gainDb, bool dragging)
{
  change([index, gainDb](EqualiserSettings& settings) {
    // A gain is ignored while a correction is in use, or when the index is out of range. In both
    // cases the copy stays equal to the current settings.
    auto gains = settings.bandGains();
    if (!gains || index < 0 || index >= static_cast<int>(gains->size()))
      return;
    (*gains)[static_cast<size_t>(index)] = gainDb;
    // The whole filter list is rebuilt from the gains, so bands() and the filters agree.
    settings.filters = EqualiserSettings::bands(*gains);
  }, dragging);
}

void EqualiserModel::choosePreset(const QString& name)
{
  // An unknown name changes nothing. Choosing a preset is also how an imported correction gives
  // way to bands again.
  for (const EqualiserPreset& preset : equaliserPresets()) {
    if (preset.name == name)
      change([&preset](EqualiserSettings& settings) { settings.filters = EqualiserSettings::bands(preset.gainsDb); });
  }
}

void EqualiserModel::setPreamp(double decibels, bool dragging)
{
  // The preamp is rounded to a tenth of a decibel, with halves rounded away from zero: 2.34 gives
  // 2.3 and -1.25 gives -1.3.
  change([decibels](EqualiserSettings& settings) { settings.preampDb = std::round(decibels * 10) / 10; }, dragging);
}

void EqualiserModel::useAutomaticPreamp()
{
  // Clearing the value hands the preamp back to EqualiserCurve::preampDb.
  change([](EqualiserSettings& settings) { settings.preampDb.reset(); });
}

// The task is started and not awaited, so the call returns while the chooser is open.
void EqualiserModel::importCorrection() { _importCorrection(); }

QCoro::Task<> EqualiserModel::_importCorrection()
{
  // The model can be destroyed while the chooser is open. The guard is checked after the await,
  // before the model is used.
  QPointer<EqualiserModel> self(this);
  auto chooser = cells().read(fileChooserProvider);
  auto choosing = pickText(*chooser);
  const std::optional<QString> path = co_await std::move(choosing);
  // A cancelled choice gives no path, and then nothing happens.
  if (self && path)
    importCorrectionFrom(*path);
}

void EqualiserModel::importCorrectionFrom(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Q_EMIT snackbar(QStringLiteral("The file could not be opened: ") + file.errorString());
    return;
  }
  // Read with a bound, not by the size it tells: a pipe or a device tells none.
  const QByteArray text = file.read(largestCorrectionBytes + 1);
  if (text.size() > largestCorrectionBytes) {
    Q_EMIT snackbar(QStringLiteral("This file is too large to be an equaliser correction."));
    return;
  }
  try {
    // A failed parse throws CorrectionNotRead before set() is called, so the current settings stay
    // as they are.
    const EqualiserSettings imported = readParametricCorrection(QString::fromUtf8(text));
    // An import is set and saved at once, with no preview step.
    cells().readHolder(equaliserSettingProvider)->set(imported);
    Q_EMIT snackbar(QStringLiteral("Correction imported: %1.").arg(filterCount(imported.filters.size())));
  } catch (const CorrectionNotRead& error) {
    Q_EMIT snackbar(error.message());
  }
}

}  // namespace orvane
