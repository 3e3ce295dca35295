/*
 * Passes row changes on as a Qt signal and raises per-user version counters through ordinary
 * database writes. The feed registers itself with the database when constructed and withdraws when
 * destroyed.
 */
#include "core/change_feed.h"

namespace tarvexa::sandbox {

ChangeFeed::ChangeFeed(SandboxDatabase *database, QObject *parent)
    : QObject(parent), m_database(database)
{
    if (m_database)
        m_database->setChangeFeed(this);
}

ChangeFeed::~ChangeFeed()
{
    // Another feed may have registered since; it must stay in place.
    if (m_database && m_database->changeFeed() == this)
        m_database->setChangeFeed(nullptr);
}

void ChangeFeed::publish(const RowChange &change)
{
    Q_EMIT rowChanged(change.table, change.type, change.record, change.oldRecord);
}

qint64 ChangeFeed::bumpVersion(const QString &userId, const QString &column)
{
    static const QStringList counters = {QStringLiteral("emails_version"), QStringLiteral("suggestions_version"),
                                         QStringLiteral("user_state_version"), QStringLiteral("autopilot_version")};
    if (!counters.contains(column) || !m_database)
        return -1;
    const QString table = QStringLiteral("user_notifications");
    const QVariantList key{userId};
    // The first bump creates the row with this counter at 1 and leaves the other counters out of
    // the insert. Later bumps add one, so 1 becomes 2.
    if (!m_database->selectOne(table, QStringLiteral("user_id = ?"), key)) {
        QJsonObject row{{QStringLiteral("user_id"), userId}, {column, 1}};
        return m_database->insert(table, row).value(column).toInteger();
    }
    // Read-modify-write is fine: everything runs on one thread.
    const qint64 current = m_database->selectOne(table, QStringLiteral("user_id = ?"), key)->value(column).toInteger();
    const auto rows = m_database->update(table, QJsonObject{{column, current + 1}}, QStringLiteral("user_id = ?"), key);
    // No updated row means nothing was counted, which callers see as -1.
    return rows.isEmpty() ? -1 : rows.first().value(column).toInteger();
}

} // namespace tarvexa::sandbox
