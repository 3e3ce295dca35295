#pragma once

#include "services/data/board.h"
#include "services/data/email.h"
#include "services/data/tag.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvexa {

class AppServices;
class PanelState;
struct BoardData;
struct CardContext;

// What a panel (the viewer, compose, chat, onboarding, later search results, the autopilot
// feed, shared columns) may read and do on the board it plugs into. Reads hand out values and
// read-only views; every change is one intent that keeps the board's columns, the cards'
// context and their redraw consistent by itself, so no panel edits a part of the page or fires
// its change signals. The page implements it; a panel's controller gets it from the panel
// registry's factory and never sees the page itself.
class BoardAccess : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AppServices *app() const = 0;
    // Null until signed in; shared so that a request outliving the page keeps its client.
    virtual std::shared_ptr<BoardData> data() const = 0;
    virtual PanelState *panels() const = 0;
    virtual QString userId() const = 0;
    // The user's preferences once the session is checked.
    virtual QString agentLanguage() const = 0;
    virtual QString timezone() const = 0;

    // What was read: every board, the user's tags, and what the cards show besides their own
    // e-mail (tags by e-mail, owners in shared columns, the clock format, …).
    virtual QList<data::Board> boards() const = 0;
    virtual QVariantMap boardColors() const = 0;
    virtual QList<data::Tag> allTags() const = 0;
    virtual const CardContext &cardContext() const = 0;
    // The first card on the board with that e-mail, as it stands now.
    virtual std::optional<data::Email> findEmail(const QString &emailId) const = 0;
    // The board of a column the page holds (by board id), or of the user's own column with that
    // slug (never a shared one); none when there is no such column.
    virtual std::optional<data::Board> column(const QString &boardId) const = 0;
    virtual std::optional<data::Board> columnBySlug(const QString &slug) const = 0;
    // Every column the page holds, in no particular order.
    virtual QList<data::Board> allColumns() const = 0;
    // The columns as laid out now, left to right, and the width they take together.
    virtual QList<data::Board> shownColumns() const = 0;
    virtual qreal shownColumnsWidth() const = 0;
    // A column's cards, in the order they stand.
    virtual QList<data::Email> columnEmails(const QString &boardId) const = 0;
    virtual QStringList columnEmailIds(const QString &boardId) const = 0;
    virtual int pendingSuggestionCount() const = 0;

    // The card turns read in every column that shows it (the row is the caller's to write).
    virtual void markEmailRead(const QString &emailId) = 0;
    // Tags read for these e-mails replace what the cards knew of them.
    virtual void mergeTags(const QHash<QString, QList<data::Tag>> &tags) = 0;
    virtual void addEmailTag(const QString &emailId, const data::Tag &tag) = 0;
    virtual void removeEmailTag(const QString &emailId, const QString &tagId) = 0;
    // The cards leave every column (moved away or deleted elsewhere).
    virtual void removeCards(const QSet<QString> &emailIds) = 0;
    // A deleted draft's card leaves every column and its thread shows no draft any more.
    virtual void removeDraft(const QString &draftId, const QString &threadId) = 0;
    // A column's first page read again: its cards are replaced and it pages on from there.
    virtual void showColumnPage(const QString &boardId, const QList<data::Email> &emails, bool hasMore) = 0;
    // A shared column read again, with the owner address of each of its e-mails.
    virtual void showSharedColumn(const QString &boardId, const QList<data::Email> &emails,
                                  const QHash<QString, QString> &owners) = 0;
    // The columns of the shared boards, after the user's own; they replace those set before.
    // Their cards come with showSharedColumn.
    virtual void setSharedColumns(const QList<data::Board> &columns) = 0;
    // The cards leave this one column (a share placed them elsewhere).
    virtual void removeColumnCards(const QString &boardId, const QSet<QString> &emailIds) = 0;
    // An id a drop moved a moment ago: a change event about it is that drop's own echo.
    virtual bool recentlyMoved(const QString &emailId) const = 0;
    // A card is held, or its drop is being stored: a column read again now would pull it from
    // under the pointer.
    virtual bool cardHeld() const = 0;
    // What a drop into or out of a shared column does; it answers every id the move touched,
    // which count as just moved for the echo window. Without one, shared columns neither give
    // nor take cards.
    using SharedMove = std::function<QCoro::Task<QStringList>(QString emailId, QString fromBoardId, QString toBoardId)>;
    virtual void handleSharedMoves(SharedMove move) = 0;
    // Trash or complete the card's thread; true when it moved (the card has left the board).
    virtual QCoro::Task<bool> trashThread(QString emailId) = 0;
    virtual QCoro::Task<bool> completeThread(QString emailId) = 0;
    virtual void closeSystemColumns() = 0;
    // The system column shows alone (read the first time); an open e-mail stays open.
    virtual QCoro::Task<void> showOnlySystemColumn(QString slug) = 0;
    // The suggestion's cards raised in its colour, or marking mode off.
    virtual void setSuggestionMarks(bool on, const QStringList &emailIds, const QStringList &threadIds,
                                    const QColor &color) = 0;
    // Glides the card to the middle of the shown column with that slug; false when that column
    // is not shown, does not hold the card or has not been laid out yet.
    virtual bool scrollToCard(const QString &columnSlug, const QString &emailId) = 0;
    // Column widths change over the layout animation; grids re-measure along with it.
    virtual void refreshBoardLayouts() = 0;
    // While a search is active its results column leads the row. Active, it keeps its width
    // beside an e-mail opened from it; otherwise an open e-mail folds it like any column.
    virtual void setResultsColumnActive(bool active) = 0;

Q_SIGNALS:
    // The boards were read again (columns may have been made).
    void boardsChanged();
    // The user's own columns were read by a load of the board: shared columns join them now.
    void ownColumnsLoaded();
    // The loaded columns were read again: shared columns follow.
    void columnsRefreshed();
    // What the cards show besides their e-mail changed (cardContext()).
    void cardContextChanged();
    // A column's cards were replaced, or cards came into or left one.
    void columnCardsChanged();
    // A system column was shown or hidden.
    void systemColumnsChanged();
    // The session check ended: userId(), agentLanguage() and timezone() may have changed.
    void preferencesChanged();
    void pendingSuggestionsChanged();
    // A marked card was clicked while the board marks a suggestion.
    void markToggleRequested(const QString &emailId);
};

} // namespace tarvexa
