/*
 * Reduces a failed answer to one message, one code and the status, trying the known body keys in
 * turn, and tells passing statuses from lasting ones. AuthClient uses that distinction to decide
 * whether a failure ends the session.
 */
#include "services/auth/auth_error.h"

#include "services/backend/http_response.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvexa {

ServiceError authErrorFrom(const HttpResponse &response)
{
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();

    QString message;
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) {
            message = value.toString();
            break;
        }
    }
    if (message.isEmpty())
        message = QStringLiteral("Auth service answered with status %1").arg(response.status);

    QString code;
    // Only strings count: in {"code":400,"error_code":"x"} the number is passed over and the code
    // becomes "x".
    if (const QJsonValue value = body.value(QLatin1String("code")); value.isString())
        code = value.toString();
    else if (const QJsonValue value = body.value(QLatin1String("error_code")); value.isString())
        code = value.toString();
    else if (const QJsonValue value = body.value(QLatin1String("error")); value.isString())
        code = value.toString();
    if (code.isEmpty())
        code = QString::fromLatin1(response.header(QByteArrayLiteral("x-sb-error-code")));

    return ServiceError(message, response.status, code);
}

bool isTransientStatus(int status)
{
    // Not every 5xx is included: 505 to 519 count as lasting. Within the 4xx range that
    // endsSession examines, only 408 and 429 matter.
    return status == 408 || status == 429 || (status >= 500 && status <= 504)
        || (status >= 520 && status <= 530);
}

} // namespace tarvexa
