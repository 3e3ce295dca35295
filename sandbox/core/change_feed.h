#pragma once

#include "core/sandbox_database.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace tarvexa::sandbox {

// Every row write of the sandbox passes through here, so that realtime can push it. Writes made
// with SandboxDatabase's row helpers are published automatically (after commit when inside a
// transaction). `oldRecord` is the full old row; realtime trims it to the primary key as the real
// service does for tables without REPLICA IDENTITY FULL.
class ChangeFeed : public QObject
{
    Q_OBJECT
public:
    explicit ChangeFeed(SandboxDatabase *database, QObject *parent = nullptr);
    ~ChangeFeed() override;

    void publish(const RowChange &change);

    // Raises one counter of the user's user_notifications row ("emails_version",
    // "suggestions_version", "user_state_version" or "autopilot_version"), creating the row when
    // missing, and publishes the change. Returns the new value, or -1 for an unknown column.
    qint64 bumpVersion(const QString &userId, const QString &column);

Q_SIGNALS:
    void rowChanged(const QString &table, const QString &type, const QJsonObject &record,
                    const QJsonObject &oldRecord);

private:
    SandboxDatabase *m_database;
};

} // namespace tarvexa::sandbox
