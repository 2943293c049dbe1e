#pragma once

#include "http_types.h"

class QTcpSocket;

namespace orvane::server {

// Writes the status line, headers and body; a file body is streamed in pieces as the socket
// drains, so a large download never sits in memory.
void writeResponse(QTcpSocket& socket, const Response& response, bool closeAfter);

}  // namespace orvane::server
