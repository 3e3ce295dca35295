// Mail delivered through the sandbox while the shipped board page is open: how long from the
// delivery request until the New column's model holds the new e-mail. Nothing is called on
// the page: the page's own NotificationFeed hears the change and its handler runs
// refreshBoards, as in the running program. 20 deliveries over loopback after two warm-ups;
// prints the median and p95 and fails (exit 1) when the median is above 300 ms.
//
// Run: bench_live_refresh [runs] [seed]
#include "board_window.h"

#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "inbox/board_loader.h"
#include "inbox/live/notification_feed.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tarvexa;

namespace {

constexpr int kWarmUps = 2;
constexpr double kMedianTargetMs = 300.0;
// A delivery not on the board by then counts as missed, and the run fails.
constexpr int kRunTimeoutMs = 5000;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("demo");

    testing::SandboxInstance sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    bench::BoardWindow view;
    QString error;
    if (!view.open(sandbox, seed, QSize(1400, 820), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    BoardColumn *column = view.board->columnBySlug(QStringLiteral("new"));
    const QList<NotificationFeed *> feeds = view.page->findChildren<NotificationFeed *>();
    if (!column || feeds.size() != 1) {
        std::fprintf(stderr, "the page has %s New column and %lld notification feeds\n", column ? "a" : "no",
                     qlonglong(feeds.size()));
        return 1;
    }
    NotificationFeed *feed = feeds.constFirst();
    if (!QTest::qWaitFor([&] { return feed->hasChannel(); }, 10000)) {
        std::fprintf(stderr, "the page did not open its notification channel\n");
        return 1;
    }

    // When each e-mail first appeared in the New column's model.
    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> appearedAt;
    BoardColumnModel *cards = column->cards();
    QObject::connect(cards, &QAbstractItemModel::rowsInserted, cards, [&](const QModelIndex &, int first, int last) {
        const qint64 now = clock.nsecsElapsed();
        for (int row = first; row <= last; ++row)
            appearedAt.insert(cards->rows().at(row).id, now);
    });
    int feedEvents = 0;
    qint64 lastFeedEvent = -1;
    QObject::connect(feed, &NotificationFeed::emailsChanged, feed, [&] {
        ++feedEvents;
        lastFeedEvent = clock.nsecsElapsed();
    });

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(sandbox.backendUrl() + QStringLiteral("/__sandbox/deliver")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Sandbox-Control", sandbox.controlToken().toUtf8());

    std::vector<double> toModel, toAnswer, toEvent;
    int missed = 0;
    for (int run = 0; run < kWarmUps + runs; ++run) {
        // Each delivery starts on an idle page, so that a run measures one refresh, not the
        // tail of the previous one.
        if (!QTest::qWaitFor([&] { return !view.board->loader()->refreshing(); }, 10000)) {
            std::fprintf(stderr, "delivery %d: the previous refresh never finished\n", run);
            return 1;
        }
        QTest::qWait(20);
        QJsonObject body;
        body.insert(QStringLiteral("email"), view.services->email);
        body.insert(QStringLiteral("from_email"), QStringLiteral("bench@example.org"));
        body.insert(QStringLiteral("from_name"), QStringLiteral("Bench"));
        body.insert(QStringLiteral("subject"), QStringLiteral("Refresh %1").arg(run));
        body.insert(QStringLiteral("body_text"), QStringLiteral("Measured until it stands in the New column."));
        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);

        const int eventsBefore = feedEvents;
        const qint64 sent = clock.nsecsElapsed();
        QNetworkReply *reply = network.post(request, payload);
        QString id;
        qint64 answered = -1;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            answered = clock.nsecsElapsed();
            id = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("id")).toString();
            loop.quit();
        });
        QTimer::singleShot(kRunTimeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 || id.isEmpty()) {
            std::fprintf(stderr, "delivery %d was not accepted (HTTP %d)\n", run,
                         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            return 1;
        }
        reply->deleteLater();
        const bool shown = QTest::qWaitFor([&] { return appearedAt.contains(id); }, kRunTimeoutMs);
        if (run < kWarmUps) {
            if (!shown) {
                std::fprintf(stderr, "warm-up delivery %d never reached the New column\n", run);
                return 1;
            }
            continue;
        }
        if (!shown) {
            ++missed;
            std::printf("  delivery %d: not in the New column after %d ms (%d feed events, page %s)\n", run - kWarmUps,
                        kRunTimeoutMs, feedEvents - eventsBefore, view.board->loader()->refreshing() ? "refreshing" : "idle");
            toModel.push_back(kRunTimeoutMs);
            continue;
        }
        toModel.push_back(ms(appearedAt.value(id) - sent));
        toAnswer.push_back(ms(answered - sent));
        if (feedEvents > eventsBefore)
            toEvent.push_back(ms(lastFeedEvent - sent));
    }

    // Mail that arrives while a refresh is under way: the second of a pair is sent the moment
    // the page has heard of the first, so its notice lands during that refresh whenever the
    // refresh is still reading. Reported, not counted in the target: it shows whether such mail
    // reaches the column without a further trigger. Whether the second insert beats the
    // refresh's reads to the sandbox is a race, hence several pairs.
    constexpr int kPairs = 5;
    constexpr int kPairTimeoutMs = 2000;
    int pairsMissed = 0;
    int pairsDuringRefresh = 0;
    std::vector<double> pairMs;
    for (int pair = 0; pair < kPairs; ++pair) {
        // Each wait below is a limit, not a condition: a pair that goes wrong shows in the counts.
        static_cast<void>(QTest::qWaitFor([&] { return !view.board->loader()->refreshing(); }, 10000));
        QTest::qWait(20);
        QStringList ids;
        auto deliver = [&](const QString &subject) {
            QJsonObject body;
            body.insert(QStringLiteral("email"), view.services->email);
            body.insert(QStringLiteral("from_email"), QStringLiteral("bench@example.org"));
            body.insert(QStringLiteral("subject"), subject);
            body.insert(QStringLiteral("body_text"), QStringLiteral("One of a pair."));
            QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
            QObject::connect(reply, &QNetworkReply::finished, reply, [&ids, reply] {
                ids.append(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("id")).toString());
                reply->deleteLater();
            });
        };
        const int eventsBefore = feedEvents;
        const qint64 sent = clock.nsecsElapsed();
        deliver(QStringLiteral("Pair %1, first").arg(pair));
        static_cast<void>(QTest::qWaitFor([&] { return feedEvents > eventsBefore; }, kRunTimeoutMs));
        if (view.board->loader()->refreshing())
            ++pairsDuringRefresh;
        deliver(QStringLiteral("Pair %1, second").arg(pair));
        const bool both = QTest::qWaitFor([&] {
            return ids.size() == 2 && appearedAt.contains(ids.at(0)) && appearedAt.contains(ids.at(1));
        }, kPairTimeoutMs);
        if (both)
            pairMs.push_back(ms(std::max(appearedAt.value(ids.at(0)), appearedAt.value(ids.at(1))) - sent));
        else
            ++pairsMissed;
    }

    const double med = median(toModel);
    const double p95 = bench::percentile(toModel, 0.95);
    const bool ok = missed == 0 && med <= kMedianTargetMs;
    std::printf("live refresh through the board page, %d deliveries on loopback (%lld cards in New):\n", runs,
                qlonglong(cards->count()));
    std::printf("  request -> delivery answered        median %7.1f ms, p95 %7.1f ms\n", median(toAnswer),
                bench::percentile(toAnswer, 0.95));
    std::printf("  request -> feed emailsChanged       median %7.1f ms, p95 %7.1f ms (%zu of %d)\n", median(toEvent),
                bench::percentile(toEvent, 0.95), toEvent.size(), runs);
    std::printf("  request -> e-mail in New model      median %7.1f ms, p95 %7.1f ms, worst %.1f ms\n", med, p95,
                *std::max_element(toModel.begin(), toModel.end()));
    if (missed)
        std::printf("  %d of %d deliveries never reached the column\n", missed, runs);
    std::printf("  pairs, second sent as the first's notice arrives: %d of %d with a mail missing after %d ms "
                "(%d second sends during a refresh)\n",
                pairsMissed, kPairs, kPairTimeoutMs, pairsDuringRefresh);
    if (!pairMs.empty())
        std::printf("  complete pairs: both in New after median %.1f ms\n", median(pairMs));
    std::printf("  %s median %.1f ms (target <= %.0f ms)%s\n", ok ? "PASS" : "FAIL", med, kMedianTargetMs,
                missed ? ", with missed deliveries" : "");
    return ok ? 0 : 1;
}
