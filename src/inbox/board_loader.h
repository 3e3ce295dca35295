#pragma once

#include "inbox/first_columns.h"
#include "services/data/board.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("frame/retry_backoff.h")

namespace tarvexa {

class BoardColumn;
class BoardContents;
class PendingSuggestions;
class RetryBackoff;
class CardContextReads;
struct BoardData;

// Reads the board: the first load of every column with what cards show beside them, the next
// pages of a column, the first read of a system column, and the refresh that live changes ask
// for. A first load that reads no column is retried by itself, further apart each time; a
// column whose read failed shows its failure and is retried alone, and so is what the cards
// show beside their e-mail.
class BoardLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    // Until the columns of a load show their cards.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // After the columns show: what the cards show beside their own e-mail (tags, drafts,
    // thread sizes, the pending count) is still being read.
    Q_PROPERTY(bool finishing READ finishing NOTIFY stateChanged)
    // The failure's own text (for the log and tests); empty while nothing failed.
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    // The catalog key of the sentence a person is shown for the failure.
    Q_PROPERTY(QString loadErrorKey READ loadErrorKey NOTIFY stateChanged)
    Q_PROPERTY(tarvexa::RetryBackoff *retry READ retry CONSTANT)
public:
    BoardLoader(BoardContents &contents, PendingSuggestions &pending, QObject *parent = nullptr);

    // A load that starts in the same turn of the event loop takes the reads started ahead;
    // later loads read anew.
    void setUser(std::shared_ptr<BoardData> data, QString userId);
    // Reads the boards and their first columns ahead of the first load, while the session is
    // still being checked.
    void readAhead(std::shared_ptr<BoardData> data);
    // The same reads, started by someone else (the program, before its window was built).
    void adoptAhead(std::shared_ptr<BoardData> data, QCoro::Task<FirstColumns> reads);
    bool loading() const { return m_loading; }
    bool finishing() const { return m_finishing; }
    QString loadError() const { return m_loadError; }
    QString loadErrorKey() const { return m_loadErrorKey; }
    RetryBackoff *retry() const { return m_retry; }
    bool refreshing() const { return m_refreshing; }

    void loadBoards(bool forReview = false);
    QCoro::Task<void> loadBoardsTask(bool forReview);
    // "Try again" after a failed load: the same load at once.
    Q_INVOKABLE void retryNow();
    // The first read of a system column; nothing when it is loaded or absent. Fails with the
    // read's failure, so that the toggle can leave the column hidden.
    QCoro::Task<void> loadSystemBoard(QString slug);
    void loadMoreEmails(const QString &boardId);
    QCoro::Task<void> loadMoreEmailsTask(QString boardId);
    // Re-reads the first page of every loaded own column. Calls while one runs (or while a
    // drag holds refreshes) become one more refresh afterwards.
    void refreshBoards();
    QCoro::Task<void> refreshBoardsTask();
    void holdRefresh();
    void releaseRefresh();
    // The thread sizes of the cards on screen.
    CardContextReads *cardReads() const { return m_cardReads; }

Q_SIGNALS:
    void stateChanged();
    // The columns of a load were read and put in place; the visible set is worked out anew.
    void columnsPublished();
    // One step of the load, in the order it starts: "boards", "columns", "tags", "allTags",
    // "shared", "subscribe", "draftThreads", "threadMeta", "suggestions", "autopilot". Lets
    // the panels that hang off the load follow it.
    void loadStep(const QString &step);
    // The change-notification channel should be opened now (it belongs to live refresh).
    void notificationsWanted();
    // The columns were re-read; the grids follow their cards again.
    void refreshed();
    // A load has read the user's own columns and their cards: the shared columns follow.
    void ownColumnsLoaded();
    // A refresh failed: no service answered (unreachable), or one answered badly.
    void refreshFailed(bool unreachable);

private:
    void setLoading(bool loading);
    void fail(const std::exception &error);
    QCoro::Task<void> readCardContext();
    QCoro::Task<void> loadDraftThreads();
    QCoro::Task<void> loadThreadMeta();
    // Logs a failed column read and names it for a person.
    static QString columnFailure(const std::exception_ptr &failure);
    void watchColumn(BoardColumn *column);
    // One column read again by itself, after its first read failed.
    QCoro::Task<void> readColumnAgain(QString boardId);
    // What the cards show beside their e-mail, read again after it failed.
    QCoro::Task<void> finishCardContext();

    std::optional<QCoro::Task<FirstColumns>> m_columnsAhead;
    std::shared_ptr<BoardData> m_aheadData;
    BoardContents &m_contents;
    PendingSuggestions &m_pending;
    RetryBackoff *m_retry;
    RetryBackoff *m_contextRetry;
    CardContextReads *m_cardReads;
    QSet<QString> m_watchedColumns;
    std::shared_ptr<BoardData> m_data;
    QString m_userId;
    bool m_loading = false;
    bool m_finishing = false;
    bool m_lastForReview = false;
    QString m_loadError;
    QString m_loadErrorKey;
    bool m_refreshing = false;
    int m_refreshHolds = 0;
    bool m_refreshWanted = false;
};

} // namespace tarvexa
