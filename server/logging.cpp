#include "logging.h"

// Defines the categories declared in the header, each under its own dotted name for logging rules.
Q_LOGGING_CATEGORY(lcServerHttp, "orvane.server.http")
Q_LOGGING_CATEGORY(lcServerAccounts, "orvane.server.accounts")
Q_LOGGING_CATEGORY(lcServerMedia, "orvane.server.media")
Q_LOGGING_CATEGORY(lcServerDevices, "orvane.server.devices")
Q_LOGGING_CATEGORY(lcServerStorage, "orvane.server.storage")
Q_LOGGING_CATEGORY(lcServerDemo, "orvane.server.demo")
