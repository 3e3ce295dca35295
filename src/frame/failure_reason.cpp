/*
 * Sorts an exception from a service call into a small set of reasons and maps each reason to a
 * catalog key. The exception's type picks the branch; its error code is tried first, and the HTTP
 * status decides only when no code matches. Types other than the two handled here end as Other.
 */
#include "frame/failure_reason.h"

#include "services/backend/service_error.h"
#include "services/data/data_error.h"

namespace tarvexa {

namespace {

// Status 0 stands for no HTTP answer at all. A 404, like any other status below 500 except 0 and
// 401, gives Other.
FailureReason fromStatus(int status)
{
    if (status == 0)
        return FailureReason::Unreachable;
    if (status >= 500)
        return FailureReason::ServerTrouble;
    if (status == 401)
        return FailureReason::NotSignedIn;
    return FailureReason::Other;
}

} // namespace

FailureReason failureReason(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const data::DataError *>(&error)) {
        const QString &code = failure->code();
        if (code == QLatin1String(data::DataError::kNetworkCode) || code == QLatin1String(data::DataError::kTimeoutCode))
            return FailureReason::Unreachable;
        if (code == QLatin1String(data::DataError::kInvalidResponseCode)
            || code == QLatin1String(data::DataError::kResponseTooLargeCode))
            return FailureReason::Unreadable;
        if (code == QLatin1String(data::DataError::kNotAuthenticatedCode))
            return FailureReason::NotSignedIn;
        // Network faults and timeouts were already caught by their codes, so a status of 0 here
        // does not mean unreachable; fromStatus() would say it did.
        return failure->status() == 0 ? FailureReason::Other : fromStatus(failure->status());
    }
    if (const auto *failure = dynamic_cast<const ServiceError *>(&error)) {
        const QString code = failure->code();
        if (code == QLatin1String(ServiceError::kInvalidAnswerCode)
            || code == QLatin1String(ServiceError::kResponseTooLargeCode))
            return FailureReason::Unreadable;
        // Unlike the DataError branch, status 0 counts as Unreachable here.
        return fromStatus(failure->status());
    }
    return FailureReason::Other;
}

QString failureReasonKey(FailureReason reason)
{
    switch (reason) {
    case FailureReason::Unreachable:
        return QStringLiteral("errors.network");
    case FailureReason::ServerTrouble:
        return QStringLiteral("errors.serverError");
    case FailureReason::Unreadable:
        return QStringLiteral("errors.unreadable");
    case FailureReason::NotSignedIn:
        return QStringLiteral("auth.notAuthenticated");
    case FailureReason::Other:
        break;
    }
    return QStringLiteral("errors.generic");
}

QString messageOr(const std::exception &error, const QString &fallback)
{
    const QString message = QString::fromUtf8(error.what());
    return message.isEmpty() ? fallback : message;
}

} // namespace tarvexa
