#pragma once

#include "api_request.h"

#include "core/time/clock.h"

#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkReply;

namespace orvane {

// The address and headers of an API request by the shared conventions: the server's base address
// with the path and form-encoded query, the JSON content type when a body goes or is announced,
// the bearer token, no redirects followed and plain HTTP/1.1.
QNetworkRequest networkRequestOf(const ApiRequest& request);

// The most a reply read whole into memory may bring: the API's JSON and covers are far smaller.
inline constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

// Waits until the started reply has ended, body and all, aborting it when the limit passes first
// (no limit: none). Gives the reply whatever its status; throws TransportError for a time-out or
// a broken connection, FormatError for a body past maxReplyBytes. The caller keeps owning the
// reply.
QCoro::Task<ApiReply> awaitReply(QNetworkReply* reply, Clock& clock, std::optional<Milliseconds> limit);

}  // namespace orvane
