#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace tarvexa::net {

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

} // namespace tarvexa::net
