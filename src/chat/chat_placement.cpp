/*
 * Reduces the board's layout to a placement kind and a width, with at most one signal per call.
 */
#include "chat/chat_placement.h"

namespace tarvexa {

void ChatPlacement::follow(bool narrow, qsizetype columnCount, qreal columnsWidth)
{
    const qreal used = columnsWidth;
    // A narrow layout wins over the column count; otherwise four columns still give "column" and
    // five give "fixed".
    const QString kind = narrow ? QStringLiteral("sheet")
                       : columnCount > kColumnsBesideChat ? QStringLiteral("fixed")
                                                          : QStringLiteral("column");
    bool moved = false;
    if (!qFuzzyCompare(m_columnsWidth, used)) {
        m_columnsWidth = used;
        moved = true;
    }
    if (m_kind != kind) {
        m_kind = kind;
        moved = true;
    }
    if (moved)
        Q_EMIT changed();
}

} // namespace tarvexa
