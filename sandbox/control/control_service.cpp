#include "control/control_service.h"

#include "auth/auth_store.h"
#include "core/change_feed.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "core/token_clock.h"
#include "core/traffic_shaper.h"
#include "seed/mailbox_seeder.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

#include <functional>

namespace tarvexa::sandbox {

namespace {
using Method = QHttpServerRequest::Method;

// Raised for input the caller must fix; answered 400 (409 for an existing user).
struct ControlError
{
    // Sent as the HTTP status of the answer: 400 for bad input, 404 for an unknown user or fault.
    int status;
    QString detail;
};
} // namespace

ControlService::ControlService(SandboxContext &context) : m_context(context) {}

// Checks the input, then writes the auth user, the account, the optional mail server row and the
// mailbox. The commit comes last, so an exception in an earlier step skips it.
QJsonObject ControlService::createUser(SandboxContext &context, const QString &rawEmail, const QString &password,
                                       const QString &seed, bool onboardingComplete, qint64 anchorMs)
{
    // This trimmed, lower-case form is used for the login, the profile and the user_id alike, so
    // that their rows belong together.
    const QString email = rawEmail.trimmed().toLower();
    if (!email.contains(QLatin1Char('@')) || password.size() < 6)
        throw std::invalid_argument("email must be an address and password at least 6 characters");
    // toInt clears the flag for text that is no integer. So "25" passes with count 25, "-3" is
    // numeric but refused for its sign, and "demo" and "empty" pass by name.
    bool numeric = false;
    const int count = seed.toInt(&numeric);
    if (seed != QLatin1String("demo") && seed != QLatin1String("empty") && !(numeric && count >= 0))
        throw std::invalid_argument("seed must be \"demo\", \"empty\" or a number of e-mails");
    AuthStore store(context);
    // Thrown as logic_error, not invalid_argument, so that the guard in install answers 409 rather
    // than 400.
    if (store.userByEmail(email))
        throw std::logic_error("user already exists");

    SandboxDatabase &db = *context.database;
    Transaction tx(db);
    AuthStore::NewUser newUser;
    newUser.email = email;
    newUser.password = password;
    newUser.confirmed = true;
    const QJsonObject row = store.createUser(newUser);
    AccountProfile profile;
    profile.email = email;
    profile.displayName = email == context.demoEmail ? QStringLiteral("Demo User") : QString();
    profile.onboardingComplete = onboardingComplete;
    profile.mailProvider = QStringLiteral("smtp");
    MailboxSeeder seeder(db);
    seeder.seedAccount(profile);
    if (onboardingComplete) {
        // A password account counts as connected once its mail server is known.
        db.insert(QStringLiteral("mail_server_credentials"), QJsonObject{
            {QStringLiteral("user_id"), email},
            {QStringLiteral("imap_host"), MailboxSeeder::demoImapHost()},
            {QStringLiteral("imap_port"), 993},
            {QStringLiteral("smtp_host"), MailboxSeeder::demoSmtpHost()},
            {QStringLiteral("smtp_port"), 587},
            {QStringLiteral("username"), email},
            {QStringLiteral("password"), password},
        });
    }
    // "demo" gives 150 e-mails and "25" gives 25; "empty" is not numeric and gives 0, yet the
    // seeder still runs for it.
    const int emails = seed == QLatin1String("demo") ? kDemoEmailCount : (numeric ? count : 0);
    const MailboxSummary summary = seeder.seedMailbox(email, emails, anchorMs);
    tx.commit();
    // The count comes from the seeder's summary, not from the number asked for.
    return QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("emails"), summary.emails}};
}

QJsonObject ControlService::createSharedBoard(const QJsonObject &body)
{
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString owner = body.value(QStringLiteral("created_by")).toString().trimmed().toLower();
    const QString access = body.value(QStringLiteral("access_type")).toString(QStringLiteral("members"));
    const QJsonValue members = body.value(QStringLiteral("members"));
    if (name.isEmpty() || !owner.contains(QLatin1Char('@')))
        throw ControlError{400, QStringLiteral("\"name\" and \"created_by\" (an address) are required")};
    if (access != QLatin1String("members") && access != QLatin1String("team"))
        throw ControlError{400, QStringLiteral("\"access_type\" must be \"members\" or \"team\"")};
    if (!(members.isUndefined() || members.isArray()))
        throw ControlError{400, QStringLiteral("\"members\" must be a list of addresses")};
    QStringList people{owner};
    for (const QJsonValue &m : members.toArray()) {
        const QString address = m.toString().trimmed().toLower();
        if (!address.contains(QLatin1Char('@')))
            throw ControlError{400, QStringLiteral("\"members\" must be a list of addresses")};
        if (!people.contains(address))
            people.append(address);
    }
    SandboxDatabase &db = *m_context.database;
    Transaction tx(db);
    const QJsonObject team = db.insert(QStringLiteral("teams"), QJsonObject{{QStringLiteral("name"), name + QStringLiteral(" team")},
                                                                           {QStringLiteral("created_by"), owner}});
    const QString teamId = team.value(QStringLiteral("id")).toString();
    const QJsonObject board = db.insert(QStringLiteral("shared_boards"), QJsonObject{
        {QStringLiteral("team_id"), teamId}, {QStringLiteral("name"), name},
        {QStringLiteral("slug"), name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
        {QStringLiteral("access_type"), access}, {QStringLiteral("created_by"), owner}});
    const QString boardId = board.value(QStringLiteral("id")).toString();
    for (const QString &person : people) {
        db.insert(QStringLiteral("team_members"), QJsonObject{{QStringLiteral("team_id"), teamId}, {QStringLiteral("user_id"), person},
                                                              {QStringLiteral("role"), person == owner ? QStringLiteral("admin") : QStringLiteral("member")}});
        if (access == QLatin1String("members"))
            db.insert(QStringLiteral("shared_board_members"), QJsonObject{{QStringLiteral("shared_board_id"), boardId},
                                                                          {QStringLiteral("user_id"), person},
                                                                          {QStringLiteral("added_by"), owner}});
    }
    // Mail already on the board, as a member's "add to board" leaves it.
    for (const QJsonValue &email : body.value(QStringLiteral("email_ids")).toArray()) {
        db.insert(QStringLiteral("shared_board_emails"), QJsonObject{{QStringLiteral("shared_board_id"), boardId},
                                                                     {QStringLiteral("email_id"), email.toString()},
                                                                     {QStringLiteral("added_by"), owner}});
    }
    tx.commit();
    return QJsonObject{{QStringLiteral("id"), boardId}, {QStringLiteral("team_id"), teamId},
                       {QStringLiteral("members"), QJsonArray::fromStringList(people)}};
}

void ControlService::install(QHttpServer &server)
{
    auto guarded = [this](std::function<QHttpServerResponse(const QHttpServerRequest &)> handler) {
        return [this, handler](const QHttpServerRequest &request) -> QHttpServerResponse {
            if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
                return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
            try {
                return handler(request);
            } catch (const ControlError &e) {
                return http::detailError(e.status, e.detail);
            } catch (const std::invalid_argument &e) {
                return http::detailError(400, QString::fromUtf8(e.what()));
            } catch (const std::logic_error &e) {
                return http::detailError(409, QString::fromUtf8(e.what()));
            } catch (const std::exception &e) {
                return http::detailError(500, QString::fromUtf8(e.what()));
            }
        };
    };
    auto body = [](const QHttpServerRequest &request) {
        const auto b = http::jsonObjectBody(request);
        if (!b)
            throw ControlError{400, QStringLiteral("body must be a JSON object")};
        return *b;
    };

    server.route(QStringLiteral("/__sandbox/users"), Method::Post, guarded([this, body](const QHttpServerRequest &r) {
        const QJsonObject b = body(r);
        const QJsonValue seed = b.value(QStringLiteral("seed"));
        const QString seedText = seed.isDouble() ? QString::number(seed.toInteger())
                                                 : seed.toString(QStringLiteral("demo"));
        const QJsonObject created = createUser(m_context, b.value(QStringLiteral("email")).toString(),
                                               b.value(QStringLiteral("password")).toString(), seedText,
                                               b.value(QStringLiteral("onboarding_complete")).toBool(true));
        return http::json(created, 201);
    }));

    server.route(QStringLiteral("/__sandbox/users/confirm"), Method::Post, guarded([this, body](const QHttpServerRequest &r) {
        AuthStore store(m_context);
        const auto user = store.userByEmail(body(r).value(QStringLiteral("email")).toString());
        if (!user)
            throw ControlError{404, QStringLiteral("no such user")};
        store.confirmEmail(user->value(QStringLiteral("id")).toString());
        return http::json(store.userObject(*store.userById(user->value(QStringLiteral("id")).toString())));
    }));

    server.route(QStringLiteral("/__sandbox/settings"), Method::Get, guarded([this](const QHttpServerRequest &) {
        return http::json(m_context.switches.toJson());
    }));
    server.route(QStringLiteral("/__sandbox/settings"), Method::Post, guarded([this, body](const QHttpServerRequest &r) {
        QString error;
        if (!m_context.switches.apply(body(r), &error))
            throw ControlError{400, error};
        return http::json(m_context.switches.toJson());
    }));

    // Faults and latency of the traffic; the control endpoints themselves are never faulted.
    TrafficShaper &traffic = *m_context.traffic;
    auto faultList = [&traffic] { return QJsonObject{{QStringLiteral("faults"), traffic.faults().toJson()}}; };
    server.route(QStringLiteral("/__sandbox/faults"), Method::Get, guarded([faultList](const QHttpServerRequest &) {
        return http::json(faultList());
    }));
    server.route(QStringLiteral("/__sandbox/faults"), Method::Post, guarded([&traffic, body](const QHttpServerRequest &r) {
        QString error;
        auto fault = HttpFault::fromJson(body(r), &error);
        if (!fault)
            throw ControlError{400, error};
        fault->id = traffic.faults().add(*fault);
        return http::json(fault->toJson(), 201);
    }));
    server.route(QStringLiteral("/__sandbox/faults"), Method::Delete, guarded([&traffic](const QHttpServerRequest &) {
        return http::json(QJsonObject{{QStringLiteral("cleared"), traffic.faults().clear()}});
    }));
    server.route(QStringLiteral("/__sandbox/faults/<arg>"), Method::Delete,
                 [&traffic, guarded](int id, const QHttpServerRequest &request) {
                     return guarded([&traffic, id](const QHttpServerRequest &) {
                         if (!traffic.faults().remove(id))
                             throw ControlError{404, QStringLiteral("no such fault")};
                         return http::json(QJsonObject{{QStringLiteral("cleared"), 1}});
                     })(request);
                 });
    auto latency = [&traffic] { return QJsonObject{{QStringLiteral("latency_ms"), traffic.latencyMs()}}; };
    server.route(QStringLiteral("/__sandbox/latency"), Method::Get, guarded([latency](const QHttpServerRequest &) {
        return http::json(latency());
    }));
    server.route(QStringLiteral("/__sandbox/latency"), Method::Post, guarded([&traffic, latency, body](const QHttpServerRequest &r) {
        const QJsonValue ms = body(r).value(QStringLiteral("latency_ms"));
        if (!ms.isDouble() || ms.toDouble() != double(ms.toInteger()) || ms.toInteger() < 0
            || ms.toInteger() > TrafficShaper::kMaxLatencyMs)
            throw ControlError{400, QStringLiteral("\"latency_ms\" must be a whole number from 0 to %1")
                                        .arg(TrafficShaper::kMaxLatencyMs)};
        traffic.setLatencyMs(int(ms.toInteger()));
        return http::json(latency());
    }));

    // The token clock: a test makes a token that is born expired, or lets held tokens run out,
    // without waiting for real seconds to pass.
    TokenClock &clock = *m_context.tokenClock;
    auto clockState = [&clock] {
        return QJsonObject{{QStringLiteral("offset_seconds"), clock.offsetSeconds()},
                           {QStringLiteral("now"), clock.nowSeconds()}};
    };
    server.route(QStringLiteral("/__sandbox/clock"), Method::Get, guarded([clockState](const QHttpServerRequest &) {
        return http::json(clockState());
    }));
    server.route(QStringLiteral("/__sandbox/clock"), Method::Post, guarded([&clock, clockState, body](const QHttpServerRequest &r) {
        const QJsonValue offset = body(r).value(QStringLiteral("offset_seconds"));
        if (!offset.isDouble() || offset.toDouble() != double(offset.toInteger())
            || qAbs(offset.toInteger()) > TokenClock::kMaxOffsetSeconds)
            throw ControlError{400, QStringLiteral("\"offset_seconds\" must be a whole number from -%1 to %1")
                                        .arg(TokenClock::kMaxOffsetSeconds)};
        clock.setOffsetSeconds(offset.toInteger());
        return http::json(clockState());
    }));

    // Shared boards have no backend routes here yet; tests that send from one make it this way.
    server.route(QStringLiteral("/__sandbox/shared-boards"), Method::Post, guarded([this, body](const QHttpServerRequest &r) {
        return http::json(createSharedBoard(body(r)), 201);
    }));

    server.route(QStringLiteral("/__sandbox/notifications/bump"), Method::Post, guarded([this, body](const QHttpServerRequest &r) {
        const QJsonObject b = body(r);
        const qint64 value = m_context.changeFeed->bumpVersion(b.value(QStringLiteral("user_id")).toString(),
                                                               b.value(QStringLiteral("column")).toString());
        if (value < 0)
            throw ControlError{400, QStringLiteral("column must be one of emails_version, suggestions_version, "
                                                   "user_state_version, autopilot_version")};
        return http::json(QJsonObject{{QStringLiteral("value"), value}});
    }));
}

} // namespace tarvexa::sandbox
