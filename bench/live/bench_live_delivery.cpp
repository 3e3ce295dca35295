// Mail delivered through the sandbox while the board is open: how long until the notification
// feed reports it, and until the New column has been read again, as the board's refresh does.
// Prints the medians of 20 deliveries over loopback.

#include "live_mailbox.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "inbox/live/notification_feed.h"
#include "services/data/column_options.h"
#include "services/data/column_page.h"
#include "services/data/email_table.h"
#include "services/data/realtime_client.h"
#include "services/data/table_query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using tarvexa::testing::awaitTask;

using namespace tarvexa;

namespace {

constexpr int kRuns = 20;
// Warm-up deliveries must arrive and show up like the others, but their times are thrown away.
constexpr int kWarmUps = 2;
// Only printed beside the result; a slower median does not change the exit code.
constexpr double kTargetMs = 300.0;

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty. With
// 20 runs it averages the sorted values at indexes 9 and 10.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::SandboxInstance sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "cannot start the sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    QString error;
    // A mailbox of about 150 e-mails, so that the New column re-read has real rows to read.
    auto box = testing::LiveMailbox::create(sandbox, &error, QStringLiteral("demo"));
    if (!box) {
        std::fprintf(stderr, "cannot sign in: %s\n", qPrintable(error));
        return 1;
    }
    // The re-read asks for a column by its id, so the id behind the slug is looked up once,
    // outside the timed part.
    data::TableQuery boardQuery(QStringLiteral("boards"));
    boardQuery.select(QStringLiteral("id")).eq(QStringLiteral("slug"), QStringLiteral("new"));
    const QJsonArray boards = awaitTask(box->tables.select(std::move(boardQuery)));
    const QString newBoard = boards.first().toObject().value(QStringLiteral("id")).toString();
    data::EmailTable emails(box->tables);
    data::ColumnOptions newColumn;
    newColumn.chronological = true;
    newColumn.loadAll = true;

    data::RealtimeClient realtime(box->auth);
    // Built on realtime and declared after it, so it is destroyed first.
    NotificationFeed feed(realtime);
    {
        // quit() makes exec() return 0 and the timer makes it return 1, which tells success from
        // timeout. The loop is also the context of the connection and the timer, so leaving this
        // block ends both.
        QEventLoop loop;
        QObject::connect(&feed, &NotificationFeed::subscriptionStatus, &loop, [&loop](const QString &status) {
            if (status == QLatin1String("SUBSCRIBED"))
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
        // Deliveries start only once the channel is subscribed, since the loop below depends on a
        // notice for each of them.
        feed.subscribeNotifications(box->email);
        if (loop.exec() != 0) {
            std::fprintf(stderr, "the notification channel did not subscribe\n");
            return 1;
        }
    }

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(sandbox.backendUrl() + QStringLiteral("/__sandbox/deliver")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Sandbox-Control", sandbox.controlToken().toUtf8());

    QList<double> answerToEvent, sendToEvent, answerToReread;
    qsizetype columnSize = 0;
    for (int run = 0; run < kWarmUps + kRuns; ++run) {
        const QJsonObject body{{"email", box->email}, {"from_email", "bench@example.org"}, {"from_name", "Bench"},
                               {"subject", QStringLiteral("Delivery %1").arg(run)},
                               {"body_text", "Measured on its way to the board."}};
        QElapsedTimer clock;
        QEventLoop loop;
        // -1 means not yet happened. The HTTP answer and the notice can come in either order;
        // whichever handler runs second finds the other's time set and ends the loop.
        qint64 answered = -1;
        qint64 notified = -1;
        QString deliveredId;
        auto connection = QObject::connect(&feed, &NotificationFeed::emailsChanged, &loop, [&] {
            // If the feed fires again before the answer is in, the later time replaces the earlier
            // one.
            notified = clock.nsecsElapsed();
            if (answered >= 0)
                loop.quit();
        });
        // Started right before the post, so that all the times of this run count from the sending
        // of the request.
        clock.start();
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            answered = clock.nsecsElapsed();
            deliveredId = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("id")).toString();
            if (notified >= 0)
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
        const int timedOut = loop.exec();
        // Waiting for the re-read below can let another emailsChanged through, which would
        // overwrite notified before it is recorded.
        QObject::disconnect(connection);
        reply->deleteLater();
        if (timedOut || deliveredId.isEmpty()) {
            std::fprintf(stderr, "delivery %d: answered %d, notified %d\n", run, answered >= 0, notified >= 0);
            return 1;
        }
        // Starts after both the answer and the notice, so the re-read figure includes any wait for
        // the notice. Answered at 4 ms, notified at 9 and re-read by 30 gives 5 ms to the event
        // and 26 ms to the re-read.
        const data::ColumnPage page = awaitTask(emails.fetchEmailsByBoard(newBoard, 0, newColumn));
        const qint64 reread = clock.nsecsElapsed();
        // A quick re-read that lacks the new e-mail would give a good time for a stale column, so
        // it ends the benchmark instead of being counted.
        const bool shown = std::any_of(page.emails.cbegin(), page.emails.cend(),
                                       [&](const data::Email &email) { return email.id == deliveredId; });
        if (!shown) {
            std::fprintf(stderr, "delivery %d is missing from the re-read column\n", run);
            return 1;
        }
        // Placed after the checks, so a failing warm-up still stops the program.
        if (run < kWarmUps)
            continue;
        columnSize = page.emails.size();
        // The feed can fire before the HTTP answer is read; then the wait after the answer is nil.
        answerToEvent.append(ms(std::max<qint64>(0, notified - answered)));
        sendToEvent.append(ms(notified));
        answerToReread.append(ms(reread - answered));
    }

    std::printf("live delivery, median of %d on loopback:\n", kRuns);
    std::printf("  request sent -> emailsChanged          %7.1f ms\n", median(sendToEvent));
    std::printf("  answer received -> emailsChanged       %7.1f ms\n", median(answerToEvent));
    std::printf("  answer received -> New column re-read  %7.1f ms (%lld cards, target <= %.0f ms)\n",
                median(answerToReread), qlonglong(columnSize), kTargetMs);
    return 0;
}
