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

// Waits until the started reply ends, aborting it when the limit passes first (no limit: none).
// Gives the reply whatever its status; throws TransportError for a time-out or a broken
// connection. The caller keeps owning the reply.
QCoro::Task<ApiReply> awaitReply(QNetworkReply* reply, Clock& clock, std::optional<Milliseconds> limit,
                                 TimeLimit kind = TimeLimit::WholeExchange);

}  // namespace orvane
