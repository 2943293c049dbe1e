#pragma once

#include "api_request.h"

#include "core/failure/outcome.h"
#include "core/time/clock.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvane {

// How failures of one API are worded.
struct FailureWording {
  bool showServerUrl = true;
  QString fallback = AppFailure::defaultFallback;
};

// Makes API requests by the shared conventions: a fresh connection per call that is closed when
// the exchange ends, only the JSON content type and bearer token headers, and the 15-second
// limit. Every error becomes an AppFailure; nothing escapes.
class ApiClient {
public:
  static constexpr Milliseconds requestTimeLimit{15'000};

  explicit ApiClient(Clock& clock) : clock_(clock) {}

  // Sends the request and returns the reply whatever its status; throws TransportError.
  QCoro::Task<ApiReply> send(ApiRequest request);

  // Sends the request; successStatus means success and parse(reply) gives the value, any other
  // status is AppFailure::fromResponse, anything thrown (parse included) AppFailure::fromError.
  template <class T>
  QCoro::Task<Outcome<T>> exchange(ApiRequest request, int successStatus, FailureWording wording,
                                   std::function<T(const ApiReply&)> parse)
  {
    try {
      const ApiReply reply = co_await send(std::move(request));
      if (reply.status != successStatus)
        co_return AppFailure::fromResponse(reply.status, reply.body, wording.fallback);
      if constexpr (std::is_void_v<T>)
        co_return Outcome<T>::success();
      else
        co_return Outcome<T>::success(parse(reply));
    } catch (const std::exception& error) {
      co_return AppFailure::fromError(error, wording.showServerUrl);
    }
  }

  QCoro::Task<Outcome<void>> exchange(ApiRequest request, int successStatus, FailureWording wording)
  {
    return exchange<void>(std::move(request), successStatus, std::move(wording), {});
  }

private:
  Clock& clock_;
};

}  // namespace orvane
