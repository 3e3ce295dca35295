// One measured column read against a sandbox mailbox of 10,000 e-mails: the whole request
// through the table client, and the client-side step alone on the same bytes next to a bare
// parse. Run by hand (seeding takes a while); prints one line per measure.

#include "fixtures/sandbox_instance.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/data/board_table.h"
#include "services/data/column_page.h"
#include "services/data/email.h"
#include "services/data/email_table.h"
#include "services/data/table_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <cstdio>

using namespace tarvexa;

namespace {

// The sandbox is held by reference across every suspension, so the caller must keep it alive until
// the task ends; main() does so by keeping it on its stack around the event loop. Exceptions from
// the awaited calls are not handled here but pass on to measure().
QCoro::Task<int> measureColumn(testing::SandboxInstance &sandbox)
{
    const QString email = testing::SandboxInstance::uniqueEmail(QStringLiteral("bench"));
    QElapsedTimer timer;
    timer.start();
    if (sandbox.createUser(email, QStringLiteral("bench-pass-1"), QStringLiteral("10000")).isEmpty()) {
        std::fprintf(stderr, "cannot create user: %s\n", qPrintable(sandbox.errorString()));
        co_return 1;
    }
    std::printf("seeded 10000 e-mails in %.1f s\n", double(timer.elapsed()) / 1000.0);

    // Order matters here: locals are destroyed in reverse, so the store outlives the auth client
    // that was given its address.
    MemorySessionStore store;
    AuthClient auth(sandbox.authUrl(), sandbox.anonKey(), &store);
    co_await auth.signInWithEmail(email, QStringLiteral("bench-pass-1"));
    QNetworkAccessManager network;
    data::TableClient client(auth, network);
    data::BoardTable boards(client, auth);
    data::EmailTable emails(client);

    // The largest column is the one worth measuring.
    QString biggest;
    // Starting at -1 lets a board with no e-mails still be chosen, and the strict comparison keeps
    // the first of equal counts: 0, 40, 40 picks the second board.
    qint64 most = -1;
    const QList<data::Board> all = co_await boards.fetchBoards(true);
    for (const data::Board &board : all) {
        data::TableQuery query(QStringLiteral("emails"));
        query.select(QStringLiteral("id")).eq(QStringLiteral("board_id"), board.id);
        const qint64 n = co_await client.count(std::move(query));
        if (n > most) {
            most = n;
            biggest = board.id;
        }
    }
    data::ColumnOptions options;
    // The fetch and the separate processColumn() call share these options, so both do the same
    // kind of load.
    options.initialLoad = true;
    timer.restart();
    const data::ColumnPage page = co_await emails.fetchEmailsByBoard(biggest, 0, options);
    std::printf("fetchEmailsByBoard over %lld rows (request and processing): %.1f ms, %lld shown\n",
                static_cast<long long>(page.rowCount), double(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(page.emails.size()));

    data::TableQuery query(QStringLiteral("emails"));
    query.select(data::standardEmailColumns()).eq(QStringLiteral("board_id"), biggest).order(QStringLiteral("board_position"));
    // Reads the column again as raw bytes before the timer restarts, which keeps request time out
    // of both figures below.
    const QByteArray body = co_await client.selectBytes(std::move(query));
    timer.restart();
    (void)QJsonDocument::fromJson(body);
    const double bare = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    (void)data::processColumn(body, 0, options);
    // This time includes a parse of its own, so the ratio shows the cost on top of it: 20 ms bare
    // and 28 ms processed give 1.40.
    const double processed = double(timer.nsecsElapsed()) / 1e6;
    std::printf("same %lld bytes: bare parse %.1f ms, processing %.1f ms, ratio %.2f\n",
                static_cast<long long>(body.size()), bare, processed, processed / bare);
    co_return 0;
}

// Turns a std::exception from any awaited step into a message and exit code 1, so main() still
// gets a result and can quit its loop.
QCoro::Task<int> measure(testing::SandboxInstance &sandbox)
{
    try {
        co_return co_await measureColumn(sandbox);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    co_return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::SandboxInstance sandbox;
    if (!sandbox.start(30000)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    int result = 1;
    // Waits for the event loop to run before starting, because a quit() issued before exec() would
    // have no effect and the program would hang.
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(measure(sandbox), &app, [&](int code) {
            result = code;
            app.quit();
        });
    });
    app.exec();
    return result;
}
