/*
 * Starts the board's first reads early and holds them until the page asks. start() launches run()
 * once; run() waits for the session, then stores the status and column tasks in m_reads, and
 * take() moves them out. The settled signal fires once, whichever of run(), the column reader's
 * callback or take() comes first.
 */
#include "inbox/board_read_ahead.h"

#include "board/board_data.h"
#include "core/startup_trace.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"

#include <QPointer>

namespace tarvexa {

namespace {

QCoro::Task<AuthStatus> readStatus(BackendClient &backend)
{
    AccountApi account(backend);
    AuthStatus status = co_await account.status();
    startup_trace::mark(startup_trace::Milestone::StatusAnswered);
    co_return status;
}

} // namespace

BoardReadAhead::BoardReadAhead(AuthClient &auth, BackendClient &backend, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_backend(backend)
    , m_data(std::make_shared<BoardData>(auth))
{
}

void BoardReadAhead::start()
{
    if (m_started)
        return;
    m_started = true;
    run();
}

QCoro::Task<void> BoardReadAhead::run()
{
    // The object may be destroyed while the session is read, so members are touched again only
    // after this pointer is checked.
    QPointer<BoardReadAhead> self(this);
    std::optional<AuthSession> session;
    try {
        session = co_await m_auth.getSession();
    } catch (const std::exception &) {
        // The page reads the session again and reports what went wrong.
    }
    if (!self)
        co_return;
    startup_trace::mark(startup_trace::Milestone::SessionRead);
    if (m_taken || !session) {
        settle();
        co_return;
    }
    // Both start before either is awaited by the page: one round trip for the two.
    m_reads.emplace(Reads{readStatus(m_backend), readFirstColumns(m_data, false, [self] {
                              if (self)
                                  self->settle();
                          })});
}

void BoardReadAhead::settle()
{
    if (std::exchange(m_settled, true))
        return;
    Q_EMIT settled();
}

std::optional<BoardReadAhead::Reads> BoardReadAhead::take()
{
    // Set first, so that a run() still waiting for the session starts nothing when it resumes.
    m_taken = true;
    settle();
    return std::exchange(m_reads, std::nullopt);
}

} // namespace tarvexa
