/*
 * Turns the published highlight into marks on the board and turns clicks on cards into changes of
 * the suggestion. A change of the highlight or of the boards runs follow(), which compares a key
 * of ids and colour with the last one applied, fills the id sets and hands them to the board
 * through show(). A click runs toggle(), which edits the same sets first and writes to the tables
 * afterwards. While that runs, m_toggling holds follow() back, and a last follow() catches up.
 */
#include "suggestions/board_marking.h"

#include "board/board_access.h"
#include "core/json_util.h"
#include "suggestions/suggestion_highlight.h"
#include "suggestions/suggestion_tables.h"
#include "suggestions/suggestions_log.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tarvexa {

namespace {

constexpr int kSettleMs = 100;
constexpr int kScrollDelayMs = 100;

// Sorting the by-value copy makes the key independent of order: b, a and a, b both give ["a","b"].
QString sortedJson(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return QString::fromUtf8(json::compact(QJsonArray::fromStringList(ids)));
}

} // namespace

BoardMarking::BoardMarking(SuggestionHighlight &highlight, BoardAccess &board,
                           std::shared_ptr<data::TableClient> tables, std::function<QString()> userId, QObject *parent)
    : QObject(parent)
    , m_highlight(highlight)
    , m_board(board)
    , m_tables(std::move(tables))
    , m_userId(std::move(userId))
{
    connect(&m_highlight, &SuggestionHighlight::changed, this, &BoardMarking::follow);
    connect(&m_board, &BoardAccess::boardsChanged, this, &BoardMarking::follow);
    // The lambda drops the returned task; a QCoro task starts at once and runs on without its
    // handle.
    connect(&m_board, &BoardAccess::markToggleRequested, this, [this](const QString &emailId) { toggle(emailId); });
}

QString BoardMarking::color() const
{
    return SuggestionHighlight::targetColor(m_highlight.targetBoardSlug(), m_board.boardColors());
}

void BoardMarking::follow()
{
    const QStringList emailIds = m_highlight.highlightedEmailIds();
    const QStringList threadIds = m_highlight.highlightedThreadIds();
    // The colour is part of the key, so a recoloured target column redraws the marks even when the
    // ids stay the same.
    const QString keys = sortedJson(emailIds) + sortedJson(threadIds) + color();
    if (keys == m_lastKeys || m_toggling)
        return;
    // Stored after the m_toggling check, so a highlight skipped during a toggle still differs from
    // the last key and is applied by the later follow().
    m_lastKeys = keys;
    if (emailIds.isEmpty() && threadIds.isEmpty()) {
        m_emailIds.clear();
        m_threadIds.clear();
        m_on = false;
        qCInfo(lcSuggestions) << "Suggestion cleared, resetting levitated state";
        show();
        return;
    }
    m_emailIds = QSet<QString>(emailIds.cbegin(), emailIds.cend());
    m_threadIds = QSet<QString>(threadIds.cbegin(), threadIds.cend());
    m_on = true;
    qCInfo(lcSuggestions) << "Levitated emails initialized from suggestion:" << m_highlight.activeSuggestionId();
    show();
    if (!emailIds.isEmpty()) {
        // Takes the first id from the list, since the set has no order. With `this` as context,
        // the timer is dropped if the object goes first.
        QTimer::singleShot(kScrollDelayMs, this, [this, first = emailIds.first()] {
            Q_EMIT scrollToCardRequested(first);
        });
    }
}

void BoardMarking::show()
{
    m_board.setSuggestionMarks(m_on, m_emailIds.values(), m_threadIds.values(), m_on ? QColor(color()) : QColor());
}

QCoro::Task<void> BoardMarking::toggle(QString emailId)
{
    QPointer<BoardMarking> self(this);
    if (!m_on) {
        qCInfo(lcSuggestions) << "No active remove suggestion, ignoring click";
        co_return;
    }
    m_toggling = true;
    const std::optional<data::Email> email = m_board.findEmail(emailId);
    // An e-mail the board can't find stands in as its own thread.
    const QString threadId = email ? email->threadKey() : emailId;
    const bool include = !m_emailIds.contains(emailId);
    // Used for the click and, with the opposite value, for its undo: a marked card is removed at
    // once and inserted again if the write fails.
    auto apply = [this, emailId, threadId](bool in) {
        if (in) {
            m_emailIds.insert(emailId);
            m_threadIds.insert(threadId);
        } else {
            m_emailIds.remove(emailId);
            m_threadIds.remove(threadId);
        }
        show();
    };
    apply(include);
    qCInfo(lcSuggestions) << "Toggled levitate for" << emailId << (include ? "in" : "out");

    const QString suggestionId = m_highlight.activeSuggestionId();
    const QString userId = m_userId ? m_userId() : QString();
    // This local copy keeps the client alive across the await even if this object is destroyed.
    const std::shared_ptr<data::TableClient> tables = m_tables;
    if (suggestionId.isEmpty() || userId.isEmpty()) {
        qCInfo(lcSuggestions) << "No active suggestion or user, skipping db sync";
    } else {
        try {
            if (include) {
                co_await suggestions::includeEmail(*tables, suggestionId, emailId);
                qCInfo(lcSuggestions) << "Added/updated email in suggestion in db:" << emailId;
            } else {
                co_await suggestions::excludeEmail(*tables, suggestionId, emailId);
                qCInfo(lcSuggestions) << "Marked email as excluded in suggestion:" << emailId;
            }
        } catch (const std::exception &error) {
            if (self) {
                qCWarning(lcSuggestions) << "Failed to sync email selection to db:" << error.what();
                qCWarning(lcSuggestions) << "Sync failed, reverting UI:" << emailId;
                apply(!include);
            }
        }
    }
    // The object may have gone during the write, so members are off limits until this check.
    if (!self)
        co_return;
    QTimer::singleShot(kSettleMs, this, [this] {
        m_toggling = false;
        // A highlight the backend published meanwhile is shown now instead of being lost.
        follow();
        Q_EMIT toggleSettled();
    });
}

} // namespace tarvexa
