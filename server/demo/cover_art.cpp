/*
 * Draws a square picture: a diagonal gradient from a much darker shade of the colour to the colour
 * itself, with six fading rings around a seeded centre. It returns the picture as PNG bytes. The
 * same colour, seed and size always give the same picture.
 */
#include "cover_art.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace orvane::server {

QByteArray drawCover(QColor colour, quint32 seed, int size)
{
  QRandomGenerator random(seed);
  QImage image(size, size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, size, size);
  background.setColorAt(0, colour.darker(260));
  background.setColorAt(1, colour);
  painter.fillRect(image.rect(), background);

  painter.setBrush(Qt::NoBrush);
  // The centre stays within 30%–70% of each side.
  const QPointF centre(size * (0.3 + random.bounded(0.4)), size * (0.3 + random.bounded(0.4)));
  for (int ring = 1; ring <= 6; ++ring) {
    QColor stroke = colour.lighter(130 + ring * 10);
    stroke.setAlphaF(0.5 - ring * 0.06);
    painter.setPen(QPen(stroke, size / 40.0));
    const double radius = size * 0.08 * ring;
    painter.drawEllipse(centre, radius, radius);
  }
  painter.end();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace orvane::server
