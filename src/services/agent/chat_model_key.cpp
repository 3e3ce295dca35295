/*
 * Looks up the chat model's key, asking the keychain only when the configuration has none, and
 * words the hint for a missing key.
 */
#include "services/agent/chat_model_key.h"

#include "core/app_config.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tarvexa::agent {

namespace {

// The coroutine may resume from inside the job's own finished signal, where a direct delete would
// destroy the sender.
struct LaterDelete
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

// The configuration is read only before the first wait, so it need not outlive it.
QCoro::Task<QString> chatModelApiKey(const AppConfig &config)
{
    if (!config.chatModelApiKey.isEmpty())
        co_return QString(config.chatModelApiKey);
    std::unique_ptr<QKeychain::ReadPasswordJob, LaterDelete> job(
        new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeychainService)));
    // The job's error and text are read after it finishes, and the unique_ptr already owns it.
    job->setAutoDelete(false);
    job->setKey(QString::fromLatin1(kChatModelKeyEntry));
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // No keychain (a headless machine) or no entry: the same as no key.
    if (job->error() != QKeychain::NoError)
        co_return QString();
    co_return job->textData().trimmed();
}

QString chatModelKeyHint()
{
    return QStringLiteral("set TARVEXA_CHAT_MODEL_API_KEY, or store the key in the system keychain under "
                          "service \"%1\", entry \"%2\"")
        .arg(QLatin1String(kKeychainService), QLatin1String(kChatModelKeyEntry));
}

} // namespace tarvexa::agent
