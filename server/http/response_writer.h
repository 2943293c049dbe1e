#pragma once

#include "http_types.h"

class QTcpSocket;

namespace orvane::server {

// Writes the status line, headers and body; a file body is streamed in pieces as the socket
// drains, so a large download never sits in memory.
// With headOnly (a HEAD request) only the status line and headers go out, with the length the
// body would have.
void writeResponse(QTcpSocket& socket, const Response& response, bool closeAfter, bool headOnly = false);

}  // namespace orvane::server
