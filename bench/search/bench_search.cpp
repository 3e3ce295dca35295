// How fast the sandbox finds mail in a 20,000-e-mail mailbox: POST /emails/search with a
// two-word free text (and with a word plus a sender), and GET /emails/senders for a two-letter
// prefix, each timed from the request to the last byte of its answer over loopback. Prints the
// median and the slowest of many runs and exits 1 when a median is past its budget.

#include "fixtures/sandbox_instance.h"
#include "fixtures/time_budget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarvexa;

namespace {

constexpr int kEmails = 20000;
// The first run is dropped in measure, which leaves 40 samples.
constexpr int kRuns = 41;
constexpr qint64 kSearchBudgetMs = 50;
constexpr qint64 kSendersBudgetMs = 20;

// medianMs stays at -1 unless every run succeeded; main tests for that before it looks at the
// budgets.
struct Timing
{
    double medianMs = -1;
    double slowestMs = 0;
    int answers = 0;   // rows of the last answer
};

// One request, timed in microseconds; the rows it answered, or -1.
int timed(QNetworkAccessManager &network, const std::function<QNetworkReply *()> &send, const QString &listKey,
          qint64 *micros)
{
    QElapsedTimer timer;
    QEventLoop loop;
    // Started before send(), so building the request and, for a search, serialising its JSON body
    // are part of the sample.
    timer.start();
    QNetworkReply *reply = send();
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Limits the wait to 30 seconds; whichever comes first, the answer or this timer, ends exec().
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    *micros = timer.nsecsElapsed() / 1000;
    // When no response has arrived the attribute is empty and toInt() gives 0, so the request
    // counts as failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    Q_UNUSED(network);
    if (status != 200)
        return -1;
    // The rows are counted after the time was taken. An answer without listKey counts as 0 rows,
    // not as a failure; only the status leads to -1.
    return int(QJsonDocument::fromJson(body).object().value(listKey).toArray().size());
}

Timing measure(QNetworkAccessManager &network, const std::function<QNetworkReply *()> &send, const QString &listKey)
{
    QList<qint64> samples;
    Timing timing;
    for (int run = 0; run < kRuns; ++run) {
        qint64 micros = 0;
        timing.answers = timed(network, send, listKey, &micros);
        // One failed request gives up the whole series, since a median over the remaining runs
        // would hide it.
        if (timing.answers < 0)
            return {};
        if (run > 0)   // the first warms the connection and SQLite's cache
            samples.append(micros);
    }
    std::sort(samples.begin(), samples.end());
    // With 40 sorted samples this is index 20, the upper of the two middle values, not their
    // average. Samples are microseconds: 12,345 becomes 12.345 ms.
    timing.medianMs = samples.at(samples.size() / 2) / 1000.0;
    timing.slowestMs = samples.constLast() / 1000.0;
    return timing;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::SandboxInstance instance;
    if (!instance.start(60000)) {
        std::fprintf(stderr, "cannot start the sandbox: %s\n", qPrintable(instance.errorString()));
        return 1;
    }
    const QString email = testing::SandboxInstance::uniqueEmail(QStringLiteral("finder"));
    const QString password = QStringLiteral("bench-pass-1");
    // This one mailbox serves all three measurements, so their figures refer to the same data. Its
    // size is passed as text, "20000".
    if (instance.createUser(email, password, QString::number(kEmails)).isEmpty()) {
        std::fprintf(stderr, "cannot create the user: %s\n", qPrintable(instance.errorString()));
        return 1;
    }
    const QByteArray token = instance.signIn(email, password).value(QStringLiteral("access_token")).toString().toUtf8();
    QNetworkAccessManager network;

    // Returns a sender that measure can call repeatedly, each call posting a new request with the
    // same body. The inner lambda outlives this call, so it copies body and token; network and
    // instance are held by reference and must outlive the measuring.
    const auto search = [&](const QJsonObject &body) {
        return [&network, &instance, token, body] {
            QNetworkRequest request(QUrl(instance.backendUrl() + QStringLiteral("/emails/search")));
            request.setRawHeader("Authorization", "Bearer " + token);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            return network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        };
    };
    // The free text and the limit are fixed, so every run asks the same question and the samples
    // can be compared.
    const QJsonObject twoWords{{"user_id", email}, {"free_text", "budget meeting"}, {"threshold", 0.5}, {"limit", 50}};
    const Timing text = measure(network, search(twoWords), QStringLiteral("emails"));

    QUrl sendersUrl(instance.backendUrl() + QStringLiteral("/emails/senders"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("user_id"), email);
    query.addQueryItem(QStringLiteral("query"), QStringLiteral("an"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5"));
    sendersUrl.setQuery(query);
    // Uses the same timing path as the searches, but with a GET and the rows under "senders"
    // instead of "emails".
    const Timing senders = measure(network, [&] {
        QNetworkRequest request(sendersUrl);
        request.setRawHeader("Authorization", "Bearer " + token);
        return network.get(request);
    }, QStringLiteral("senders"));

    // A sender of the mailbox with a word: the filters combined with the text.
    QNetworkRequest probe(sendersUrl);
    // This extra request is not timed. It repeats the suggestion query only to learn an address
    // that occurs in the generated mailbox, so that the combined search filters on a real sender.
    probe.setRawHeader("Authorization", "Bearer " + token);
    QEventLoop loop;
    QNetworkReply *reply = network.get(probe);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes the address of the first suggestion.
    const QString sender = QJsonDocument::fromJson(reply->readAll()).object().value("senders").toArray().at(0)
                               .toObject().value("email").toString();
    reply->deleteLater();
    const QJsonObject combined{{"user_id", email}, {"senders", QJsonArray{sender}}, {"free_text", "hi"},
                               {"threshold", 0.5}, {"limit", 50}};
    const Timing filtered = measure(network, search(combined), QStringLiteral("emails"));

    // Has to come before the budget comparison: a failed series has a median of -1, which is below
    // every budget and would pass.
    if (text.medianMs < 0 || senders.medianMs < 0 || filtered.medianMs < 0) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }
    // Both kinds of search share one budget; the suggestions have their own, smaller one.
    const qint64 searchBudget = kSearchBudgetMs * testing::kBuildSlowdown;
    const qint64 sendersBudget = kSendersBudgetMs * testing::kBuildSlowdown;
    std::printf("search, two words, %d e-mails:   median %6.1f ms, slowest %6.1f ms, %d results (budget %lld ms)\n",
                kEmails, text.medianMs, text.slowestMs, text.answers, qlonglong(searchBudget));
    std::printf("search, sender and a word:        median %6.1f ms, slowest %6.1f ms, %d results (budget %lld ms)\n",
                filtered.medianMs, filtered.slowestMs, filtered.answers, qlonglong(searchBudget));
    std::printf("sender suggestions, \"an\":         median %6.1f ms, slowest %6.1f ms, %d senders (budget %lld ms)\n",
                senders.medianMs, senders.slowestMs, senders.answers, qlonglong(sendersBudget));
    // Only the medians decide, so a single slow run shows in the output without failing the
    // benchmark. The comparison keeps fractions: with a budget of 50, a median of 50.2 ms fails.
    const bool within = text.medianMs <= searchBudget && filtered.medianMs <= searchBudget
                        && senders.medianMs <= sendersBudget;
    return within ? 0 : 1;
}
