// Arbitrary bytes as a song's create form: the first line is the Content-Type header, the rest
// the body. A bad form must end in a refusal (HttpError), never in a crash, a hang or undefined
// behaviour, and what is read must come from the body.
#include "http/http_error.h"
#include "http/multipart.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype lineEnd = input.indexOf('\n');
  const QByteArray contentType = lineEnd < 0 ? input : input.left(lineEnd);
  const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
  try {
    qsizetype held = 0;
    for (const orvane::server::FormPart& part : orvane::server::readFormParts(contentType, body))
      held += part.body.size() + part.name.size();
    if (held > body.size())
      std::abort();
  } catch (const orvane::server::HttpError&) {
  }
  return 0;
}
