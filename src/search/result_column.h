#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace tarvexa {

// Which column an opened search result sits beside: its own board when that column is shown,
// else the first shown column that holds the e-mail, else the first shown column. Empty when
// no column is shown. `holds` tells whether a column (by board id) holds an e-mail.
QString resultColumn(const QString &resultBoardId, const QString &emailId, const QStringList &shownBoardIds,
                     const QStringList &allBoardIds, const std::function<bool(const QString &, const QString &)> &holds);

} // namespace tarvexa
