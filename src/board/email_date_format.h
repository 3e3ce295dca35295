#pragma once

#include <QDateTime>
#include <QString>

namespace tarvexa {

// The one date text of cards, search results, activity and the viewer. Month names and the
// day period are English (en-US) whatever the interface language, so that dates read alike in
// every column. `now` decides what "today" is; unreadable input comes back unchanged.
QString formatEmailDate(const QString &text, bool withTime = false,
                        const QString &clockFormat = QStringLiteral("24h"),
                        const QDateTime &now = QDateTime::currentDateTime());

} // namespace tarvexa
