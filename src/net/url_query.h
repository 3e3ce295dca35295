#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace tarvexa::net {

using QueryItems = QList<QPair<QString, QString>>;

// Percent-encodes every reserved character of each value, "+" included: the hosted services
// decode a bare "+" as a space, which QUrlQuery would leave in place.
QString encodeQuery(const QueryItems &items);

// base + path with the encoded query set verbatim.
QUrl buildUrl(const QString &base, const QString &path, const QueryItems &items = {});

// One path segment, percent-encoded (for identifiers such as e-mail addresses).
QString encodeSegment(const QString &segment);

} // namespace tarvexa::net
