/*
 * Joins the parts of the inbox board and turns their signals into column lists, widths and grid
 * passes. setApp has to come before start(), since it chooses the m_data that the loader and the
 * suggestions receive on sign-in. The start-up's phases then drive onStartupPhase, which loads the
 * boards on Ready. Changed boards or system toggles run rebuildColumns, which ends in relayout;
 * changed marks or row width go to relayout directly. relayout shares the row out between the
 * columns, the detail pane and the chat, and announces the result with layoutChanged.
 */
#include "inbox/board_page.h"

#include "board/board_data.h"
#include "board/column_kind.h"
#include "board/email_date_format.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/router.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_layout.h"
#include "inbox/board_loader.h"
#include "inbox/board_read_ahead.h"
#include "inbox/board_startup.h"
#include "inbox/card_actions.h"
#include "inbox/card_marks.h"
#include "inbox/drag/board_drag.h"
#include "inbox/drag/position_saves.h"
#include "board/email_date_format.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "inbox/move_picker.h"
#include "inbox/page_board_access.h"
#include "inbox/pending_suggestions.h"
#include "inbox/system_columns.h"
#include "inbox/visible_columns.h"
#include "services/auth/auth_client.h"

#include <QTimer>

#include <algorithm>

#include <optional>
#include <stdexcept>

namespace tarvexa {

namespace {

// Set by the program when it started the board's reads before the window was built.
BoardReadAhead *readAheadOf(AppServices *app)
{
    return app ? qobject_cast<BoardReadAhead *>(app->boardReadAhead) : nullptr;
}

} // namespace

// Members are initialised in the order the header declares them, not in the order of this list.
// The contents, suggestions, panels and loader must stay declared before the parts that take
// references to them, or those parts would be built from pointers not yet set.
BoardPage::BoardPage(QObject *parent)
    : QObject(parent)
    , m_contents(new BoardContents(this))
    , m_panels(new PanelState(this))
    , m_suggestions(new PendingSuggestions(this))
    , m_startup(new BoardStartup(this))
    , m_loader(new BoardLoader(*m_contents, *m_suggestions, this))
    , m_systemColumns(new SystemColumns(*m_contents, *m_loader, *m_panels, this))
    , m_actions(new CardActions(*m_contents, this))
    , m_marks(new CardMarks(*m_contents, this))
    , m_columns(new BoardColumnList(this))
    , m_drag(new BoardDrag(*this, this))
    , m_movePicker(new MovePicker(*this, this))
    , m_access(new PageBoardAccess(*this, this))
{
    // The order stored is the order the column shows, read only while the column has a grid.
    const auto order = [this](const QString &boardId) -> std::optional<QStringList> {
        const BoardColumn *column = m_contents->column(boardId);
        if (!column || !m_drag->hasGrid(boardId))
            return std::nullopt;
        return column->cards()->emailIds();
    };
    const auto write = [this](QString boardId, QStringList ids) -> QCoro::Task<> {
        // The local copy keeps the data alive across the co_await, even if setApp replaces m_data
        // while the write is under way.
        const std::shared_ptr<BoardData> data = m_data;
        if (!data)
            throw std::runtime_error("Not signed in");
        co_await data->emails.updateEmailPositions(std::move(boardId), std::move(ids));
    };
    // Made in the body because it needs the two callbacks above; saveBoardPositions goes through
    // it.
    m_positionSaves = new PositionSaves(order, write, this);

    connect(m_startup, &BoardStartup::phaseChanged, this, &BoardPage::onStartupPhase);
    connect(m_startup, &BoardStartup::sessionFound, this, &BoardPage::readAhead);
    connect(m_loader, &BoardLoader::stateChanged, this, &BoardPage::stateChanged);
    connect(m_loader, &BoardLoader::columnsPublished, this, &BoardPage::rebuildColumns);
    connect(m_loader, &BoardLoader::refreshed, this, &BoardPage::resyncGridsLater);
    connect(m_contents, &BoardContents::boardsChanged, this, &BoardPage::boardsChanged);
    connect(m_contents, &BoardContents::draftsCountChanged, this, &BoardPage::draftsCountChanged);
    connect(m_contents, &BoardContents::cardsRemoved, this, &BoardPage::resyncGridsLater);
    connect(m_systemColumns, &SystemColumns::togglesChanged, this, &BoardPage::rebuildColumns);
    connect(m_systemColumns, &SystemColumns::scrollWanted, this, &BoardPage::scrollBoardIntoView);
    connect(m_marks, &CardMarks::markingChanged, this, &BoardPage::relayout);
    // Cards learn which e-mail is open from the shared context, so the id is written there first
    // and then announced.
    connect(m_panels, &PanelState::openedEmailChanged, this, [this] {
        m_contents->editContext().openedEmailId = m_panels->openedEmailId();
        m_contents->contextChanged();
    });
    connect(m_panels, &PanelState::detailChanged, this, &BoardPage::onPanelsChanged);
    connect(m_panels, &PanelState::chatChanged, this, &BoardPage::relayout);
    // A search starting or ending puts its results column in the row or takes it out.
    connect(m_panels, &PanelState::changed, this, [this] {
        // relayout records in m_resultsLaidOut whether the row was last laid out with a search
        // active. Comparing against it lets the other panel changes pass without a new layout.
        if (m_panels->searchActive() != m_resultsLaidOut)
            onPanelsChanged();
    });
    connect(m_columns, &BoardColumnList::countChanged, this, &BoardPage::relayout);
}

// The controllers are also children of the page, but QObject would delete them only after this
// body, with no promise that they go before the parts they refer to.
BoardPage::~BoardPage()
{
    // Panels hold the page's parts by reference: they go first.
    qDeleteAll(m_panelControllers);
}

AppServices *BoardPage::app() const
{
    return m_app;
}

void BoardPage::setApp(AppServices *app)
{
    // Setting the same services again must not rebuild the panel controllers or replace the data
    // connection.
    if (m_app == app)
        return;
    m_app = app;
    m_startup->setApp(app);
    // With a read-ahead the page shares its BoardData, so the early reads and the later ones use
    // the same object. Without one it makes its own, or leaves m_data null when there is no auth
    // client; moves and position writes then throw "Not signed in".
    if (BoardReadAhead *ahead = readAheadOf(app))
        m_data = ahead->data();
    else
        m_data = app && app->auth ? std::make_shared<BoardData>(*app->auth) : nullptr;
    m_actions->setServices(m_data, app ? app->backend : nullptr);
    followDisplayFormats();
    makePanelControllers();
    Q_EMIT appChanged();
}

void BoardPage::followDisplayFormats()
{
    DisplayFormats *formats = m_app && m_app->catalog ? m_app->catalog->formats() : nullptr;
    if (!formats)
        return;
    // The language is one of the formats' conventions: a change of it arrives here too.
    auto take = [this, formats] {
        CardContext &context = m_contents->editContext();
        context.display = formats->conventions();
        context.unknownSender = m_app->catalog->t(QStringLiteral("inbox.unknownSender"));
        context.noSubject = m_app->catalog->t(QStringLiteral("inbox.subjectMissing"));
    };
    connect(formats, &DisplayFormats::changed, this, [this, take] {
        take();
        m_contents->contextChanged();
    });
    // The first fill is silent; contextChanged is called only from the handler above, when the
    // conventions change later.
    take();
}

void BoardPage::readAhead()
{
    BoardReadAhead *ahead = readAheadOf(m_app);
    // take() gives the reads out once. When it returns nothing, because there is no read-ahead or
    // it had started nothing, the loader starts its own reads on m_data.
    if (std::optional<BoardReadAhead::Reads> reads = ahead ? ahead->take() : std::nullopt) {
        // A task can only be moved, so each read gets one owner: the status goes to the start-up,
        // the columns to the loader.
        m_startup->useStatusRead(std::move(reads->status));
        m_loader->adoptAhead(ahead->data(), std::move(reads->columns));
        return;
    }
    m_loader->readAhead(m_data);
}

void BoardPage::makePanelControllers()
{
    // The old controllers go before the new ones are made, and they go even when the new services
    // bring no panels.
    qDeleteAll(m_panelControllers);
    m_panelControllers.clear();
    if (!m_app || !m_app->panels)
        return;
    for (const auto &[name, factory] : m_app->panels->controllers()) {
        // A factory receives the board access rather than the page, which limits a panel to what
        // that interface offers.
        QObject *controller = factory(*m_access);
        controller->setParent(this);
        m_panelControllers.append(controller);
        m_panels->addController(name, controller);
    }
}

QList<BoardColumn *> BoardPage::shownColumns() const
{
    return m_columns->rows();
}

BoardPage::PageState BoardPage::state() const
{
    // The phases before sign-in decide first. Only SetupRequired and Ready reach the checks below,
    // so a load error cannot hide an unreachable backend.
    switch (m_startup->phase()) {
    case BoardStartup::Phase::Checking:
    case BoardStartup::Phase::Left:
        return PageState::Checking;
    case BoardStartup::Phase::Unreachable:
        return PageState::Unreachable;
    case BoardStartup::Phase::SetupRequired:
    case BoardStartup::Phase::Ready:
        break;
    }
    // Tested before loading, so that boards read for the review during the setup do not replace
    // the setup with the loading view.
    if (m_setupActive)
        return PageState::Setup;
    if (m_loader->loading())
        return PageState::Loading;
    if (!m_loader->loadError().isEmpty())
        return PageState::Failed;
    return PageState::Ready;
}

bool BoardPage::hasBoards() const
{
    return !m_contents->boards().isEmpty();
}

QString BoardPage::userId() const
{
    return m_startup->userId();
}

QString BoardPage::userTimeFormat() const
{
    return m_contents->context().timeFormat;
}

QVariantMap BoardPage::boardColors() const
{
    return m_contents->boardColors();
}

int BoardPage::draftsCount() const
{
    return m_contents->draftsCount();
}

const CardContext &BoardPage::cardContext() const
{
    return m_contents->context();
}

const QList<data::Board> &BoardPage::boards() const
{
    return m_contents->boards();
}

BoardColumn *BoardPage::column(const QString &boardId) const
{
    return m_contents->column(boardId);
}

BoardColumn *BoardPage::columnBySlug(const QString &slug) const
{
    return m_contents->columnBySlug(slug);
}

bool BoardPage::dragsAllowed() const
{
    return !m_narrow && !m_marks->markingMode();
}

void BoardPage::openCard(const QString &emailId, const QString &boardId)
{
    m_panels->openEmail(emailId, boardId);
}

QCoro::Task<QStringList> BoardPage::moveThreadToBoard(QString emailId, QString boardId)
{
    // Copied before the first suspension, for the same reason as in the position write: the move
    // finishes on the data it started with.
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        throw std::runtime_error("Not signed in");
    co_return co_await data->emails.moveEmailToBoard(std::move(emailId), std::move(boardId), 0);
}

QCoro::Task<QStringList> BoardPage::moveThroughShare(QString emailId, QString fromBoardId, QString toBoardId)
{
    co_return co_await m_drag->moveThroughShare(std::move(emailId), std::move(fromBoardId), std::move(toBoardId));
}

QCoro::Task<void> BoardPage::saveBoardPositions(QString boardId)
{
    co_await m_positionSaves->save(std::move(boardId));
}

void BoardPage::holdRefresh()
{
    m_loader->holdRefresh();
}

void BoardPage::releaseRefresh()
{
    m_loader->releaseRefresh();
}

void BoardPage::start()
{
    m_startup->start();
}

void BoardPage::onStartupPhase()
{
    // Written before stateChanged goes out, because userTimeFormat is read from this context and
    // uses that signal as its notification.
    m_contents->editContext().timeFormat = m_startup->timeFormat();
    const auto phase = m_startup->phase();
    const bool signedIn = phase == BoardStartup::Phase::Ready || phase == BoardStartup::Phase::SetupRequired;
    // The end of the setup moves a signed-in page on to Ready: the user is the same.
    const bool newlySignedIn = signedIn && !m_signedIn;
    // Kept up to date on every phase, so leaving the signed-in phases clears it and a later
    // sign-in hands the user over again.
    m_signedIn = signedIn;
    if (newlySignedIn) {
        m_loader->setUser(m_data, userId());
        m_suggestions->setUser(m_data, userId());
    }
    if (phase == BoardStartup::Phase::SetupRequired)
        m_setupActive = true;
    Q_EMIT stateChanged();
    m_contents->contextChanged();
    if (newlySignedIn)
        m_suggestions->clearStaleFocus();
    // SetupRequired loads nothing here; until the setup ends, only loadBoardsForReview asks for
    // boards.
    if (phase == BoardStartup::Phase::Ready)
        m_loader->loadBoards(false);
}

void BoardPage::setupComplete()
{
    // Cleared before finishSetup, since the phase change it causes emits stateChanged and state()
    // would still answer Setup.
    m_setupActive = false;
    // The start-up decided on the setup once; told it is over, it turns Ready and the page
    // loads the board as after any start (onStartupPhase).
    if (m_startup->finishSetup())
        return;
    // No phase change follows in this case, so the page announces the new state and loads the
    // boards itself.
    Q_EMIT stateChanged();
    m_loader->loadBoards(false);
}

void BoardPage::loadBoardsForReview()
{
    m_loader->loadBoards(true);
}

void BoardPage::refreshBoards()
{
    m_loader->refreshBoards();
}

void BoardPage::refreshFromWindow(bool recountAfterRefresh)
{
    // The window is shown and focused while the board's own load still reads everything a
    // refresh would read again.
    if (m_loader->loading() || m_loader->finishing())
        return;
    // Without the flag the recount runs alongside the refresh; with it, the recount waits until
    // the refresh is done.
    if (!recountAfterRefresh) {
        m_loader->refreshBoards();
        m_suggestions->recount();
        return;
    }
    // The page is passed as a parameter, not captured: parameters are copied into the coroutine,
    // while captures would die with this temporary lambda at the first suspension. The QPointer is
    // checked after the wait because the page may be gone by then.
    [](QPointer<BoardPage> self) -> QCoro::Task<void> {
        co_await self->m_loader->refreshBoardsTask();
        if (self)
            self->m_suggestions->recount();
    }(this);
}

void BoardPage::rebuildColumns()
{
    const VisibleColumns visible = visibleColumns(m_contents->boards(), m_systemColumns->toggles(), m_narrow);
    for (const data::Board &repeat : visible.duplicates)
        qCWarning(lcInbox) << "Duplicate board detected:" << repeat.slug << repeat.id;
    QList<BoardColumn *> shown;
    for (const data::Board &board : visible.boards)
        shown.append(m_contents->ensureColumn(board));
    // The narrow layout's tab follows its column when columns come or go before it (the system
    // columns join at the front when the window turns narrow).
    const BoardColumn *selected = m_columns->at(m_mobileTabIndex);
    // The slug is noted before setColumns, because afterwards the same index can mean another
    // column. If tab 1 is selected and two system columns join at the front, the slug is found
    // again at 3 and the tab index becomes 3.
    const QString selectedSlug = selected ? selected->slug() : QString();
    m_columns->setColumns(shown);
    const int kept = selectedSlug.isEmpty() ? -1 : m_columns->indexOfSlug(selectedSlug);
    if (!m_initialTabChosen && !shown.isEmpty()) {
        // The first non-empty set of columns chooses the starting tab, once: the new-mail column
        // if it is shown, otherwise the first.
        m_initialTabChosen = true;
        const int newTab = m_columns->indexOfSlug(column_kind::kNew);
        setMobileTabIndex(newTab >= 0 ? newTab : 0);
    } else if (kept >= 0) {
        setMobileTabIndex(kept);
    } else if (m_mobileTabIndex >= shown.size()) {
        // The selected column is gone and the index lies past the end, for example 4 with three
        // columns left. An index still in range stays and now means the column that took that
        // place.
        setMobileTabIndex(0);
    }
    // Called outright, since exchanging or reordering columns need not change their count.
    relayout();
}

void BoardPage::relayout()
{
    const QString &openedEmailId = m_panels->openedEmailId();
    const bool composingNew = m_panels->composingNew();
    const bool marking = m_marks->markingMode();
    BoardSituation situation;
    situation.rowWidth = m_rowWidth;
    situation.detailOpen = m_panels->detailOpen();
    situation.systemShown = m_systemColumns->anyShown();
    situation.chatOpen = m_panels->chatOpen();

    const bool editingDraft = m_panels->composingDraft();
    QList<ColumnSlot> slotList;
    const auto &shown = m_columns->rows();
    for (BoardColumn *column : shown) {
        ColumnSlot slot;
        const QString &slug = column->slug();
        // An opened e-mail wins over composing: its board's column is the active one. Otherwise a
        // draft being edited marks the drafts column, and a new message the new-mail column.
        if (!openedEmailId.isEmpty())
            slot.active = column->boardId() == m_panels->openedEmailBoardId();
        else if (composingNew)
            slot.active = slug == (editingDraft ? column_kind::kDrafts : column_kind::kNew);
        slot.shownSystem = column_kind::isSystem(slug) && m_systemColumns->shown(slug);
        slotList.append(slot);
    }
    // The results column is laid out as the row's first; beside an e-mail opened from it, it
    // keeps a side column's width (and folds first when the row is short of room).
    m_resultsLaidOut = m_panels->searchActive();
    // The narrow layout gives the results no slot in the row, though m_resultsLaidOut is still set
    // so that the search check in the constructor stays correct.
    const bool withResults = m_resultsLaidOut && !m_narrow;
    if (withResults) {
        ColumnSlot results;
        results.shownSystem = m_resultsActive && situation.detailOpen;
        slotList.prepend(results);
    }
    if (m_narrow) {
        // Each tab fills the whole row, so nothing is folded or active. While marking, every
        // column but the new-mail one is disabled.
        for (BoardColumn *column : shown)
            column->setLayout(m_rowWidth, false, false, marking && column->slug() != column_kind::kNew);
        m_detailWidth = 0;
        m_rowRightPadding = 0;
        m_resultsColumnWidth = 0;
        m_panels->setChatPlace(QStringLiteral("sheet"), 0, m_rowWidth);
        Q_EMIT layoutChanged();
        return;
    }
    const BoardLayout layout = layoutBoard(situation, slotList);
    placeChat(layout);
    // layout.widths runs parallel to slotList, not to the shown columns. With results in front,
    // shown column 0 takes entry 1; without them it takes entry 0.
    const qsizetype first = withResults ? 1 : 0;
    m_resultsColumnWidth = withResults ? layout.widths.at(0) : 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        BoardColumn *column = shown.at(i);
        column->setLayout(layout.widths.at(first + i), layout.minimised.at(first + i), slotList.at(first + i).active,
                          marking && column->slug() != column_kind::kNew);
    }
    m_detailWidth = layout.detailWidth;
    m_rowRightPadding = layout.rightPadding;
    // Sent last, so that a listener reads column, detail and padding values from the same layout.
    Q_EMIT layoutChanged();
}

void BoardPage::setResultsColumnActive(bool active)
{
    if (m_resultsActive == active)
        return;
    m_resultsActive = active;
    relayout();
    refreshBoardLayouts();
}

int BoardPage::neighbourColumn(int from, int direction) const
{
    const auto &shown = m_columns->rows();
    // A direction of 0 counts as right. Going right from 1 with column 2 empty and column 3
    // holding cards gives 3 in the wide layout, but 2 in the narrow one, which takes the next tab
    // as it is.
    const int step = direction < 0 ? -1 : 1;
    for (int index = from + step; index >= 0 && index < shown.size(); index += step) {
        const BoardColumn *column = shown.at(index);
        if (m_narrow)
            return index;
        if (!column->minimised() && !column->disabled() && column->width() > 0 && column->cards()->count() > 0)
            return index;
    }
    return -1;
}

void BoardPage::placeChat(const BoardLayout &layout)
{
    switch (layout.chatPlacement) {
    case ChatPlacement::Sheet:
        m_panels->setChatPlace(QStringLiteral("sheet"), 0, m_rowWidth);
        return;
    case ChatPlacement::Fixed:
        m_panels->setChatPlace(QStringLiteral("fixed"), m_rowWidth - layout.chatWidth, layout.chatWidth);
        return;
    case ChatPlacement::Column: {
        // Right after the columns and the pane, as the row's last element.
        qreal end = layout.detailWidth;
        for (const qreal width : layout.widths)
            end += width;
        // The chat is pulled left when it would run past the row. With columns and pane ending at
        // 900, a row of 1200 and a chat of 360, it starts at 840.
        m_panels->setChatPlace(QStringLiteral("column"), std::min(end, m_rowWidth - layout.chatWidth), layout.chatWidth);
        return;
    }
    }
}

void BoardPage::onPanelsChanged()
{
    relayout();
    refreshBoardLayouts();
}

void BoardPage::scrollBoardIntoView(const QString &slug, const QString &side)
{
    // Waits for the next turn of the event loop and looks the index up only then, so that a column
    // just switched on can be in the row. A slug that is not shown scrolls nothing.
    QTimer::singleShot(0, this, [this, slug, side] {
        const int index = m_columns->indexOfSlug(slug);
        if (index >= 0)
            Q_EMIT scrollRequested(index, side);
    });
}

void BoardPage::resyncGridsLater()
{
    // Covers every column the contents hold, shown or not. With the page as context, the timer
    // does nothing once the page is gone.
    QTimer::singleShot(0, this, [this] {
        for (const BoardColumn *column : m_contents->allColumns())
            resyncBoardGrid(column->boardId());
    });
}

void BoardPage::resyncBoardGrid(const QString &boardId)
{
    // The grid is the column's list view over its model, so it already holds exactly the
    // column's cards in the column's order; what is left is laying them out at once.
    if (m_contents->column(boardId))
        m_drag->relayoutGrid(boardId);
}

void BoardPage::refreshBoardLayouts()
{
    // Three passes follow a width change, after 0, 100 and 400 milliseconds. A further call adds
    // its own three and cancels none.
    for (const int delay : {0, 100, 400})
        QTimer::singleShot(delay, m_drag, &BoardDrag::relayoutGrids);
}

void BoardPage::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    m_panels->setNarrow(narrow);
    Q_EMIT narrowChanged();
    // The set of visible columns depends on the narrow flag, so a relayout alone would not do.
    // Listeners of narrowChanged run before this and still see the old columns.
    rebuildColumns();
}

void BoardPage::setMobileTabIndex(int index)
{
    if (m_mobileTabIndex == index)
        return;
    m_mobileTabIndex = index;
    Q_EMIT mobileTabIndexChanged();
    // The narrow layout offers every system column as a tab; an unread one is read on choice.
    const BoardColumn *chosen = m_columns->at(index);
    if (chosen && column_kind::isSystem(chosen->slug()) && chosen->pageIndex() == -1)
        m_systemColumns->ensureLoaded(chosen->slug());
}

void BoardPage::setRowWidth(qreal width)
{
    // qFuzzyCompare is relative and does not work against 0, which is the starting width; adding 1
    // to both sides avoids that.
    if (qFuzzyCompare(m_rowWidth + 1, width + 1))
        return;
    m_rowWidth = width;
    relayout();
}

void BoardPage::openSettings()
{
    if (m_app && m_app->router)
        m_app->router->navigate(QStringLiteral("/settings"));
}

QString BoardPage::formatEmailDate(const QString &text, bool withTime) const
{
    // The namespace is needed: the member of the same name would otherwise hide the free function.
    return tarvexa::formatEmailDate(text, withTime, m_contents->context().display);
}

} // namespace tarvexa
