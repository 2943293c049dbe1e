/*
 * Draws a waveform as rounded bars in a Qt Quick painted item, coloured in the played colour up to
 * the progress point. All bars are rendered once in each colour into two cached images at
 * device-pixel size. paint then copies the played image left of the cut and the unplayed image
 * right of it. New amplitudes or colours clear the caches; a progress change repaints only when
 * the cut reaches another pixel.
 */
#include "waveform_item.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace orvane {

QList<double> flatWaveform() { return QList<double>(100, 0.08); }

QList<QRectF> waveformBars(const QList<double>& amplitudes, QSizeF size)
{
  QList<QRectF> bars;
  if (amplitudes.isEmpty() || size.isEmpty())
    return bars;
  // Example: width 200 with 100 amplitudes gives slot 2 and bar width 1.2, each bar inset 0.4 from
  // its slot's left edge.
  const double slot = size.width() / double(amplitudes.size());
  const double barWidth = 0.6 * slot;
  const double height = size.height();
  for (qsizetype i = 0; i < amplitudes.size(); ++i) {
    const double amplitude = std::clamp(amplitudes[i], 0.0, 1.0);
    // The smallest bar is 3 high, or the full height when the item is shorter. Example: height 40
    // and amplitude 0.05 give 2, raised to 3.
    const double barHeight = std::clamp(amplitude * height, std::min(3.0, height), height);
    bars << QRectF(double(i) * slot + (slot - barWidth) / 2, (height - barHeight) / 2, barWidth, barHeight);
  }
  return bars;
}

WaveformItem::WaveformItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
  setAntialiasing(true);
  // Colour properties are MEMBER properties whose writes emit colorsChanged, so this hook is what
  // drops the cached images.
  connect(this, &WaveformItem::colorsChanged, this, &WaveformItem::_redrawBars);
}

void WaveformItem::setAmplitudes(const QList<double>& amplitudes)
{
  // An equal list changes nothing, so there is no signal and no re-rendering of the bars.
  if (amplitudes == amplitudes_)
    return;
  amplitudes_ = amplitudes;
  Q_EMIT amplitudesChanged();
  _redrawBars();
}

void WaveformItem::_redrawBars()
{
  // Null images never match the pixel size that paint checks, so the next paint renders both
  // pictures again.
  unplayedBars_ = QImage();
  playedBars_ = QImage();
  update();
}

void WaveformItem::setProgress(double progress)
{
  // Clamping comes first, so out-of-range values that clamp to the stored progress are ignored.
  progress = std::clamp(progress, 0.0, 1.0);
  if (progress == progress_)
    return;
  // The cut falls on whole pixels: a move within the same pixel would repaint the same picture,
  // and the position moves ten times a second.
  const bool cutMoves = std::lround(width() * progress) != std::lround(width() * progress_);
  progress_ = progress;
  Q_EMIT progressChanged();
  if (cutMoves)
    update();
}

QImage WaveformItem::_barsIn(const QColor& color, QSize pixels, qreal pixelRatio) const
{
  // The transparent fill leaves the gaps between bars showing whatever lies under the item.
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (const QRectF& bar : waveformBars(amplitudes_, size()))
    painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
  return image;
}

void WaveformItem::paint(QPainter* painter)
{
  if (amplitudes_.isEmpty() || size().isEmpty())
    return;
  // The bars are drawn once per size and colour; a new progress only moves the cut between the
  // two pictures.
  const qreal pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize pixels = (size() * pixelRatio).toSize();
  // The cache is rebuilt when the item's size or the window's pixel ratio changes, such as on
  // moving to another screen.
  if (unplayedBars_.size() != pixels || unplayedBars_.devicePixelRatio() != pixelRatio) {
    unplayedBars_ = _barsIn(unplayedColor_, pixels, pixelRatio);
    playedBars_ = _barsIn(playedColor_, pixels, pixelRatio);
  }
  // The cut is rounded to a whole device pixel. Example: width 200, progress 0.5, ratio 2 gives
  // 200 / 2 = 100.
  const qreal cut = std::round(width() * progress_ * pixelRatio) / pixelRatio;
  // Source rectangles are scaled by the pixel ratio because the cached images are measured in
  // device pixels.
  painter->drawImage(QRectF(cut, 0, width() - cut, height()), unplayedBars_,
                     QRectF(cut * pixelRatio, 0, (width() - cut) * pixelRatio, pixels.height()));
  painter->drawImage(QRectF(0, 0, cut, height()), playedBars_, QRectF(0, 0, cut * pixelRatio, pixels.height()));
}

}  // namespace orvane
