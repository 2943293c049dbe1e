/*
 * Tests the waveform's bar layout and painting. waveformBars turns amplitudes into one rectangle
 * per value across the given size, centred in its slot and vertically. WaveformItem paints those
 * bars, in one colour up to the progress fraction and another after it.
 */
#include "features/player/view/waveform_item.h"

#include "support/qt_printers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

TEST(Waveform, ASongWithoutOneShowsAHundredEqualLowBarsAtLeastThreeHigh)
{
  const QList<QRectF> bars = waveformBars(flatWaveform(), QSizeF(500, 20));
  // With 100 slots of 5 pixels in a width of 500, each 3-pixel bar is centred, so the first starts
  // at 1 and the last ends at 499.
  ASSERT_EQ(bars.size(), 100);
  EXPECT_DOUBLE_EQ(bars.first().width(), 3.0) << "0.6 of a 5-pixel slot";
  EXPECT_DOUBLE_EQ(bars.first().left(), 1.0);
  EXPECT_DOUBLE_EQ(bars.first().height(), 3.0) << "8 % of 20 is 1.6, raised to 3";
  // Centred vertically: (20 - 3) / 2 = 8.5.
  EXPECT_DOUBLE_EQ(bars.first().top(), 8.5);
  EXPECT_DOUBLE_EQ(bars.last().right(), 499.0);
  EXPECT_TRUE(waveformBars({}, QSizeF(500, 20)).isEmpty());
}

TEST(Waveform, AmplitudesAreClampedToTheHeight)
{
  const QList<QRectF> bars = waveformBars({-1.0, 0.5, 2.0}, QSizeF(30, 48));
  // -1.0 is raised to the 3-pixel minimum, 0.5 gives half of 48, and 2.0 is clamped to the full
  // 48.
  EXPECT_DOUBLE_EQ(bars[0].height(), 3.0);
  EXPECT_DOUBLE_EQ(bars[1].height(), 24.0);
  EXPECT_DOUBLE_EQ(bars[2].height(), 48.0);
}

TEST(Waveform, TheProgressCutsThroughABar)
{
  WaveformItem item;
  item.setSize(QSizeF(10, 10));
  item.setAmplitudes({1.0});  // one bar from x = 2 to x = 8
  item.setProgress(0.5);
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  item.paint(&painter);
  painter.end();
  // Progress 0.5 splits the item at x = 5, so x = 3 takes the played colour and x = 6 the unplayed
  // one.
  EXPECT_EQ(image.pixelColor(3, 5), QColor(0x4F, 0xAC, 0xFE)) << "played half";
  EXPECT_EQ(image.pixelColor(6, 5), QColor(0x2C, 0x34, 0x46)) << "unplayed half";
}

}  // namespace
