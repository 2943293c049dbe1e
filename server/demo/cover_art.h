#pragma once

#include <QByteArray>
#include <QColor>

namespace orvane::server {

// A square PNG cover drawn from the colour and a seed: a gradient with soft rings.
QByteArray drawCover(QColor colour, quint32 seed, int size = 512);

}  // namespace orvane::server
