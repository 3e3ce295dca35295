#pragma once

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

namespace tarvexa::data {
class TableClient;
}

namespace tarvexa {

// Counts and replied marks of the threads on the board.
struct ThreadSummary
{
    QHash<QString, int> counts;          // every collected thread, 0 when no row came back
    QHash<QString, bool> replied;        // a message written here or sent
};

// Shapes the rows of one read (`thread_id`, `created_internal`, `is_sent`) for the given threads.
ThreadSummary shapeThreadSummary(const QStringList &threadIds, const QJsonArray &rows);

// What cards show about whole conversations: which hold a draft, how many messages of the user
// they have, and whether the user answered. Reads that fail leave empty maps; the cards then
// show no marks, which is all that is lost.
class ThreadInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap draftThreads READ draftThreadsMap NOTIFY draftThreadsChanged)
    Q_PROPERTY(QVariantMap threadCounts READ threadCountsMap NOTIFY threadMetaChanged)
    Q_PROPERTY(QVariantMap repliedThreads READ repliedThreadsMap NOTIFY threadMetaChanged)
public:
    explicit ThreadInfo(data::TableClient &tables, QObject *parent = nullptr);

    const QSet<QString> &draftThreads() const { return m_drafts; }
    const QHash<QString, int> &threadCounts() const { return m_meta.counts; }
    const QHash<QString, bool> &repliedThreads() const { return m_meta.replied; }
    QVariantMap draftThreadsMap() const;
    QVariantMap threadCountsMap() const;
    QVariantMap repliedThreadsMap() const;

    // One read of the user's draft rows.
    QCoro::Task<void> loadDraftThreads(QString userId);
    // One read for all given threads; duplicates and empty ids are dropped, and with none
    // nothing changes.
    QCoro::Task<void> loadThreadMeta(QString userId, QStringList threadIds);
    // A draft saved or deleted here, without waiting for the next read.
    void setDraftThread(const QString &threadId, bool hasDraft);

Q_SIGNALS:
    void draftThreadsChanged();
    void threadMetaChanged();

private:
    data::TableClient &m_tables;
    QSet<QString> m_drafts;
    ThreadSummary m_meta;
};

} // namespace tarvexa
