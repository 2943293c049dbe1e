#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace orvane::server {

// A short piece of music made from a seed: mono samples in -1..1.
std::vector<float> synthesizeTune(quint32 seed, int sampleRate, double seconds);

// Ogg Vorbis of the samples, with title and artist tags.
QByteArray encodeOggVorbis(const std::vector<float>& samples, int sampleRate, const QString& title,
                           const QString& artist);

}  // namespace orvane::server
