/*
 * Answers the panels' questions from the parts of the board page and carries their requests out on
 * those parts. Signals of the parts are wired to the BoardAccess signals once, in the constructor,
 * and watch() does the same for the card model of each column. Columns leave here as plain Board
 * values and e-mails as copies, so panels never hold a column object. Edits to the card context
 * follow one pattern: change it through editContext(), then call contextChanged().
 */
#include "inbox/page_board_access.h"

#include "board/card_context.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_loader.h"
#include "inbox/drag/board_drag.h"
#include "board/column_kind.h"
#include "inbox/board_page.h"
#include "inbox/board_startup.h"
#include "inbox/card_actions.h"
#include "inbox/card_marks.h"
#include "inbox/pending_suggestions.h"
#include "inbox/system_columns.h"

#include <algorithm>

namespace tarvexa {

// The page's parts must exist before this object is made, because their signals are connected here
// and nowhere later.
PageBoardAccess::PageBoardAccess(BoardPage &page, QObject *parent)
    : BoardAccess(parent)
    , m_page(page)
{
    BoardContents &contents = m_page.contents();
    connect(&contents, &BoardContents::boardsChanged, this, &BoardAccess::boardsChanged);
    connect(&contents, &BoardContents::cardContextChanged, this, &BoardAccess::cardContextChanged);
    connect(&contents, &BoardContents::columnMade, this, &PageBoardAccess::watch);
    connect(m_page.systemColumns(), &SystemColumns::togglesChanged, this, &BoardAccess::systemColumnsChanged);
    connect(m_page.startup(), &BoardStartup::phaseChanged, this, &BoardAccess::preferencesChanged);
    connect(m_page.suggestions(), &PendingSuggestions::countChanged, this, &BoardAccess::pendingSuggestionsChanged);
    connect(m_page.marks(), &CardMarks::toggleRequested, this, &BoardAccess::markToggleRequested);
    connect(m_page.loader(), &BoardLoader::ownColumnsLoaded, this, &BoardAccess::ownColumnsLoaded);
    connect(m_page.loader(), &BoardLoader::refreshed, this, &BoardAccess::columnsRefreshed);
    // Columns made before the connection above have already sent columnMade(), so they are watched
    // by hand; later ones arrive through the signal.
    for (BoardColumn *column : contents.allColumns())
        watch(column);
}

// Passes on changes to which cards a column holds. A dataChanged() of the model, where a card
// stays but its content differs, is not reported as columnCardsChanged().
void PageBoardAccess::watch(BoardColumn *column)
{
    BoardColumnModel *cards = column->cards();
    connect(cards, &QAbstractItemModel::modelReset, this, &BoardAccess::columnCardsChanged);
    connect(cards, &QAbstractItemModel::rowsInserted, this, &BoardAccess::columnCardsChanged);
    connect(cards, &QAbstractItemModel::rowsRemoved, this, &BoardAccess::columnCardsChanged);
}

AppServices *PageBoardAccess::app() const
{
    return m_page.app();
}

std::shared_ptr<BoardData> PageBoardAccess::data() const
{
    return m_page.data();
}

PanelState *PageBoardAccess::panels() const
{
    return m_page.panels();
}

QString PageBoardAccess::userId() const
{
    return m_page.userId();
}

QString PageBoardAccess::agentLanguage() const
{
    return m_page.startup()->agentLanguage();
}

QString PageBoardAccess::timezone() const
{
    return m_page.startup()->timezone();
}

QList<data::Board> PageBoardAccess::boards() const
{
    return m_page.contents().boards();
}

QVariantMap PageBoardAccess::boardColors() const
{
    return m_page.contents().boardColors();
}

QList<data::Tag> PageBoardAccess::allTags() const
{
    return m_page.contents().allTags();
}

// Returns a reference to the page's own context, so later edits show through it; a caller that
// needs a fixed state has to copy.
const CardContext &PageBoardAccess::cardContext() const
{
    return m_page.contents().context();
}

// The pointer into the page's rows is turned into a copy, which stays valid when the column is
// reloaded. An unknown id gives nullopt.
std::optional<data::Email> PageBoardAccess::findEmail(const QString &emailId) const
{
    if (const data::Email *found = m_page.contents().findEmail(emailId))
        return *found;
    return std::nullopt;
}

std::optional<data::Board> PageBoardAccess::column(const QString &boardId) const
{
    if (const BoardColumn *found = m_page.contents().column(boardId))
        return found->board();
    return std::nullopt;
}

std::optional<data::Board> PageBoardAccess::columnBySlug(const QString &slug) const
{
    if (const BoardColumn *found = m_page.contents().columnBySlug(slug))
        return found->board();
    return std::nullopt;
}

QList<data::Board> PageBoardAccess::allColumns() const
{
    QList<data::Board> boards;
    for (const BoardColumn *column : m_page.contents().allColumns())
        boards.append(column->board());
    return boards;
}

QList<data::Board> PageBoardAccess::shownColumns() const
{
    QList<data::Board> boards;
    for (const BoardColumn *column : m_page.shownColumns())
        boards.append(column->board());
    return boards;
}

// Adds up the widths of the shown columns alone, without any spacing: columns of 300 and 320 give
// 620, and no columns give 0.
qreal PageBoardAccess::shownColumnsWidth() const
{
    qreal used = 0;
    for (const BoardColumn *column : m_page.shownColumns())
        used += column->width();
    return used;
}

// An unknown column and an empty one both give an empty list; column() tells them apart.
QList<data::Email> PageBoardAccess::columnEmails(const QString &boardId) const
{
    const BoardColumn *found = m_page.contents().column(boardId);
    return found ? found->cards()->rows() : QList<data::Email>();
}

QStringList PageBoardAccess::columnEmailIds(const QString &boardId) const
{
    const BoardColumn *found = m_page.contents().column(boardId);
    return found ? found->cards()->emailIds() : QStringList();
}

int PageBoardAccess::pendingSuggestionCount() const
{
    return m_page.suggestions()->count();
}

// Every column is told, shown or not, so the caller need not know which of them hold the card.
void PageBoardAccess::markEmailRead(const QString &emailId)
{
    for (BoardColumn *column : m_page.contents().allColumns())
        column->cards()->markRead(emailId);
}

void PageBoardAccess::mergeTags(const QHash<QString, QList<data::Tag>> &tags)
{
    m_page.contents().mergeTags(tags);
}

// Tags are compared by id, so adding the same tag twice leaves one entry. The context is announced
// as changed even then.
void PageBoardAccess::addEmailTag(const QString &emailId, const data::Tag &tag)
{
    BoardContents &contents = m_page.contents();
    QList<data::Tag> &tags = contents.editContext().tagsByEmail[emailId];
    if (std::none_of(tags.cbegin(), tags.cend(), [&](const data::Tag &t) { return t.id == tag.id; }))
        tags.append(tag);
    contents.contextChanged();
}

void PageBoardAccess::removeEmailTag(const QString &emailId, const QString &tagId)
{
    BoardContents &contents = m_page.contents();
    contents.editContext().tagsByEmail[emailId].removeIf([&](const data::Tag &t) { return t.id == tagId; });
    contents.contextChanged();
}

void PageBoardAccess::removeCards(const QSet<QString> &emailIds)
{
    m_page.contents().removeEverywhere(emailIds);
}

// The card goes by the draft's id, the draft mark by the thread's id. The context is announced
// only if the thread was marked, which spares a redraw when there was no mark to take away.
void PageBoardAccess::removeDraft(const QString &draftId, const QString &threadId)
{
    BoardContents &contents = m_page.contents();
    contents.removeEverywhere({draftId});
    if (contents.editContext().draftThreads.remove(threadId))
        contents.contextChanged();
}

// Replaces the cards of the column and sets its paging anew; a column that does not exist is
// passed over.
void PageBoardAccess::showColumnPage(const QString &boardId, const QList<data::Email> &emails, bool hasMore)
{
    if (BoardColumn *found = m_page.contents().column(boardId)) {
        found->cards()->setEmails(emails);
        found->setPaging(hasMore, 0);
    }
}

void PageBoardAccess::showSharedColumn(const QString &boardId, const QList<data::Email> &emails,
                                       const QHash<QString, QString> &owners)
{
    BoardContents &contents = m_page.contents();
    // Owners go in before the cards, so that whatever reacts to the new rows already finds them.
    // They are added to the known ones: an entry for the same e-mail is overwritten, the others
    // stay.
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        contents.editContext().emailOwners.insert(it.key(), it.value());
    if (BoardColumn *found = contents.column(boardId))
        found->cards()->setEmails(emails);
    contents.contextChanged();
}

void PageBoardAccess::setSharedColumns(const QList<data::Board> &columns)
{
    BoardContents &contents = m_page.contents();
    // Own boards keep their order, the former shared ones are dropped and the new ones go to the
    // end: own A, shared S, own B with a new shared T becomes A, B, T. An empty list therefore
    // takes all shared columns off the board.
    QList<data::Board> boards;
    for (const data::Board &board : contents.boards()) {
        if (!column_kind::isShared(board))
            boards.append(board);
    }
    boards.append(columns);
    contents.setBoards(std::move(boards));
    // Shared columns are not paged: what the share holds is read whole.
    for (const data::Board &board : columns)
        contents.ensureColumn(board)->setPaging(false, 0);
    // The boards are stored and their columns exist before the page rebuilds, and boardsChanged()
    // comes last so that its listeners meet the finished state.
    m_page.rebuildColumns();
    Q_EMIT contents.boardsChanged();
}

// Takes the cards out of this one column, where removeCards() takes them out everywhere. The
// column's model is changed directly, so cardsRemoved() is emitted here on behalf of the contents.
void PageBoardAccess::removeColumnCards(const QString &boardId, const QSet<QString> &emailIds)
{
    BoardContents &contents = m_page.contents();
    if (BoardColumn *column = contents.column(boardId)) {
        column->cards()->removeEmails(emailIds);
        Q_EMIT contents.cardsRemoved();
    }
}

bool PageBoardAccess::recentlyMoved(const QString &emailId) const
{
    return m_page.drag()->recentlyMoved(emailId);
}

// Stays true after the drop until the move is stored, so a caller that waits for it does not act
// on a card whose place is still being written.
bool PageBoardAccess::cardHeld() const
{
    return m_page.drag()->active() || m_page.drag()->storing();
}

void PageBoardAccess::handleSharedMoves(SharedMove move)
{
    m_page.drag()->setSharedMoves(std::move(move));
}

// Hands on the task of the card action without awaiting it, so its result and any exception reach
// the caller directly. The same holds for completeThread() and showOnlySystemColumn().
QCoro::Task<bool> PageBoardAccess::trashThread(QString emailId)
{
    return m_page.actions()->trashTask(std::move(emailId));
}

QCoro::Task<bool> PageBoardAccess::completeThread(QString emailId)
{
    return m_page.actions()->completeTask(std::move(emailId));
}

void PageBoardAccess::closeSystemColumns()
{
    m_page.systemColumns()->closeAll();
}

QCoro::Task<void> PageBoardAccess::showOnlySystemColumn(QString slug)
{
    return m_page.systemColumns()->showOnly(std::move(slug));
}

void PageBoardAccess::setSuggestionMarks(bool on, const QStringList &emailIds, const QStringList &threadIds,
                                         const QColor &color)
{
    m_page.marks()->setMarked(on, emailIds, threadIds, color);
}

// The first shown column with the slug decides: its answer is returned even when false, and no
// other column is tried. A column that is not shown gives false.
bool PageBoardAccess::scrollToCard(const QString &columnSlug, const QString &emailId)
{
    for (BoardColumn *column : m_page.shownColumns()) {
        if (column->slug() == columnSlug)
            return column->scrollCardToMiddle(emailId);
    }
    return false;
}

void PageBoardAccess::refreshBoardLayouts()
{
    m_page.refreshBoardLayouts();
}

void PageBoardAccess::setResultsColumnActive(bool active)
{
    m_page.setResultsColumnActive(active);
}

} // namespace tarvexa
