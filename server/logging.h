#pragma once

#include <QLoggingCategory>

// One category per area, so an operator can turn one up
// (QT_LOGGING_RULES="orvane.server.devices.debug=true") without the rest.
Q_DECLARE_LOGGING_CATEGORY(lcServerHttp)
Q_DECLARE_LOGGING_CATEGORY(lcServerAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcServerMedia)
Q_DECLARE_LOGGING_CATEGORY(lcServerDevices)
Q_DECLARE_LOGGING_CATEGORY(lcServerStorage)
Q_DECLARE_LOGGING_CATEGORY(lcServerDemo)
