#pragma once

#include "net/reply_reader.h"
#include "services/backend/http_response.h"

namespace tarvexa {

// One request through the shared reply reader, its failures turned into ServiceError (status 0,
// code "network", "timeout" or "response_too_large"): the one failure type callers of the
// backend and the auth service catch.
QCoro::Task<HttpResponse> serviceExchange(QNetworkAccessManager &network, net::OutgoingRequest outgoing,
                                          net::ReplyLimits limits);

} // namespace tarvexa
