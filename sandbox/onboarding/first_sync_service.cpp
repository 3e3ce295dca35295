/*
 * Plays a new user's first mailbox import and the tagging that follows, in small timed steps so
 * that clients can watch progress. The HTTP handlers only check a request and record the work: a
 * fetch in columns of the users row, a tagging job in a table of its own. One timer then calls
 * step(), which moves each unfinished job on by a batch. As progress lives in the database and not
 * in members, work goes on after a restart. Fetch progress is pushed through the sync service,
 * while tagging progress is polled.
 */
#include "onboarding/first_sync_service.h"

#include "backend/backend_request.h"
#include "core/change_feed.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "onboarding/tagging_rules.h"
#include "seed/mailbox_seeder.h"
#include "sync/sync_service.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;
constexpr int kMaxFetchLimit = 1000;
// Put into the SQL text with arg(), since a table name can't be a bound parameter.
const QString kJobs = QStringLiteral("onboarding_tag_jobs");

// Divides rounding up, so the work fits in at most `steps` ticks: 10 items in 4 steps give (10 +
// 3) / 4 = 3, hence 3, 6, 9 and, capped by the caller, 10. The minimum of 1 keeps a job with a
// total of 0 from getting a step of zero.
qint64 stepSize(qint64 total, int steps)
{
    return std::max<qint64>(1, (total + steps - 1) / steps);
}

// Multiplies before dividing, as 1 / 3 would be 0 in whole numbers; 1 of 3 gives 33. A total of 0
// is kept out of the division, and the "complete" stage reports 100 even then.
QJsonObject fetchProgress(const QString &stage, qint64 progress, qint64 total)
{
    const int percentage = total > 0 ? int(progress * 100 / total) : 0;
    return QJsonObject{{QStringLiteral("stage"), stage},
                       {QStringLiteral("percentage"), stage == QLatin1String("complete") ? 100 : percentage},
                       {QStringLiteral("current"), progress},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("message"), QStringLiteral("Fetched %1 of %2 emails").arg(progress).arg(total)}};
}

} // namespace

// The job table has to exist before the timer starts, because step() queries it on every tick that
// isn't paused.
FirstSyncService::FirstSyncService(SandboxContext &context, SyncService &sync, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_sync(sync)
{
    ensureJobTable();
    connect(&m_timer, &QTimer::timeout, this, &FirstSyncService::step);
    // Runs always: unfinished jobs of an earlier run are found in the database on the first tick.
    m_timer.start(kDefaultStepMs);
}

// user_id as primary key allows one tagging job per user, and the upsert in tagEmails depends on
// that key. IF NOT EXISTS keeps the jobs of an earlier run.
void FirstSyncService::ensureJobTable()
{
    // A backend table of its own, never exposed to clients.
    m_context.database->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (user_id TEXT PRIMARY KEY, email_ids TEXT NOT NULL, "
                                            "progress INTEGER NOT NULL DEFAULT 0, total INTEGER NOT NULL, "
                                            "done INTEGER NOT NULL DEFAULT 0)").arg(kJobs));
}

// The handlers capture `this`, so this object has to live as long as the server can call them. The
// control route isn't tied to a user and checks its own token instead.
void FirstSyncService::install(QHttpServer &server)
{
    auto &ctx = m_context;
    server.route(QStringLiteral("/sync/initial-fetch"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return initialFetch(r, u); }));
    server.route(QStringLiteral("/sync/tag-emails"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return tagEmails(r, u); }));
    server.route(QStringLiteral("/sync/tag-status"), Method::Get,
                 authenticated(ctx, [this](const QHttpServerRequest &, const BackendUser &u) { return tagStatus(u); }));
    server.route(QStringLiteral("/__sandbox/onboarding"), Method::Post,
                 [this](const QHttpServerRequest &r) { return control(r); });
}

// Starts a fetch by writing its size; the work itself happens in stepFetch. The users row doubles
// as the state: a total of 0 means not started, a total above 0 without the complete flag means
// running.
QHttpServerResponse FirstSyncService::initialFetch(const QHttpServerRequest &request, const BackendUser &user)
{
    const QString given = http::queryValue(request.url(), QStringLiteral("fetch_limit")).value_or(QStringLiteral("100"));
    bool numeric = false;
    // toInt clears `numeric` for text such as "abc" or "12x". The lower bound of 1 also protects
    // the state, as a stored total of 0 would read as "not started".
    const int limit = given.toInt(&numeric);
    if (!numeric || limit < 1 || limit > kMaxFetchLimit)
        return http::detailError(422, QStringLiteral("fetch_limit must be a whole number from 1 to %1").arg(kMaxFetchLimit));
    SandboxDatabase &db = *m_context.database;
    const auto row = db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {user.email});
    if (!row)
        return http::detailError(404, QStringLiteral("User not found"));
    auto answer = [](const QString &status, const QString &message) {
        return http::json(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}});
    };
    // Has to be tested before the total, which stays above 0 after the fetch has finished and
    // would otherwise be reported as still running.
    if (row->value(QStringLiteral("initial_fetch_complete")).toBool())
        return answer(QStringLiteral("complete"), QStringLiteral("Initial fetch already complete"));
    if (row->value(QStringLiteral("initial_fetch_total")).toInteger() > 0)
        return answer(QStringLiteral("already_running"), QStringLiteral("Initial fetch is already running"));
    // The total above 0 is what makes step() pick this user up on its next tick.
    db.update(QStringLiteral("users"),
              QJsonObject{{QStringLiteral("initial_fetch_total"), limit}, {QStringLiteral("initial_fetch_progress"), 0}},
              QStringLiteral("email = ?"), {user.email});
    // Sent at once, so that listeners see 0 percent without waiting for the first tick.
    m_sync.publish(user.email, fetchProgress(QStringLiteral("fetching"), 0, limit));
    return answer(QStringLiteral("started"), QStringLiteral("Initial fetch started"));
}

// Stores the list of e-mails to tag and returns right away; stepTagging works through it.
QHttpServerResponse FirstSyncService::tagEmails(const QHttpServerRequest &request, const BackendUser &user)
{
    const auto body = http::jsonObjectBody(request);
    if (!body || !body->value(QStringLiteral("email_ids")).isArray())
        return http::detailError(422, QStringLiteral("Field required: email_ids"));
    SandboxDatabase &db = *m_context.database;
    QJsonArray own;
    // Duplicates are dropped so that the total matches the real work: ["a", "a", 7, "x"], with
    // only "a" in the caller's mailbox, gives a total of 1.
    for (const QJsonValue &id : body->value(QStringLiteral("email_ids")).toArray()) {
        // Only the caller's own mail is tagged; other ids are skipped like unknown ones.
        if (id.isString() && !own.contains(id)
            && db.count(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"), {id.toString(), user.email}) > 0)
            own.append(id);
    }
    // Returns before the job table is touched, so an earlier job of this user stays as it was.
    if (own.isEmpty())
        return http::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("no_emails")}, {QStringLiteral("total"), 0}});
    // A second request replaces the user's job, even one still running: the new list takes over
    // and progress starts again at 0.
    db.exec(QStringLiteral("INSERT INTO %1 (user_id, email_ids, progress, total, done) VALUES (?, ?, 0, ?, 0) "
                           "ON CONFLICT(user_id) DO UPDATE SET email_ids = excluded.email_ids, progress = 0, "
                           "total = excluded.total, done = 0").arg(kJobs),
            {user.email, QString::fromUtf8(QJsonDocument(own).toJson(QJsonDocument::Compact)), int(own.size())});
    return http::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("started")}, {QStringLiteral("total"), own.size()}});
}

QHttpServerResponse FirstSyncService::tagStatus(const BackendUser &user)
{
    QSqlQuery query = m_context.database->exec(
        QStringLiteral("SELECT progress, total, done FROM %1 WHERE user_id = ?").arg(kJobs), {user.email});
    // Without a job the answer is complete and not running, so a client that polls until
    // completion doesn't wait for work nobody asked for.
    if (!query.next()) {
        return http::json(QJsonObject{{QStringLiteral("progress"), 0}, {QStringLiteral("total"), 0},
                                      {QStringLiteral("complete"), true}, {QStringLiteral("running"), false}});
    }
    const bool done = query.value(2).toBool();
    return http::json(QJsonObject{{QStringLiteral("progress"), query.value(0).toLongLong()},
                                  {QStringLiteral("total"), query.value(1).toLongLong()},
                                  {QStringLiteral("complete"), done},
                                  {QStringLiteral("running"), !done}});
}

// Changes the pace of the steps or halts them, for all users at once. Both settings are kept in
// memory only, so a new instance starts with the default interval.
QHttpServerResponse FirstSyncService::control(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(400, QStringLiteral("Request body must be a JSON object"));
    if (body->contains(QStringLiteral("step_ms"))) {
        // A value that is not a number becomes -1 and fails the range check. That return comes
        // before `paused` is read, so a rejected request changes neither setting.
        const int ms = body->value(QStringLiteral("step_ms")).toInt(-1);
        if (ms < 1 || ms > 60000)
            return http::detailError(400, QStringLiteral("step_ms must be from 1 to 60000"));
        // Starting a running timer again restarts it with the new interval, so the next tick comes
        // `ms` from now.
        m_timer.start(ms);
    }
    if (body->contains(QStringLiteral("paused")))
        m_paused = body->value(QStringLiteral("paused")).toBool();
    // Reports the values now in force; an empty JSON object therefore serves to read them without
    // a change.
    return http::json(QJsonObject{{QStringLiteral("step_ms"), m_timer.interval()}, {QStringLiteral("paused"), m_paused}});
}

void FirstSyncService::step()
{
    // The timer keeps ticking while paused, and jobs can still be added; they wait in the database
    // until the pause ends.
    if (m_paused)
        return;
    SandboxDatabase &db = *m_context.database;
    // Exceptions must not leave a slot called by Qt's event loop. An error ends this tick, and the
    // next one reads the open jobs afresh.
    try {
        const auto fetching = db.select(QStringLiteral("users"),
                                        QStringLiteral("initial_fetch_complete = 0 AND initial_fetch_total > 0"));
        for (const QJsonObject &row : fetching) {
            stepFetch(row.value(QStringLiteral("email")).toString(),
                      row.value(QStringLiteral("initial_fetch_total")).toInteger(),
                      row.value(QStringLiteral("initial_fetch_progress")).toInteger());
        }
        // The names are collected first because stepTagging updates the same table, which should
        // not happen while this query is still walking through it.
        QStringList tagging;
        QSqlQuery query = db.exec(QStringLiteral("SELECT user_id FROM %1 WHERE done = 0").arg(kJobs));
        while (query.next())
            tagging.append(query.value(0).toString());
        for (const QString &email : std::as_const(tagging))
            stepTagging(email);
    } catch (const std::exception &error) {
        qWarning("first sync step failed: %s", error.what());
    }
}

void FirstSyncService::stepFetch(const QString &email, qint64 total, qint64 progress)
{
    SandboxDatabase &db = *m_context.database;
    // The cap keeps the last step within the total: for 100 mails in 8 steps the size is 13, and
    // from 91 the next value is 100, not 104. Until then only the number moves and no mail is
    // stored.
    const qint64 next = std::min(total, progress + stepSize(total, kFetchSteps));
    if (next < total) {
        db.update(QStringLiteral("users"), QJsonObject{{QStringLiteral("initial_fetch_progress"), next}},
                  QStringLiteral("email = ?"), {email});
        m_sync.publish(email, fetchProgress(QStringLiteral("fetching"), next, total));
        return;
    }
    // The mail arrives as a whole at the end: a mailbox imported earlier (a user created with
    // mail) is kept as it is.
    Transaction tx(db);
    // Counted inside the transaction that also sets the complete flag. Mail and flag are committed
    // together, so an interrupted import is not recorded as finished.
    qint64 imported = db.count(QStringLiteral("emails"), QStringLiteral("user_id = ?"), {email});
    if (imported == 0)
        imported = MailboxSeeder(db).seedMailbox(email, int(total)).emails;
    // The larger number is stored in both columns: with a limit of 100, 40 imported mails store
    // 100 and 250 earlier ones store 250. The message published below gives the real count, such
    // as 40 of 40.
    db.update(QStringLiteral("users"),
              QJsonObject{{QStringLiteral("initial_fetch_total"), std::max(total, imported)},
                          {QStringLiteral("initial_fetch_progress"), std::max(total, imported)},
                          {QStringLiteral("initial_fetch_complete"), true}},
              QStringLiteral("email = ?"), {email});
    tx.commit();
    // Raised after the commit, so that a client which reloads on the new version finds the mail.
    m_context.changeFeed->bumpVersion(email, QStringLiteral("emails_version"));
    m_sync.publish(email, fetchProgress(QStringLiteral("complete"), imported, imported));
}

// Tags one batch of the user's job, continuing at the stored progress, which is an index into the
// saved id list.
void FirstSyncService::stepTagging(const QString &email)
{
    SandboxDatabase &db = *m_context.database;
    QSqlQuery query = db.exec(QStringLiteral("SELECT email_ids, progress, total FROM %1 WHERE user_id = ?").arg(kJobs), {email});
    if (!query.next())
        return;
    const QJsonArray ids = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).array();
    const qint64 progress = query.value(1).toLongLong();
    const qint64 total = query.value(2).toLongLong();
    const qint64 next = std::min(total, progress + stepSize(total, kTagSteps));
    Transaction tx(db);
    // Bounded by the list as well as by the total, in case the stored text holds fewer ids than
    // the total says. Ids whose e-mail is gone still count as progress.
    for (qint64 i = progress; i < next && i < ids.size(); ++i)
        tagOne(email, ids.at(i).toString());
    // Saved in the same transaction as the batch's tags, so progress and tags move on together.
    db.exec(QStringLiteral("UPDATE %1 SET progress = ?, done = ? WHERE user_id = ?").arg(kJobs),
            {next, next >= total ? 1 : 0, email});
    tx.commit();
    // The counter goes up once per job, with the last batch, not after each one.
    if (next >= total)
        m_context.changeFeed->bumpVersion(email, QStringLiteral("emails_version"));
}

// Links the tags that the rules name for one e-mail, then moves its thread out of the pre-process
// column.
void FirstSyncService::tagOne(const QString &email, const QString &emailId)
{
    SandboxDatabase &db = *m_context.database;
    const auto row = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"), {emailId, email});
    if (!row)
        return;   // deleted meanwhile
    for (const QString &name : tagNamesFor(*row)) {
        // Tags the user doesn't have are skipped, not created. A link that already exists is
        // skipped too, so tagging the same e-mail again adds no second one.
        const auto tag = db.selectOne(QStringLiteral("tags"), QStringLiteral("user_id = ? AND name = ?"), {email, name});
        if (!tag || db.count(QStringLiteral("email_tags"), QStringLiteral("email_id = ? AND tag_id = ?"),
                             {emailId, tag->value(QStringLiteral("id")).toString()}) > 0)
            continue;
        db.insert(QStringLiteral("email_tags"), QJsonObject{{QStringLiteral("email_id"), emailId},
                                                            {QStringLiteral("tag_id"), tag->value(QStringLiteral("id"))}});
    }
    // Sorted mail leaves the hidden pre-process column for "new", where the user sees it first.
    const auto preprocess = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = 'pre-process'"), {email});
    const auto fresh = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = 'new'"), {email});
    // Without both columns the e-mail stays where it is but keeps its new tags.
    if (!preprocess || !fresh)
        return;
    // When thread_id is null the e-mail's own id stands in, and the update below still matches the
    // e-mail by id.
    const QString thread = row->value(QStringLiteral("thread_id")).toString(emailId);
    // Takes along the other messages of the thread, but only those still in pre-process; mail
    // already moved to another column stays there.
    db.update(QStringLiteral("emails"), QJsonObject{{QStringLiteral("board_id"), fresh->value(QStringLiteral("id"))}},
              QStringLiteral("user_id = ? AND board_id = ? AND (id = ? OR thread_id = ?)"),
              {email, preprocess->value(QStringLiteral("id")).toString(), emailId, thread});
}

} // namespace tarvexa::sandbox
