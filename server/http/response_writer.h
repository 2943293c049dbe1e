#pragma once

#include "http_types.h"

#include <functional>

class QTcpSocket;

namespace orvane::server {

// Writes the status line, headers and body; a file body is streamed in pieces as the socket
// drains, so a large download never sits in memory.
// With headOnly (a HEAD request) only the status line and headers go out, with the length the
// body would have. `written` runs once the whole reply is handed to the socket.
void writeResponse(QTcpSocket& socket, const Response& response, bool closeAfter, bool headOnly = false,
                   std::function<void()> written = {});

}  // namespace orvane::server
