#pragma once

#include "autopilot/activity_group_list.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardAccess;

// The autopilot's activity feed on the board: the unreviewed count the header button shows,
// and while the panel is open the groups of its tab ("actions": what it did, "skipped": what it
// left to the user), with reviewing and the way to an entry's e-mail. It follows the panel
// state's `activityOpen`; the board hands it `enabled` and the change feed's `autopilotVersion`.
//
// Only the answer to the newest list request is shown, so a slow answer to an earlier tab
// never fills the current one; a review is applied only once the backend took it.
class AutopilotFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board for its autopilot panel")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(qint64 autopilotVersion READ autopilotVersion WRITE setAutopilotVersion NOTIFY autopilotVersionChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool markingAll READ markingAll NOTIFY markingAllChanged)
    Q_PROPERTY(int unreviewedCount READ unreviewedCount NOTIFY unreviewedCountChanged)
    Q_PROPERTY(tarvexa::ActivityGroupList *groups READ groups CONSTANT)
    Q_PROPERTY(QString userTimeFormat READ userTimeFormat NOTIFY userTimeFormatChanged)
public:
    static constexpr int kListLimit = 50;

    explicit AutopilotFeed(BoardAccess &board, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    qint64 autopilotVersion() const { return m_version; }
    void setAutopilotVersion(qint64 version);
    bool isOpen() const { return m_open; }
    QString tab() const { return m_tab; }
    bool loading() const { return m_loading; }
    bool markingAll() const { return m_markingAll; }
    int unreviewedCount() const { return m_unreviewedCount; }
    ActivityGroupList *groups() const { return m_groups; }
    QString userTimeFormat() const;

    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void markReviewed(const QString &suggestionId);
    Q_INVOKABLE void markAllReviewed();
    // An entry chosen: its e-mail opens beside its column and the panel closes.
    Q_INVOKABLE void openEntry(const QString &emailId);
    Q_INVOKABLE void close();

    // Awaitable forms, for the board and for tests.
    QCoro::Task<void> fetchCount();
    QCoro::Task<void> loadList();
    QCoro::Task<void> reviewOne(QString suggestionId);
    QCoro::Task<void> reviewAll();

Q_SIGNALS:
    void enabledChanged();
    void autopilotVersionChanged();
    void openChanged();
    void tabChanged();
    void loadingChanged();
    void markingAllChanged();
    void unreviewedCountChanged();
    void userTimeFormatChanged();
    // A list answer was shown (the newest request's).
    void listLoaded();
    // An answer came after a newer request had gone out and was not shown.
    void staleAnswerDropped();

private:
    void followPanels();
    void setLoading(bool loading);
    void setUnreviewedCount(int count);
    QString filterOfTab() const;

    QPointer<BoardAccess> m_board;
    ActivityGroupList *m_groups;
    bool m_enabled = false;
    bool m_open = false;
    qint64 m_version = 0;
    qint64 m_lastVersionSeen = 0;
    QString m_tab = QStringLiteral("actions");
    bool m_loading = true;
    bool m_markingAll = false;
    int m_unreviewedCount = 0;
    quint64 m_listRequest = 0;
};

} // namespace tarvexa
