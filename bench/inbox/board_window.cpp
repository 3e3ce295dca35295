/*
 * Sets up the board page in-process for the drag and scroll benchmarks and supplies their timing
 * arithmetic. A benchmark first selects the rendering environment, then builds its application
 * object, opens the window on a started sandbox, and tops up one column with generated cards. The
 * window object wraps a test fixture and copies out raw pointers to its services, window, page and
 * board, so these are usable only after a successful open and while that fixture lives. Failures
 * come back as a false or negative result with a message in the caller's string.
 */
#include "board_window.h"

#include "fixtures/board_window.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "inbox/board_loader.h"

#include <QDateTime>
#include <QQuickStyle>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tarvexa::bench {

namespace {

// Conversations of differing shapes, so that elision, wrapping and the optional signs run as
// they do on a real column rather than on one repeated row.
QList<data::Email> generatedCards(int count, const QString &boardId, const QString &userId, quint32 seed)
{
    static const QStringList senders{"Ada Lindqvist", "Björn Åkesson", "Chen Wei", "Dolores Ibarra-Fernández",
                                     "", "Elif Yılmaz", "Farid Haddad", "Grace O'Connor"};
    static const QStringList subjects{
        "Invoice 4471", "Re: Quarterly numbers before the board meeting on Thursday",
        "Lunch?", "Fwd: Contract draft v7 with the changes from legal and the updated appendix",
        "", "Your order has shipped", "Re: Re: Re: Offsite agenda"};
    static const QStringList snippets{
        "Thanks!",
        "Could you send the updated figures before Friday so that I can prepare the deck?",
        "Hi, following up on our call. I have attached the revised proposal with the pricing we "
        "discussed; let me know whether the timeline works for your team and I will book the kickoff.",
        "",
        "Your package is on its way and should arrive within two to three working days. Track it "
        "any time from your account page."};
    // A fixed seed replays the same draws, so runs are comparable. Adding or reordering a draw in
    // the loop changes the cards after it.
    QRandomGenerator random(seed);
    const qint64 newest = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    QList<data::Email> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        data::Email e;
        // Shaped like a UUID: seed 1000 and card 7 give 00000000-03e8-4000-8000-000000000007. Only
        // the low 16 bits of the seed enter, so seeds 65536 apart produce the same ids.
        e.id = QStringLiteral("00000000-%1-4000-8000-%2").arg(seed & 0xffff, 4, 16, QLatin1Char('0')).arg(i, 12, 10, QLatin1Char('0'));
        e.threadId = QStringLiteral("generated-%1-%2").arg(seed).arg(i);
        e.fromName = senders.at(int(random.bounded(senders.size())));
        e.fromEmail = QStringLiteral("sender%1@example.org").arg(random.bounded(300));
        e.subject = subjects.at(int(random.bounded(subjects.size())));
        e.snippet = snippets.at(int(random.bounded(snippets.size())));
        // Cards run newest first, 37 minutes apart: card 0 is at 09:00, card 1 at 08:23. The cast
        // keeps the product in 64 bits; a 32-bit int would overflow from card 968 on.
        e.internalDate = newest - qint64(i) * 37 * 60 * 1000;
        e.time = *e.internalDate;
        e.date = QDateTime::fromMSecsSinceEpoch(e.time, Qt::UTC).toString(Qt::ISODate);
        e.isReadInternal = random.bounded(3) != 0;
        e.isReadServer = e.isReadInternal;
        e.isInbox = true;
        e.hasAttachments = random.bounded(5) == 0;
        e.attachmentCount = e.hasAttachments ? 1 : 0;
        e.boardId = boardId;
        e.userId = userId;
        out.append(e);
    }
    return out;
}

} // namespace

// Call before constructing QGuiApplication, which reads the platform variable as it starts; the
// style likewise has to be set before any Controls QML loads.
void useSoftwareRendering()
{
    qputenv("QT_QUICK_BACKEND", "software");
    // Offscreen is a fallback for machines with no display; a platform or display already named in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Its figures are of a part, not of the program as started; the renderer is the one the
    // program picks where no graphics processor draws.
    std::printf("bench: the board page measured in this process (a component, not the program), "
                "with Qt Quick's software backend\n");
    // Piped stdout is buffered, so without the flush this line could appear after later stderr
    // messages.
    std::fflush(stdout);
}

BoardWindow::BoardWindow() = default;

BoardWindow::~BoardWindow() = default;

QQuickItem *BoardWindow::item(const QString &name) const
{
    return host ? host->item(name) : nullptr;
}

bool BoardWindow::open(testing::SandboxInstance &sandbox, const QString &seed, QSize size, QString *error)
{
    host = std::make_unique<testing::BoardWindow>(sandbox);
    if (!host->signInNewUser(seed, error))
        return false;
    host->hideSystemColumns();
    if (!host->show(size, error) || !host->waitUntilReady(60000, error))
        return false;
    services = host->services.get();
    window = host->window;
    page = host->pageItem();
    board = host->board;
    return true;
}

// Nearest-rank percentile, taking a copy so the caller's samples keep their order. For ten values,
// p 0.95 gives rank ceil(9.5) = 10, the largest, and p 0.5 gives rank 5, the lower middle one.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(p * double(values.size())));
    // Ranks count from 1; the clamp stops p = 0 from indexing below the first element.
    return values.at(std::clamp<std::size_t>(rank, 1, values.size()) - 1);
}

// Sums the CPU time of all threads in the process, so a difference between two calls can exceed
// the wall time between them.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Returns how many cards the column held before filling, or -1 on failure. A column already at or
// above the target is left alone, so callers take the larger of the two numbers as the final
// count.
int BoardWindow::fillColumn(BoardColumn *column, int cards, quint32 seed, QString *error)
{
    // The window's first focus asks for a refresh; wait for it to have run.
    QTest::qWait(300);
    if (!QTest::qWaitFor([&] { return !board->loader()->refreshing(); }, 30000)) {
        *error = QStringLiteral("the board kept refreshing");
        return -1;
    }
    const int read = column->cards()->count();
    if (read < cards)
        column->cards()->appendEmails(generatedCards(cards - read, column->boardId(), services->email, seed));
    return read;
}

} // namespace tarvexa::bench
