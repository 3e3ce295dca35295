#pragma once

#include "services/backend/http_response.h"

#include <QCoro/QCoroTask>

class QNetworkReply;

namespace tarvexa {

// Waits for a reply and takes its status, headers and body, then frees it. A reply that never
// got an HTTP status is a transport failure and throws ServiceError with the transport's text;
// a body over maxBytes is cut off and throws, so a runaway peer cannot exhaust memory.
QCoro::Task<HttpResponse> readReply(QNetworkReply *reply, qint64 maxBytes);

} // namespace tarvexa
