#include "chat/chat_placement.h"

namespace tarvexa {

void ChatPlacement::follow(bool narrow, const QList<qreal> &columnWidths)
{
    qreal used = 0;
    for (const qreal width : columnWidths)
        used += width;
    const QString kind = narrow ? QStringLiteral("sheet")
                       : columnWidths.size() > kColumnsBesideChat ? QStringLiteral("fixed")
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
