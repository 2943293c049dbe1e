#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>

namespace orvane {

// A hundred equal bars at 8 % of the height, for a song without a waveform.
QList<double> flatWaveform();

// The bars of a waveform in an area of that size: equal slots, each bar 0.6 of its slot, as high as
// its amplitude (at least 3), centred vertically.
QList<QRectF> waveformBars(const QList<double>& amplitudes, QSizeF size);

// The loudness of a song as bars, filled in the played colour up to the progress point (through
// the middle of a bar where it falls there). Drawn in C++: one item however many bars.
class WaveformItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(Waveform)
  Q_PROPERTY(QList<double> amplitudes READ amplitudes WRITE setAmplitudes NOTIFY amplitudesChanged)
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
  Q_PROPERTY(QColor playedColor MEMBER playedColor_ NOTIFY colorsChanged)
  Q_PROPERTY(QColor unplayedColor MEMBER unplayedColor_ NOTIFY colorsChanged)
public:
  explicit WaveformItem(QQuickItem* parent = nullptr);

  QList<double> amplitudes() const { return amplitudes_; }
  void setAmplitudes(const QList<double>& amplitudes);
  double progress() const { return progress_; }
  void setProgress(double progress);

  void paint(QPainter* painter) override;

Q_SIGNALS:
  void amplitudesChanged();
  void progressChanged();
  void colorsChanged();

private:
  void _redrawBars();
  QImage _barsIn(const QColor& color, QSize pixels, qreal pixelRatio) const;

  QList<double> amplitudes_;
  double progress_ = 0;
  QColor playedColor_{0x4F, 0xAC, 0xFE};
  QColor unplayedColor_{0x2C, 0x34, 0x46};
  QImage unplayedBars_;  // the whole waveform in each colour, at the item's size in pixels
  QImage playedBars_;
};

}  // namespace orvane
