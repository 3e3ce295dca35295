#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace tarvexa {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A response as it came off the wire; the status is not judged here.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    HeaderList headers;

    bool ok() const { return status >= 200 && status < 300; }
    // Case-insensitive, as HTTP header names are.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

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
