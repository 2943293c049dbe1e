#pragma once

#include "database.h"

#include <QLatin1StringView>
#include <QString>

namespace orvane::server {

// Share links of songs and playlists: a random token in the row's share_token column, made on
// the first share and kept until the share ends. `table` is the calling store's own table name,
// never outside text.
QString shareTokenFor(Database& db, QLatin1StringView table, const QString& id);
void endShare(Database& db, QLatin1StringView table, const QString& id);

}  // namespace orvane::server
