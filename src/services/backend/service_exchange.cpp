#include "services/backend/service_exchange.h"

#include "services/backend/service_error.h"

namespace tarvexa {

QCoro::Task<HttpResponse> serviceExchange(QNetworkAccessManager &network, net::OutgoingRequest outgoing,
                                          net::ReplyLimits limits)
{
    try {
        co_return co_await net::exchange(network, std::move(outgoing), limits);
    } catch (const net::ReplyError &error) {
        throw ServiceError(error.message());
    }
}

} // namespace tarvexa
