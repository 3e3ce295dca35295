// How fast the sandbox does the two things tests and benchmarks lean on most: generating a large
// mailbox (5,000 e-mails into a fresh SQLite file, as --seed 5000 does) and answering a list read
// of 10,000 e-mails over loopback. Prints the best of several runs (other work on a shared
// machine only ever adds to a sample) and exits 1 past a budget.

#include "core/sandbox_database.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/time_budget.h"
#include "seed/mailbox_seeder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace tarvexa;

namespace {

// The two budgets are base figures: main multiplies them by testing::kBuildSlowdown before
// comparing, so a slowdown of 2 would allow seeding 10,000 ms.
constexpr int kSeedEmails = 5000;
constexpr int kSeedRuns = 3;
constexpr qint64 kSeedBudgetMs = 5000;
constexpr int kReadRows = 10000;
constexpr int kReadRuns = 5;
constexpr qint64 kReadBudgetMs = 1000;

// Best time of generating the mailbox into a new database file; -1 when it went wrong.
qint64 seedingMs()
{
    // Starts at the largest value so that the first run replaces it; starting at 0 would win every
    // std::min and report 0 ms.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kSeedRuns; ++run) {
        // A directory per run gives each database a path with no earlier file, so no run adds to
        // the previous mailbox. It is declared before db, so db is destroyed first and the
        // directory with its file is removed after it.
        QTemporaryDir dir;
        sandbox::SandboxDatabase db(dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("bench-%1").arg(run));
        QString error;
        if (!db.open(&error)) {
            std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
            return -1;
        }
        sandbox::MailboxSeeder seeder(db);
        sandbox::AccountProfile profile;
        profile.email = QStringLiteral("bench@example.test");
        profile.displayName = QStringLiteral("Bench User");
        // The account is created before the timer starts, so only the generation of the e-mails is
        // measured.
        seeder.seedAccount(profile);
        QElapsedTimer timer;
        timer.start();
        const sandbox::MailboxSummary summary = seeder.seedMailbox(profile.email, kSeedEmails);
        best = std::min(best, timer.elapsed());
        // A run that produced fewer e-mails would look faster than it is, so a wrong count
        // discards the whole measurement, earlier runs included.
        if (summary.emails != kSeedEmails) {
            std::fprintf(stderr, "seeded %d e-mails instead of %d\n", summary.emails, kSeedEmails);
            return -1;
        }
    }
    return best;
}

// A default-constructed value means failure: readingMs returns {} on every error path, and main
// recognises it by the negative bestMs.
struct ReadTiming
{
    qint64 bestMs = -1;
    qsizetype bytes = 0;
};

// Best time of the board's list read (every list column, newest first) of a 10,000-e-mail
// mailbox, from the request to the last byte of the answer.
ReadTiming readingMs()
{
    testing::SandboxInstance instance;
    if (!instance.start()) {
        std::fprintf(stderr, "cannot start the sandbox: %s\n", qPrintable(instance.errorString()));
        return {};
    }
    const QString email = testing::SandboxInstance::uniqueEmail(QStringLiteral("bulk"));
    const QString password = QStringLiteral("bench-pass-1");
    // The third argument asks for the mailbox size as text, here "10000", the same count that each
    // answer is checked against below. An empty result means that the user was not created.
    if (instance.createUser(email, password, QString::number(kReadRows)).isEmpty()) {
        std::fprintf(stderr, "cannot create the user: %s\n", qPrintable(instance.errorString()));
        return {};
    }
    const QByteArray token = instance.signIn(email, password).value(QStringLiteral("access_token")).toString().toUtf8();
    const QString columns = QStringLiteral(
        "id,provider_message_id,thread_id,subject,snippet,from_email,from_name,to_emails,cc_emails,bcc_emails,"
        "date,internal_date,labels,is_read_server,is_read_internal,is_starred,is_inbox,is_draft,is_sent,"
        "created_internal,in_reply_to,has_attachments,attachment_count,attachments,synced_at,board_id,"
        "board_position,user_id,provider,send_status,send_error,send_attempted_at");
    // Built once and reused by every run, so the timed part holds only the sending and the answer.
    QNetworkRequest request(QUrl(instance.authUrl() + QStringLiteral("/rest/v1/emails?select=") + columns
                                 + QStringLiteral("&order=internal_date.desc")));
    request.setRawHeader("apikey", instance.anonKey().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token);

    QNetworkAccessManager network;
    ReadTiming timing;
    // The default of -1 would win every std::min below, so the minimum starts from the largest
    // value instead. A failing run returns a fresh {} rather than this object, which keeps -1 as
    // the failure mark.
    timing.bestMs = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kReadRuns; ++run) {
        QElapsedTimer timer;
        QEventLoop loop;
        timer.start();
        QNetworkReply *reply = network.get(request);
        // Connecting after get() loses nothing, because the reply emits finished from the event
        // loop, which first runs in exec().
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 30 seconds if no answer completes. With loop as its context, the
        // timer's call is dropped once the run is over and loop is gone.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // Taken before the body is read and parsed, so the cost of decoding 10,000 JSON rows on
        // this side stays out of the figure.
        const qint64 elapsed = timer.elapsed();
        // After a timeout the body stays empty, which parses to 0 rows and fails the check below.
        const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        const qsizetype rows = QJsonDocument::fromJson(body).array().size();
        // The row count matters as much as the status: an answer cut to 1,000 rows would arrive
        // with 200 and seem quick, but stops the benchmark here.
        if (status != 200 || rows != kReadRows) {
            std::fprintf(stderr, "read %d answered %d with %lld rows\n", run, status, qlonglong(rows));
            return {};
        }
        timing.bestMs = std::min(timing.bestMs, elapsed);
        timing.bytes = body.size();
    }
    return timing;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 seedBudget = kSeedBudgetMs * testing::kBuildSlowdown;
    const qint64 readBudget = kReadBudgetMs * testing::kBuildSlowdown;

    // The measurements run one after the other, so neither loads the machine during the other. A
    // failed one has already printed its reason, and main leaves at once.
    const qint64 seeded = seedingMs();
    if (seeded < 0)
        return 1;
    std::printf("sandbox seeding, best of %d:   %d e-mails in %6lld ms (budget %lld ms)\n", kSeedRuns, kSeedEmails,
                qlonglong(seeded), qlonglong(seedBudget));

    const ReadTiming read = readingMs();
    if (read.bestMs < 0)
        return 1;
    std::printf("sandbox table read, best of %d: %d rows (%lld bytes) in %6lld ms (budget %lld ms)\n", kReadRuns,
                kReadRows, qlonglong(read.bytes), qlonglong(read.bestMs), qlonglong(readBudget));

    // Both budgets are checked before returning, so one run reports both overruns. A time equal to
    // its budget still passes.
    bool withinBudget = true;
    if (seeded > seedBudget) {
        std::fprintf(stderr, "seeding took %lld ms, over its budget of %lld ms\n", qlonglong(seeded), qlonglong(seedBudget));
        withinBudget = false;
    }
    if (read.bestMs > readBudget) {
        std::fprintf(stderr, "the table read took %lld ms, over its budget of %lld ms\n", qlonglong(read.bestMs),
                     qlonglong(readBudget));
        withinBudget = false;
    }
    return withinBudget ? 0 : 1;
}
