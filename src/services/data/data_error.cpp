/*
 * Builds the exception for failed table requests, either from given parts or from an HTTP error
 * body.
 */
#include "services/data/data_error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvexa::data {

DataError::DataError(const QString &message, const QString &code, const QString &details,
                     const QString &hint, int status)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_details(details)
    , m_hint(hint)
    , m_status(status)
{
}

DataError DataError::fromResponse(int status, const QByteArray &body)
{
    // Unparsable bytes or a JSON array lead to an empty object, whose lookups give empty strings.
    // An HTML page with status 502 thus becomes "Request failed with HTTP status 502" with no
    // code.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    QString message = object.value(QLatin1String("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("Request failed with HTTP status %1").arg(status);
    return DataError(message, object.value(QLatin1String("code")).toString(),
                     object.value(QLatin1String("details")).toString(),
                     object.value(QLatin1String("hint")).toString(), status);
}

} // namespace tarvexa::data
