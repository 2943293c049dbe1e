#pragma once

#include "server_context.h"

#include <QJsonObject>
#include <QStringList>

namespace orvane::server {

// The columns songObject() reads, for SELECTs that join songs as "s"; they take the asking
// user's id as their first two bound values.
QString songColumns();
// The song object with its twelve keys, for the user who asked.
QJsonObject songObject(const QSqlQuery& row);

}  // namespace orvane::server
