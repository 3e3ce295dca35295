/*
 * Drives the first run as a state machine: setAuthStatus turns a status answer into a step, and
 * each step sets the mode, starts or stops its poll and signals the view. The full path is form,
 * syncing, reviewing, processing and back to none with setupCompleted, but a status answer can
 * enter it part-way. Backend work runs in coroutines that may resume after the flow is gone, so
 * each holds a QPointer and checks it before using the flow again. Counters tell overlapping reads
 * apart. Both review models read m_marked through a pointer, and toggleGroup redraws them after
 * changing it.
 */
#include "onboarding/setup_flow.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/card_context.h"
#include "frame/app_services.h"
#include "frame/sync_progress_store.h"
#include "i18n/message_catalog.h"
#include "onboarding/onboarding_form.h"
#include "onboarding/onboarding_log.h"
#include "onboarding/review_groups.h"
#include "onboarding/review_list_model.h"
#include "onboarding/review_thread_model.h"
#include "services/backend/account_api.h"
#include "services/backend/sync_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcOnboarding, "tarvexa.onboarding", QtWarningMsg)

namespace tarvexa {

namespace {

// A field that is missing or not a JSON number counts as 0, so a total sent as the text "12" reads
// as 0 too.
qint64 number(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? qint64(value.toDouble()) : 0;
}

QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

SetupFlow::SetupFlow(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_reviewList(new ReviewListModel(this))
    , m_reviewThread(new ReviewThreadModel(this))
{
    m_fetchPoll.setInterval(kFetchPollMs);
    m_tagPoll.setInterval(kTagPollMs);
    connect(&m_fetchPoll, &QTimer::timeout, this, [this] { pollFetch(); });
    connect(&m_tagPoll, &QTimer::timeout, this, [this] { pollTagging(); });
    // Columns arrive in several pieces; the list is worked out once they settle.
    m_reviewRebuild.setSingleShot(true);
    // A zero interval fires on a coming pass of the event loop, and starting a running timer
    // restarts it, so a burst of column signals ends in one rebuild.
    m_reviewRebuild.setInterval(0);
    connect(&m_reviewRebuild, &QTimer::timeout, this, &SetupFlow::rebuildReview);
    m_reviewList->setMarked(&m_marked);
    m_reviewThread->setMarked(&m_marked);
    // The sync channel tells at once that the first fetch moved on (the corner card shows it);
    // reading the status then keeps this card's figures with it instead of a poll behind.
    // The fetch line is a text of the interface language, written again when it changes.
    if (AppServices *app = board.app(); app && app->catalog)
        connect(app->catalog, &MessageCatalog::localeChanged, this, &SetupFlow::fetchChanged);
    if (AppServices *app = board.app(); app && app->sync) {
        connect(app->sync, &SyncProgressStore::progressChanged, this, [this] {
            // This read can overlap one from the timer, which is one reason pollFetch numbers its
            // reads.
            if (m_mode == Mode::Syncing)
                pollFetch();
        });
    }
    auto followContext = [this] {
        const CardContext &context = m_board.cardContext();
        setUserTimeFormat(context.timeFormat);
        m_reviewList->setDisplay(context.display);
        m_reviewList->setFallbacks(context.unknownSender, context.noSubject);
        m_reviewThread->setDisplay(context.display);
    };
    // Run once by hand, because the signal below reports only later changes.
    followContext();
    connect(&board, &BoardAccess::cardContextChanged, this, followContext);
    // Columns arrive in several pieces, and new ones may be made on the way.
    connect(&board, &BoardAccess::boardsChanged, &m_reviewRebuild, qOverload<>(&QTimer::start));
    connect(&board, &BoardAccess::columnCardsChanged, &m_reviewRebuild, qOverload<>(&QTimer::start));
}

SetupFlow::~SetupFlow()
{
    stopPolls();
}

OnboardingForm *SetupFlow::form() const
{
    return m_form;
}

qreal SetupFlow::fetchFraction() const
{
    // The clamp keeps a progress that runs past its total at a full bar: 150 of 120 gives 1.0. A
    // total of 0 gives 0.0 instead of a division by zero.
    return m_fetchTotal > 0 ? std::clamp(qreal(m_fetchProgress) / qreal(m_fetchTotal), 0.0, 1.0) : 0.0;
}

QString SetupFlow::fetchText() const
{
    if (m_fetchTotal <= 0)
        return {};
    // Rounded to the nearest whole number: 45 of 120 is 37.5 and shows as 38.
    const int percent = qRound(qreal(m_fetchProgress) * 100.0 / qreal(m_fetchTotal));
    AppServices *app = m_board.app();
    if (app && app->catalog) {
        return app->catalog->t(QStringLiteral("onboarding.fetchProgress"),
                               {{QStringLiteral("progress"), m_fetchProgress},
                                {QStringLiteral("total"), m_fetchTotal},
                                {QStringLiteral("percent"), percent}});
    }
    return QStringLiteral("%1 / %2 emails (%3%)").arg(m_fetchProgress).arg(m_fetchTotal).arg(percent);
}

qreal SetupFlow::tagFraction() const
{
    return m_tagTotal > 0 ? std::clamp(qreal(m_tagProgress) / qreal(m_tagTotal), 0.0, 1.0) : 0.0;
}

QString SetupFlow::tagText() const
{
    if (m_tagTotal <= 0)
        return QStringLiteral("Starting...");
    return QStringLiteral("%1%").arg(qRound(qreal(m_tagProgress) * 100.0 / qreal(m_tagTotal)));
}

QString SetupFlow::markedText() const
{
    const int n = markedCount();
    if (n == 0)
        return QStringLiteral("No emails marked");
    return n == 1 ? QStringLiteral("1 email marked to process.") : QStringLiteral("%1 emails marked to process.").arg(n);
}

QString SetupFlow::conversationsText() const
{
    AppServices *app = m_board.app();
    if (app && app->catalog)
        return app->catalog->t(QStringLiteral("onboarding.conversationCount"), {{QStringLiteral("count"), m_reviewList->rowCount()}});
    return QStringLiteral("%1 conversations").arg(m_reviewList->rowCount());
}

void SetupFlow::setUserTimeFormat(const QString &format)
{
    const QString value = format.isEmpty() ? QStringLiteral("24h") : format;
    if (m_timeFormat == value)
        return;
    m_timeFormat = value;
    Q_EMIT userTimeFormatChanged();
}

void SetupFlow::setPollIntervals(int fetchMs, int tagMs)
{
    m_fetchPoll.setInterval(fetchMs);
    m_tagPoll.setInterval(tagMs);
}

void SetupFlow::start()
{
    // Only an idle flow reads the status, so a retry scheduled by readStatus does nothing if a
    // step has been entered in the meantime.
    if (m_mode == Mode::None)
        readStatus();
}

QCoro::Task<void> SetupFlow::readStatus()
{
    QPointer<SetupFlow> self(this);
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return;
    std::optional<AuthStatus> status;
    try {
        status = co_await AccountApi(*app->backend).status();
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Failed to read onboarding status:" << error.what();
    }
    if (!self)
        co_return;
    // The mode is still untouched here, which is what lets the later start() read again. The timer
    // call is bound to this object and lapses if the flow is destroyed first.
    if (!status) {
        // The board's own check has just succeeded: a second try soon is likely to as well.
        QTimer::singleShot(kFetchPollMs, this, [this] { start(); });
        co_return;
    }
    setAuthStatus(status->raw);
}

// Updates the figures only; m_fetchComplete is set by setAuthStatus and pollFetch, which also
// decide on the next step.
void SetupFlow::applyFetchNumbers(const QJsonObject &status)
{
    m_fetchTotal = number(status, QLatin1String("initial_fetch_total"));
    m_fetchProgress = number(status, QLatin1String("initial_fetch_progress"));
    Q_EMIT fetchChanged();
}

void SetupFlow::setAuthStatus(const QJsonObject &status)
{
    const onboarding::SetupProgress progress = onboarding::SetupProgress::fromStatus(status);
    // The figures are stored before a step is entered, so a view that reacts to modeChanged
    // already reads the new ones.
    m_fetchComplete = progress.fetchComplete;
    m_fetchTotal = progress.fetchTotal;
    m_fetchProgress = progress.fetchProgress;
    Q_EMIT fetchChanged();
    const onboarding::SetupDecision decision = onboarding::decideSetupStep(progress);
    if (!decision.logText.isEmpty())
        qCInfo(lcOnboarding).noquote() << decision.logText;
    switch (decision.step) {
    case onboarding::SetupStep::Form:
        showForm();
        break;
    case onboarding::SetupStep::Syncing:
        startSyncing();
        break;
    case onboarding::SetupStep::Review:
        startReviewing();
        break;
    case onboarding::SetupStep::Complete:
        complete();
        break;
    }
}

void SetupFlow::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // The form lives only in Form mode. It is deleted later rather than at once because this can
    // run inside one of its own signals, syncStarted or completed. The pointer is cleared before
    // modeChanged, which is also the notify signal of the form property.
    if (mode != Mode::Form && m_form) {
        m_form->deleteLater();
        m_form = nullptr;
    }
    Q_EMIT modeChanged();
}

void SetupFlow::showForm()
{
    stopPolls();
    if (m_form)
        m_form->deleteLater();
    m_form = new OnboardingForm(m_board.app(), this);
    connect(m_form, &OnboardingForm::syncStarted, this, &SetupFlow::startSyncing);
    connect(m_form, &OnboardingForm::completed, this, &SetupFlow::startReviewing);
    // Set directly, since setMode returns early when the mode is already Form and the view would
    // then not hear that the form was replaced.
    m_mode = Mode::Form;
    Q_EMIT modeChanged();
    // Started last, so that the connections are in place for whatever it emits and the view
    // already knows the form.
    m_form->start();
}

void SetupFlow::startSyncing()
{
    setMode(Mode::Syncing);
    // The first timed read comes a full interval later; until then the figures of the last status
    // answer stand, unless the sync channel triggers a read sooner.
    m_fetchPoll.start();
    Q_EMIT pollingChanged();
}

void SetupFlow::startReviewing()
{
    m_fetchPoll.stop();
    Q_EMIT pollingChanged();
    // The mode has to be Reviewing before rebuildReview runs, or that call returns without doing
    // anything. The list is first built from the columns already loaded; those that arrive later
    // restart the rebuild timer.
    setMode(Mode::Reviewing);
    Q_EMIT boardsForReviewWanted();
    rebuildReview();
}

void SetupFlow::complete()
{
    stopPolls();
    // After continueToInbox the mode may already be None; then modeChanged is not sent again and
    // setupCompleted alone reports the end.
    setMode(Mode::None);
    Q_EMIT setupCompleted();
}

void SetupFlow::stopPolls()
{
    // Noted before stopping, so that pollingChanged is sent only if a poll was really running.
    const bool running = m_fetchPoll.isActive() || m_tagPoll.isActive();
    m_fetchPoll.stop();
    m_tagPoll.stop();
    if (running)
        Q_EMIT pollingChanged();
}

QCoro::Task<void> SetupFlow::pollFetch()
{
    QPointer<SetupFlow> self(this);
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return;
    // Numbers the reads in the order they start. If reads 4 and 5 are under way and 5 answers
    // first, m_fetchReadApplied becomes 5 and the answer to 4 is dropped. A failed read does not
    // raise the applied number, so an older answer can still count.
    const quint64 read = ++m_fetchReadsStarted;
    QJsonObject status;
    try {
        status = (co_await AccountApi(*app->backend).status()).raw;
    } catch (const std::exception &error) {
        if (self)
            qCWarning(lcOnboarding) << "Failed to poll progress:" << error.what();
        co_return;
    }
    // Reads overlap: an answer overtaken by a later one must not put the figures back.
    if (!self || read < m_fetchReadApplied)
        co_return;
    m_fetchReadApplied = read;
    // A late answer still updates the numbers; only a running poll moves the flow on.
    applyFetchNumbers(status);
    // The mode check also keeps two overlapping answers from starting the review twice: the first
    // one leaves Syncing.
    if (status.value(QLatin1String("initial_fetch_complete")).toBool() && m_mode == Mode::Syncing) {
        m_fetchComplete = true;
        Q_EMIT fetchChanged();
        startReviewing();
    }
}

QCoro::Task<void> SetupFlow::pollTagging()
{
    QPointer<SetupFlow> self(this);
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return;
    QJsonObject answer;
    try {
        answer = (co_await SyncApi(*app->backend).tagStatus()).toObject();
    } catch (const std::exception &error) {
        if (self)
            qCWarning(lcOnboarding) << "Failed to poll processing status:" << error.what();
        co_return;
    }
    if (!self)
        co_return;
    m_tagProgress = number(answer, QLatin1String("progress"));
    m_tagTotal = number(answer, QLatin1String("total"));
    Q_EMIT tagChanged();
    // An answer without a running flag counts as done as well, so a job that stopped short of
    // complete still ends the step. A failed request returns above and leaves the poll going.
    const bool done = answer.value(QLatin1String("complete")).toBool() || !answer.value(QLatin1String("running")).toBool();
    // complete() leaves Processing, so a second answer still on its way cannot send setupCompleted
    // again.
    if (done && m_mode == Mode::Processing)
        complete();
}

void SetupFlow::rebuildReview()
{
    // Column signals also arrive outside the review and are ignored then. A rebuild replaces the
    // groups but leaves the marked ids and the selected conversation alone.
    if (m_mode != Mode::Reviewing)
        return;
    QList<onboarding::ReviewColumn> columns;
    for (const data::Board &column : m_board.allColumns())
        columns.append({column.slug, m_board.columnEmails(column.id)});
    m_reviewList->setGroups(onboarding::reviewGroups(columns));
    Q_EMIT reviewListChanged();
}

void SetupFlow::toggleGroup(int row)
{
    const onboarding::ReviewGroup *group = m_reviewList->group(row);
    if (!group)
        return;
    onboarding::toggleGroup(m_marked, *group);
    m_reviewList->redrawMarks();
    m_reviewThread->redrawMarks();
    Q_EMIT marksChanged();
}

void SetupFlow::showConversation(int row)
{
    const onboarding::ReviewGroup *group = m_reviewList->group(row);
    if (!group)
        return;
    // Held by value, so nothing below relies on the group pointer staying valid while the list
    // model changes.
    const data::Email latest = group->latest();
    m_selectionId = latest.id;
    m_reviewList->setViewing(latest.threadId, latest.id);
    // The old thread is emptied and the loading flag set before the signal, so the pane does not
    // show the previous conversation under the new selection.
    m_reviewThread->clear();
    m_threadLoading = true;
    Q_EMIT reviewSelectionChanged();
    loadConversation(latest.id, latest.threadId);
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's local e-mail would dangle after the first suspension.
QCoro::Task<void> SetupFlow::loadConversation(QString emailId, QString threadId)
{
    QPointer<SetupFlow> self(this);
    const quint64 request = ++m_threadRequest;
    const std::optional<data::Email> known = m_board.findEmail(emailId);
    QList<data::Email> thread;
    // The e-mail the board already holds is the fallback: it is shown alone when there is no
    // thread id or the read fails.
    if (known)
        thread = {*known};
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!threadId.isEmpty() && data) {
        try {
            QList<data::Email> read = co_await data->emails.fetchEmailThread(threadId);
            // Newest first; the stable sort leaves e-mails with equal times in the order they were
            // read.
            std::stable_sort(read.begin(), read.end(), [](const data::Email &a, const data::Email &b) {
                return onboarding::sortTime(a) > onboarding::sortTime(b);
            });
            thread = std::move(read);
        } catch (const std::exception &error) {
            if (self)
                qCWarning(lcOnboarding) << "Failed to load review thread:" << error.what();
        }
    }
    // A later choice wins over a slower read.
    if (!self || request != m_threadRequest || m_selectionId != emailId)
        co_return;
    m_reviewThread->setThread(thread);
    m_threadLoading = false;
    Q_EMIT reviewSelectionChanged();
}

void SetupFlow::continueToInbox()
{
    if (m_mode != Mode::Reviewing)
        return;
    // Copied out before the set is cleared below, and sorted because a QSet has no fixed order;
    // the moves and the tagging request then follow a repeatable one.
    QStringList ids(m_marked.cbegin(), m_marked.cend());
    ids.sort();
    m_selectionId.clear();
    // Makes a conversation read still under way drop its answer instead of filling the cleared
    // pane.
    ++m_threadRequest;
    m_threadLoading = false;
    m_marked.clear();
    m_reviewThread->clear();
    m_reviewList->setViewing({}, {});
    Q_EMIT reviewSelectionChanged();
    Q_EMIT marksChanged();
    // The review is left before the backend has answered; finishReview enters Processing only if
    // tagging really starts.
    setMode(Mode::None);
    finishReview(ids);
}

QCoro::Task<void> SetupFlow::finishReview(QStringList markedIds)
{
    QPointer<SetupFlow> self(this);
    QPointer<AppServices> app = m_board.app();
    if (!app || !app->backend)
        co_return;
    // Each backend step in this method logs its failure and lets the next one run, so a failed
    // call here does not keep the marked e-mails from being moved and tagged.
    try {
        co_await AccountApi(*app->backend).completeOnboarding();
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Failed to complete onboarding:" << error.what();
    }
    if (!self)
        co_return;
    if (markedIds.isEmpty()) {
        complete();
        co_return;
    }
    QString preprocessId;
    for (const data::Board &board : m_board.boards()) {
        if (board.slug == QLatin1String("pre-process"))
            preprocessId = board.id;
    }
    // The shared pointer stays in the coroutine, keeping the board data alive until the moves have
    // been awaited.
    const std::shared_ptr<BoardData> data = m_board.data();
    // Without that column or the board data the moves are skipped, but the tagging below is still
    // requested.
    if (!preprocessId.isEmpty() && data) {
        // All moves start at once and are awaited together.
        std::vector<QCoro::Task<QStringList>> moves;
        moves.reserve(markedIds.size());
        // A QCoro task runs as soon as it is created, up to its first suspension, so filling the
        // vector is what launches the moves.
        for (const QString &id : std::as_const(markedIds))
            moves.push_back(data->emails.moveEmailToBoard(id, preprocessId, 0));
        for (auto &move : moves) {
            // Caught per move, so that one failure does not end the wait for the others.
            try {
                co_await move;
            } catch (const std::exception &error) {
                qCWarning(lcOnboarding) << "Failed to move email to pre-process:" << error.what();
            }
        }
    }
    if (!self || !app)
        co_return;
    QJsonObject answer;
    try {
        answer = (co_await SyncApi(*app->backend).tagEmails(markedIds)).toObject();
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Failed to start tagging:" << error.what();
    }
    if (!self)
        co_return;
    const qint64 total = number(answer, QLatin1String("total"));
    // A failed request leaves the answer empty, so the status does not match and the flow
    // completes without a Processing step. A started job with a total of 0 completes in the same
    // way.
    if (answer.value(QLatin1String("status")).toString() == QLatin1String("started") && total > 0) {
        // Set before the mode changes, so the view opens at "0%" rather than with figures left
        // from earlier.
        m_tagTotal = total;
        m_tagProgress = 0;
        Q_EMIT tagChanged();
        setMode(Mode::Processing);
        m_tagPoll.start();
        Q_EMIT pollingChanged();
        co_return;
    }
    qCInfo(lcOnboarding).noquote() << "Tagging not started:" << compact(answer);
    complete();
}

} // namespace tarvexa
