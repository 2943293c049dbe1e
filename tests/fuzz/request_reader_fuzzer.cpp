// Arbitrary bytes as what a client sends on one connection, fed to the server's request reader
// in pieces of varying size (the first byte picks them), as the network would cut them. A bad
// request must end in a refusal, never in a crash, a hang or undefined behaviour; no body may
// pass its limit, and the pieces must give the same requests as the whole.
#include "http/request_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype limit = 512;

struct Reading {
  QList<QByteArray> requests;
  int refusal = 0;
};

Reading readAll(const QByteArray& input, qsizetype pieceSize)
{
  // PUT stands for the routes whose session is checked from the head; the check lets them on.
  orvane::server::RequestReader reader([](const QByteArray& method, const QString&) {
    return orvane::server::BodyRule{limit, method == "PUT"};
  });
  Reading reading;
  for (qsizetype at = 0; at < input.size() && reading.refusal == 0; at += pieceSize) {
    reader.append(input.mid(at, pieceSize));
    for (bool more = true; more;) {
      orvane::server::RequestReader::Step step = reader.next();
      if (step == orvane::server::RequestReader::Step::sessionCheckWanted)
        step = reader.sessionChecked();
      switch (step) {
      case orvane::server::RequestReader::Step::sessionCheckWanted: std::abort();  // asked once per head
      case orvane::server::RequestReader::Step::waiting: more = false; break;
      case orvane::server::RequestReader::Step::continueWanted: break;
      case orvane::server::RequestReader::Step::refused:
        reading.refusal = reader.refusal().status;
        more = false;
        break;
      case orvane::server::RequestReader::Step::complete: {
        const orvane::server::Request request = reader.take();
        if (request.body.size() > limit)
          std::abort();
        reading.requests.append(request.method + ' ' + request.path.toUtf8() + ' ' + request.body);
        break;
      }
      }
    }
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const QByteArray input = QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1);
  const Reading whole = readAll(input, std::max<qsizetype>(1, input.size()));
  const Reading pieces = readAll(input, 1 + data[0] % 17);
  if (whole.requests != pieces.requests || whole.refusal != pieces.refusal)
    std::abort();
  return 0;
}
