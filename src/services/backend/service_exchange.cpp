/*
 * Runs one network exchange and rethrows its reply errors as ServiceError, so callers handle a
 * single error type. Other exceptions pass through unchanged.
 */
#include "services/backend/service_exchange.h"

#include "services/backend/service_error.h"

namespace tarvexa {

namespace {

const char *codeOf(net::ReplyError::Kind kind)
{
    switch (kind) {
    case net::ReplyError::Kind::TooLarge:
        return ServiceError::kResponseTooLargeCode;
    case net::ReplyError::Kind::TimedOut:
        return ServiceError::kTimeoutCode;
    // Leaves the switch for the general network code below, as would any kind not listed.
    case net::ReplyError::Kind::Transport:
        break;
    }
    return ServiceError::kNetworkCode;
}

} // namespace

QCoro::Task<HttpResponse> serviceExchange(QNetworkAccessManager &network, net::OutgoingRequest outgoing,
                                          net::ReplyLimits limits)
{
    try {
        co_return co_await net::exchange(network, std::move(outgoing), limits);
    } catch (const net::ReplyError &error) {
        // Status 0 marks a failure without a complete answer; the code tells which kind.
        throw ServiceError(error.message(), 0, QString::fromLatin1(codeOf(error.kind())));
    }
}

} // namespace tarvexa
