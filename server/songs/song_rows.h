#pragma once

#include "song.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QString>

namespace orvane::server {

// The columns songFromRow() reads, for SELECTs that name the songs table "s"; they take the
// asking user's id as their first two bound values.
QString songColumns();
Song songFromRow(const QSqlQuery& row);
// The peaks as a JSON array: how they are stored, and how they are sent.
QJsonArray waveformArray(const std::vector<double>& peaks);

}  // namespace orvane::server
