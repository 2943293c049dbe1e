#include "waveform_item.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {

QList<double> flatWaveform() { return QList<double>(100, 0.08); }

QList<QRectF> waveformBars(const QList<double>& amplitudes, QSizeF size)
{
  QList<QRectF> bars;
  if (amplitudes.isEmpty() || size.isEmpty())
    return bars;
  const double slot = size.width() / double(amplitudes.size());
  const double barWidth = 0.6 * slot;
  const double height = size.height();
  for (qsizetype i = 0; i < amplitudes.size(); ++i) {
    const double amplitude = std::clamp(amplitudes[i], 0.0, 1.0);
    const double barHeight = std::clamp(amplitude * height, std::min(3.0, height), height);
    bars << QRectF(double(i) * slot + (slot - barWidth) / 2, (height - barHeight) / 2, barWidth, barHeight);
  }
  return bars;
}

WaveformItem::WaveformItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
  setAntialiasing(true);
  connect(this, &WaveformItem::colorsChanged, this, [this] { update(); });
}

void WaveformItem::setAmplitudes(const QList<double>& amplitudes)
{
  if (amplitudes == amplitudes_)
    return;
  amplitudes_ = amplitudes;
  Q_EMIT amplitudesChanged();
  update();
}

void WaveformItem::setProgress(double progress)
{
  progress = std::clamp(progress, 0.0, 1.0);
  if (progress == progress_)
    return;
  progress_ = progress;
  Q_EMIT progressChanged();
  update();
}

void WaveformItem::paint(QPainter* painter)
{
  const QList<QRectF> bars = waveformBars(amplitudes_, size());
  if (bars.isEmpty())
    return;
  QPainterPath path;
  for (const QRectF& bar : bars)
    path.addRoundedRect(bar, bar.width() / 2, bar.width() / 2);
  painter->setPen(Qt::NoPen);
  painter->fillPath(path, unplayedColor_);
  painter->save();
  painter->setClipRect(QRectF(0, 0, width() * progress_, height()));
  painter->fillPath(path, playedColor_);
  painter->restore();
}

}  // namespace orvane
