// Measures the client-side work behind one column read (parse, records, one message per
// conversation, sort, slice) against a bare JSON parse of the same bytes.

#include "synthetic_column.h"

#include "services/data/column_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvexa;

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 9;
constexpr double kTarget = 1.5;

template<typename Work>
double medianMs(Work work, std::vector<double> &samples)
{
    QElapsedTimer timer;
    timer.start();
    work();
    samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

struct Case
{
    const char *name;
    data::ColumnOptions options;
    bool gated;     // held to the target; the whole-column load is reported only
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    data::ColumnOptions ordered;
    ordered.initialLoad = true;
    data::ColumnOptions chronological;
    chronological.chronological = true;
    data::ColumnOptions everything;
    everything.chronological = true;
    everything.loadAll = true;
    // Every column load and refresh takes a page; only the New column loads whole, and there
    // the records themselves (not the page logic) dominate, so it is shown but not gated.
    const Case cases[] = {{"ordered, first page", ordered, true},
                          {"date-ordered, page 0", chronological, true},
                          {"date-ordered, load all", everything, false}};

    bool withinTarget = true;
    for (const Case &c : cases) {
        const QByteArray body = bench::syntheticColumn(kRows, c.options.chronological);
        std::vector<double> bare, processed;
        double bareMs = 0, processedMs = 0;
        qsizetype shown = 0;
        // Interleaved rounds so that both sides see the same cache and frequency conditions.
        for (int round = 0; round < kRounds; ++round) {
            bareMs = medianMs([&] { (void)QJsonDocument::fromJson(body).array().size(); }, bare);
            processedMs = medianMs([&] { shown = data::processColumn(body, 0, c.options).emails.size(); }, processed);
        }
        const double ratio = processedMs / bareMs;
        if (c.gated)
            withinTarget = withinTarget && ratio <= kTarget;
        std::printf("%-24s %d rows, %lld bytes, %lld shown: bare parse %.2f ms, processing %.2f ms, ratio %.2f (%s %.1f)\n",
                    c.name, kRows, static_cast<long long>(body.size()), static_cast<long long>(shown), bareMs,
                    processedMs, ratio, c.gated ? "target <=" : "not gated; target", kTarget);
    }
    return withinTarget ? 0 : 1;
}
