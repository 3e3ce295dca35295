/*
 * Checks the configured services one after another and prints a verdict line for each. The probes
 * for the backend, auth service, table and realtime channel run through check(), which turns a
 * returned reason or a thrown exception into a FAIL line; checkAgent() then covers the tool
 * service and the chat model, and can also skip them. A failure clears m_allPassed without
 * stopping the checks after it, and run() returns that flag at the end. Sign-in details reach only
 * the agent check, so setSignIn() has to come before run().
 */
#include "app/service_doctor.h"

#include "app/agent_probe.h"
#include "services/agent/chat_model_key.h"
#include "services/agent/gemini_chat.h"

#include "net/reply_reader.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/data/realtime_channel.h"
#include "services/data/realtime_client.h"
#include "services/data/table_client.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QCoro/QCoroSignal>

#include <chrono>

namespace tarvexa {

using namespace std::chrono_literals;

namespace {

// Bounds both the HTTP transfers and the wait for the realtime join. The join's failure text
// spells out 10 s by itself, so change the two together.
constexpr auto kProbeTimeout = 10s;

net::ReplyLimits probeLimits()
{
    net::ReplyLimits limits;
    limits.transferTimeout = kProbeTimeout;
    return limits;
}

// A probe answers an empty text when the service is fine, else the reason.
QCoro::Task<QString> probeBackend(BackendClient &backend)
{
    AccountApi account(backend);
    const AuthStatus status = co_await account.status();
    // The status content does not matter here: a signed-out answer passes too, and only an
    // exception from the call counts as a failure.
    Q_UNUSED(status)
    co_return QString();
}

QCoro::Task<QString> probeAuthSettings(const AppConfig &config, QNetworkAccessManager &network)
{
    net::OutgoingRequest outgoing;
    outgoing.request.setUrl(QUrl(config.authServiceUrl + QStringLiteral("/auth/v1/settings")));
    outgoing.request.setRawHeader("apikey", config.authServiceAnonKey.toUtf8());
    const net::HttpResponse response = co_await net::exchange(network, std::move(outgoing), probeLimits());
    // Parsed before the status is looked at, so that an error's own message can be quoted: a 401
    // with {"message": "bad key"} gives "HTTP 401 bad key". A body that is not JSON just leaves
    // the message empty.
    const QJsonDocument body = QJsonDocument::fromJson(response.body);
    if (response.status != 200)
        co_return QStringLiteral("HTTP %1 %2").arg(response.status).arg(
            body.object().value(QLatin1String("message")).toString());
    // Catches a 200 that comes from something else, such as a proxy's HTML page.
    if (!body.isObject())
        co_return QStringLiteral("the answer is not a JSON object");
    co_return QString();
}

QCoro::Task<QString> probeTable(SessionSource &session, QNetworkAccessManager &network)
{
    data::TableClient tables(session, network);
    tables.setReplyLimits(probeLimits());
    data::TableQuery query(QStringLiteral("boards"));
    // One id is enough to exercise the read. The rows are dropped, so an empty table passes as
    // well.
    query.select(QStringLiteral("id")).limit(1);
    co_await tables.select(std::move(query));
    co_return QString();
}

QCoro::Task<QString> probeRealtime(SessionSource &session)
{
    data::RealtimeClient realtime(session);
    data::RealtimeChannel *channel = realtime.channel(QStringLiteral("tarvexa-doctor"));
    data::ChangeBinding binding;
    binding.table = QStringLiteral("boards");
    channel->onPostgresChanges(binding);
    channel->subscribe();
    // The first status change decides the result, whatever it is; the optional stays empty when
    // none comes before the timeout.
    const auto answer = co_await qCoro(channel, &data::RealtimeChannel::statusChanged,
                                       std::chrono::duration_cast<std::chrono::milliseconds>(kProbeTimeout));
    if (!answer)
        co_return QStringLiteral("no answer to the join within 10 s");
    const auto [status, reason] = *answer;
    if (status == data::RealtimeChannel::Status::Subscribed)
        co_return QString();
    co_return data::RealtimeChannel::statusText(status)
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

} // namespace

ServiceDoctor::ServiceDoctor(AppConfig config, Printer print)
    : m_config(std::move(config))
    , m_print(std::move(print))
{
}

void ServiceDoctor::setSignIn(QString email, QString password)
{
    m_signInEmail = std::move(email);
    m_signInPassword = std::move(password);
}

void ServiceDoctor::report(const QString &name, const QString &verdict, const QString &text)
{
    // Only FAIL affects the final result; a SKIP line is printed but leaves the run passing.
    if (verdict == u"FAIL")
        m_allPassed = false;
    // Padding to six columns lines these up with the lines check() writes: "OK" gets four spaces,
    // "FAIL" two.
    m_print(verdict.leftJustified(6) + name + (text.isEmpty() ? QString() : QStringLiteral(": ") + text));
}

QCoro::Task<void> ServiceDoctor::checkAgent()
{
    AgentProbe probe(m_config, m_signInEmail, m_signInPassword);
    const QString tools = QStringLiteral("tool service");
    // Caught here so that a tool service failure still lets the chat model be tried below.
    try {
        const std::optional<QString> userId = co_await probe.userId();
        if (!userId) {
            report(tools, QStringLiteral("SKIP"),
                   QStringLiteral("not signed in; pass --sign-in EMAIL (password on standard input)"));
        } else {
            const QList<agent::FunctionDeclaration> declarations = co_await probe.tools(*userId);
            report(tools, QStringLiteral("OK"), QStringLiteral("%1 tools").arg(declarations.size()));
        }
    } catch (const std::exception &error) {
        // An error text may span several lines; simplified() folds it into one, keeping one line
        // per verdict.
        report(tools, QStringLiteral("FAIL"), QString::fromUtf8(error.what()).simplified());
    }

    const QString model = QStringLiteral("chat model");
    const QString key = co_await agent::chatModelApiKey(m_config);
    if (key.isEmpty()) {
        report(model, QStringLiteral("SKIP"), QStringLiteral("no API key; ") + agent::chatModelKeyHint());
        co_return;
    }
    try {
        // The reply is not inspected: finishing without an exception is the pass.
        co_await probe.modelExchange(key);
        report(model, QStringLiteral("OK"), QLatin1String(agent::kChatModelName) + QStringLiteral(" answered"));
    } catch (const std::exception &error) {
        report(model, QStringLiteral("FAIL"), QString::fromUtf8(error.what()));
    }
}

// The probe is taken by value, so the callable lives in this coroutine's frame while its task is
// suspended.
QCoro::Task<void> ServiceDoctor::check(const QString &name, std::function<QCoro::Task<QString>()> probe)
{
    QString problem;
    try {
        problem = co_await probe();
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    }
    if (problem.isEmpty()) {
        m_print(QStringLiteral("OK    ") + name);
    } else {
        m_allPassed = false;
        m_print(QStringLiteral("FAIL  ") + name + QStringLiteral(": ") + problem);
    }
}

QCoro::Task<bool> ServiceDoctor::run()
{
    // Without all three settings the probes have nothing to talk to, so the run fails before any
    // request is made.
    if (m_config.backendBaseUrl.isEmpty() || m_config.authServiceUrl.isEmpty()
        || m_config.authServiceAnonKey.isEmpty()) {
        m_print(QStringLiteral("FAIL  configuration: backend_base_url, auth_service_url and "
                               "auth_service_anon_key must all be set"));
        co_return false;
    }
    // The later objects point to the earlier ones, so this order of declaration matters: backend
    // is destroyed before auth, and auth before store. They stay in the coroutine frame until the
    // last probe is done.
    MemorySessionStore store;
    AuthClient auth(m_config.authServiceUrl, m_config.authServiceAnonKey, &store);
    BackendClient backend(m_config.backendBaseUrl, &auth);
    backend.setReplyLimits(probeLimits());
    QNetworkAccessManager network;

    // Each check is awaited before the next begins, which keeps the printed lines in this order
    // and the locals captured by reference alive.
    co_await check(QStringLiteral("backend auth status"), [&] { return probeBackend(backend); });
    co_await check(QStringLiteral("auth service settings"),
                   [&] { return probeAuthSettings(m_config, network); });
    co_await check(QStringLiteral("table read"), [&] { return probeTable(auth, network); });
    co_await check(QStringLiteral("realtime join"), [&] { return probeRealtime(auth); });
    co_await checkAgent();
    co_return m_allPassed;
}

} // namespace tarvexa
