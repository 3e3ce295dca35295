/*
 * Runs a board's search from the filter panel's request to the opened result. runSearch records
 * the criteria, updates the panel state and starts the search coroutine, whose answer fills the
 * result model unless a newer search or an ending has overtaken it. PanelState signals flow back
 * through followPanels and followOpenedEmail, so a change made elsewhere ends the search or drops
 * the link to the opened result. m_request decides which answer counts, and m_steering keeps the
 * session's own panel changes from being taken for outside ones.
 */
#include "search/search_session.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/card_context.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "search/result_column.h"
#include "search/search_log.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopedValueRollback>

namespace tarvexa {

namespace {

// Free coroutines take what they use by value, so nothing they read goes with a closure.
QCoro::Task<QList<data::Tag>> readBoardTags(std::shared_ptr<BoardData> data, QString userId)
{
    if (!data)
        throw std::runtime_error("not signed in");
    co_return co_await data->tags.fetchTags(userId);
}

QCoro::Task<QJsonArray> readSenders(QPointer<BackendClient> backend, QString userId, QString text)
{
    if (!backend)
        throw std::runtime_error("no backend");
    EmailsApi api(*backend);
    co_return co_await api.senders(userId, text, FilterPanel::kSuggestionLimit);
}

QCoro::Task<QJsonValue> searchOn(QPointer<BackendClient> backend, EmailSearch criteria)
{
    if (!backend)
        throw std::runtime_error("no backend");
    EmailsApi api(*backend);
    co_return co_await api.search(criteria);
}

QPointer<BackendClient> backendOf(BoardAccess &board)
{
    return board.app() ? board.app()->backend : nullptr;
}

} // namespace

// The closures hold the board by reference, so it must outlive the session. They ask it for data,
// user and backend at each call, so a later change of user is picked up without rebuilding the
// session.
SearchSession::SearchSession(BoardAccess &board, QObject *parent)
    : SearchSession(
          board, [&board] { return readBoardTags(board.data(), board.userId()); },
          [&board](QString text) { return readSenders(backendOf(board), board.userId(), text); },
          [&board](EmailSearch criteria) { return searchOn(backendOf(board), criteria); }, parent)
{
}

SearchSession::SearchSession(BoardAccess &board, FilterPanel::TagReader tags, FilterPanel::SenderReader senders,
                             SearchRunner search, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_panels(board.panels())
    , m_filter(new FilterPanel(std::move(tags), std::move(senders), this))
    , m_results(new SearchResultModel(this))
    , m_runSearch(std::move(search))
{
    connect(m_filter, &FilterPanel::searchRequested, this, &SearchSession::runSearch);
    connect(m_filter, &FilterPanel::closeRequested, this, &SearchSession::closeFilter);
    connect(m_filter, &FilterPanel::cleared, this, &SearchSession::clearSearch);
    if (m_panels) {
        // Starting from the current state keeps a filter that is already open from counting as a
        // fresh opening at the first change signal.
        m_filterWasOpen = m_panels->filterOpen();
        connect(m_panels, &PanelState::changed, this, &SearchSession::followPanels);
        connect(m_panels, &PanelState::openedEmailChanged, this, &SearchSession::followOpenedEmail);
    }
    connect(&board, &BoardAccess::cardContextChanged, this, &SearchSession::updateConventions);
    connect(&board, &BoardAccess::preferencesChanged, this, [this] {
        // Tags are the user's: read them once the user is known.
        m_filter->readTags();
        updateConventions();
    });
    updateConventions();
}

void SearchSession::updateConventions()
{
    const CardContext &context = m_board.cardContext();
    m_results->setConventions(context.display, context.noSubject, context.unknownSender);
}

void SearchSession::runSearch(const QStringList &tags, const QStringList &senders, const QString &freeText)
{
    if (m_panels && !m_panels->openedEmailId().isEmpty())
        m_panels->closeEmail();
    m_activeTags = tags;
    m_activeSenders = senders;
    m_lastFreeText = freeText.trimmed();
    m_filter->setActive(tags, senders);
    // Tested after trimming: no tags, no senders and a text of two blanks end the current search
    // instead of asking the backend.
    if (tags.isEmpty() && senders.isEmpty() && m_lastFreeText.isEmpty()) {
        clearSearch();
        return;
    }
    m_searching = true;
    m_failed = false;
    m_active = true;
    // m_active is already true while the panels may still report no search, so an unguarded
    // toggleFilter could make followPanels end this search at once. Steering blocks that until
    // this block is left.
    if (m_panels) {
        // The narrow layout gives the whole page to the results: the filter closes, the
        // search stays.
        const QScopedValueRollback steering(m_steering, true);
        if (m_panels->narrow() && m_panels->filterOpen())
            m_panels->toggleFilter();
        m_panels->setSearchActive(true);
    }
    Q_EMIT stateChanged();

    EmailSearch criteria;
    criteria.userId = m_board.userId();
    criteria.tags = tags;
    criteria.senders = senders;
    criteria.freeText = m_lastFreeText;
    criteria.threshold = kThreshold;
    criteria.limit = kLimit;
    search(criteria);
}

// Takes its number before the first suspension. If search 1 is still waiting when search 2 starts,
// m_request is 2, so answer 1 finds 1 != 2 and leaves the results and m_searching alone.
QCoro::Task<void> SearchSession::search(EmailSearch criteria)
{
    // The session can be destroyed while the request is awaited; after that only `self` may be
    // consulted, not members through `this`.
    QPointer<SearchSession> self(this);
    const quint64 request = ++m_request;
    QList<SearchResult> found;
    bool failed = false;
    QString failure;
    try {
        const QJsonValue answer = co_await m_runSearch(criteria);
        // An answer without an `emails` array counts as a success with no results, not as a
        // failure.
        for (const QJsonValue &row : answer.toObject().value(QLatin1String("emails")).toArray())
            found.append(SearchResult::fromJson(row.toObject()));
    } catch (const std::exception &error) {
        if (self && request == self->m_request)
            qCWarning(lcSearch) << "Search failed:" << error.what();
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    // A search overtaken by a newer one (or ended meanwhile) sets nothing; `searching` stays
    // until the newest answers.
    if (!self || request != self->m_request)
        co_return;
    self->m_results->reset(found);
    self->m_searching = false;
    self->m_failed = failed;
    self->m_failureText = failure.isEmpty() ? QStringLiteral("Search failed") : failure;
    Q_EMIT self->stateChanged();
}

void SearchSession::retry()
{
    runSearch(m_activeTags, m_activeSenders, m_lastFreeText);
}

// endSearch runs first and lowers m_active, so the panel change that follows does not make
// followPanels end the search again.
void SearchSession::clearSearch()
{
    endSearch();
    if (m_panels)
        m_panels->setSearchActive(false);
}

// Leaves the panels' search flag alone, so followPanels can call it when the panels have already
// dropped the search. Raising m_request turns an answer still on its way stale.
void SearchSession::endSearch()
{
    ++m_request;
    m_results->reset({});
    m_searching = false;
    m_failed = false;
    m_active = false;
    m_activeTags.clear();
    m_activeSenders.clear();
    m_filter->setActive({}, {});
    if (m_openedFromSearch) {
        m_openedFromSearch = false;
        m_board.setResultsColumnActive(false);
    }
    Q_EMIT stateChanged();
}

void SearchSession::followPanels()
{
    if (!m_panels)
        return;
    // Back, the header's toggle or closing the filter ended the search from outside.
    if (!m_steering && m_active && !m_panels->searchActive())
        endSearch();
    const bool filterOpen = m_panels->filterOpen();
    // Only the step from closed to open rereads the tags; other panel changes while the filter
    // stays open do not.
    if (filterOpen && !m_filterWasOpen)
        m_filter->readTags();
    m_filterWasOpen = filterOpen;
}

void SearchSession::followOpenedEmail()
{
    if (!m_panels || !m_openedFromSearch)
        return;
    if (m_panels->openedEmailId() != m_openedEmailId) {
        m_openedFromSearch = false;
        m_board.setResultsColumnActive(false);
        Q_EMIT stateChanged();
    }
}

void SearchSession::openSearchResult(const QString &emailId)
{
    const SearchResult *result = m_results->find(emailId);
    if (!result || !m_panels)
        return;
    QStringList shown;
    for (const data::Board &board : m_board.shownColumns())
        shown.append(board.id);
    // Shown columns come first so they are asked first: shown [A, B] with all [C, B, A] gives [A,
    // B, C].
    QStringList loaded = shown;
    for (const data::Board &board : m_board.allColumns()) {
        if (!loaded.contains(board.id))
            loaded.append(board.id);
    }
    const QString column = resultColumn(result->boardId, emailId, shown, loaded,
                                        [this](const QString &boardId, const QString &id) {
                                            return m_board.columnEmailIds(boardId).contains(id);
                                        });
    if (column.isEmpty())
        return;
    // The flag and the id are set before openEmail, so followOpenedEmail compares against the new
    // id when the panels announce the change.
    m_openedFromSearch = true;
    m_openedEmailId = emailId;
    m_results->markRead(emailId);
    m_board.setResultsColumnActive(true);
    Q_EMIT stateChanged();
    m_panels->openEmail(emailId, column);
}

void SearchSession::closeFilter()
{
    if (m_panels && m_panels->filterOpen())
        m_panels->toggleFilter();
    clearSearch();
}

void SearchSession::focusSearch()
{
    if (m_panels && !m_panels->filterOpen())
        m_panels->toggleFilter();
    Q_EMIT searchFocusWanted();
}

void SearchSession::focusResults()
{
    // Results of the previous search stay in the model until the new answer, so the count alone
    // could send the keyboard to outdated cards.
    if (m_active && !m_searching && m_results->rowCount() > 0)
        Q_EMIT resultsFocusWanted();
}

} // namespace tarvexa
