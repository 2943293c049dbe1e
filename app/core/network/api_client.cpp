#include "api_client.h"

#include "core/utils/delete_later.h"
#include "reply_waiting.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace orvane {

QCoro::Task<ApiReply> ApiClient::send(ApiRequest request)
{
  // A manager per call: its connection closes with it, so no connection is shared between calls.
  // It goes with deleteLater because this coroutine resumes inside the reply's finished signal.
  std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
  const QNetworkRequest networkRequest = networkRequestOf(request);
  QNetworkReply* reply = request.body ? manager->sendCustomRequest(networkRequest, request.method, encodeJsonObject(*request.body))
                                      : manager->sendCustomRequest(networkRequest, request.method);
  auto finished = awaitReply(reply, clock_, requestTimeLimit);
  co_return co_await std::move(finished);
}

}  // namespace orvane
