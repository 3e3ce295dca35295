#include "services/auth/keychain_session_store.h"

#include "core/logging.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tarvexa {

namespace {

// The coroutine may resume from inside the job's own finished signal, where deleting the job
// directly would destroy the sender while it is still emitting.
struct LaterDelete
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, LaterDelete> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, LaterDelete> job(new JobType(service));
    // The job must outlive its finished signal, since error() and the data are read after the
    // wait.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

QCoro::Task<void> run(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSessionStore::KeychainSessionStore(const QString &service, const QString &key, QObject *parent)
    : SessionStore(parent)
    , m_service(service)
    , m_key(key)
{
}

SessionStore::MemoryOnlyReason KeychainSessionStore::reasonOf(int keychainError)
{
    switch (keychainError) {
    // A cancelled unlock prompt leaves the collection locked, which the secret service
    // reports as a denial; a wallet the user refused to open is one too.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return MemoryOnlyReason::AccessDenied;
    default:
        return MemoryOnlyReason::KeychainUnavailable;
    }
}

void KeychainSessionStore::fallBackToMemory(int keychainError)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    const MemoryOnlyReason reason = reasonOf(keychainError);
    if (reason == MemoryOnlyReason::AccessDenied)
        qCWarning(lcAuth, "The system keychain refused access (error %d); the session is kept in memory "
                          "only and will not survive a restart",
                  keychainError);
    else
        qCWarning(lcAuth, "No system keychain available (error %d); the session is kept in memory only "
                          "and will not survive a restart",
                  keychainError);
    Q_EMIT memoryOnlyNotice(reason);
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load()
{
    // Copies: QCoro 0.8 moves from a non-const lvalue handed to co_return.
    if (m_memoryOnly)
        co_return std::optional<QByteArray>(m_memory);
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, m_key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->binaryData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        // m_memory is written only after the switch to memory, so a first failed read normally
        // yields nothing and looks like no stored session.
        fallBackToMemory(job->error());
        co_return std::optional<QByteArray>(m_memory);
    }
}

QCoro::Task<void> KeychainSessionStore::save(QByteArray session)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_service, m_key);
        job->setBinaryData(session);
        co_await run(job.get());
        if (job->error() == QKeychain::NoError)
            co_return;
        // Falls through to the assignment below, so the session that the keychain refused is kept
        // in memory and not lost.
        fallBackToMemory(job->error());
    }
    m_memory = std::move(session);
}

QCoro::Task<void> KeychainSessionStore::clear()
{
    m_memory.reset();
    if (m_memoryOnly)
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, m_key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fallBackToMemory(job->error());
}

} // namespace tarvexa
