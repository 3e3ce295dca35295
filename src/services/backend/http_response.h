#pragma once

#include "net/http_response.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa {

using net::HeaderList;
using net::HttpResponse;

// A backend answer whose status the caller judges itself (endpoints answering a result or a
// `detail`, or only a status).
struct JsonReply
{
    int status = 0;
    QJsonValue body;

    bool ok() const { return status >= 200 && status < 300; }
    // The backend's error text, empty when the body carries none.
    QString detail() const
    {
        const QJsonValue value = body.toObject().value(QLatin1String("detail"));
        return value.isString() ? value.toString() : QString();
    }
};

} // namespace tarvexa
