/*
 * Keeps made-up service records in memory, seeding each user and kind on first request and
 * numbering new ids from one shared counter.
 */
#include "agent/tool_fakes.h"

namespace tarvexa::sandbox {

// Callers edit the stored rows through the reference. Use it before asking for another kind, as an
// insertion into the hash can invalidate it.
ToolFakes::Rows &ToolFakes::rows(const QString &userId, const QString &kind,
                                  const std::function<QList<QJsonObject>()> &initial)
{
    const QString key = userId + u'\n' + kind;
    auto it = m_rows.find(key);
    if (it == m_rows.end()) {
        Rows fresh;
        for (const QJsonObject &row : initial())
            fresh.insert(row.value(QStringLiteral("id")).toString(), row);
        it = m_rows.insert(key, fresh);
    }
    return it.value();
}

QString ToolFakes::newId(const QString &prefix)
{
    // The counter is padded to six digits, so the first id for "evt" is evt_000001.
    return QStringLiteral("%1_%2").arg(prefix).arg(++m_counter, 6, 10, QLatin1Char('0'));
}

} // namespace tarvexa::sandbox
