// The e-mail viewer as the user meets it: the board page with the viewer's panel in this
// process, against a sandbox holding a 5,000-mail mailbox, on a private Xvfb display with the
// renderer the program would pick there (release build, loopback). It measures these parts of
// the program in a process of its own, and says so in its output.
//
// 1. Open: from PanelState::openEmail (what a click on a card calls) to the first frame swapped
//    on the window after which a grab shows the 200 KB HTML body painted; median of 20 opens of
//    different mails. Also the frames the window painted during each open and its longest gap.
// 2. Memory: 50 mails (HTML and text by turns) opened and closed; RSS after the 50th close
//    against after the first, and the largest sum of this process and its Qt WebEngine processes.
//
// Exits 1 when a target is missed, 2 when the run cannot be made.
//   bench_viewer [--opens N]

#include "viewer_board.h"
#include "virtual_display.h"

#include "board_services.h"
#include "app/renderer_choice.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "htmlview/html_view_engine.h"
#include "htmlview/html_view_pool.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cstdio>

using namespace tarvexa;
using namespace tarvexa::bench;
using testing::findItem;
using testing::shown;

namespace {

constexpr double kOpenTargetMs = 60;
constexpr double kGrowthTargetMb = 30;
constexpr double kTotalTargetMb = 200;
constexpr int kHtmlBytes = 200 * 1024;
constexpr int kMemoryRounds = 50;
constexpr int kMailboxSize = 5000;

struct Mail
{
    QString id;
    QString boardId;
    bool html = false;
    QString marker;
};

// A newsletter-shaped document: styled sections, paragraphs and tables of varied words.
QString newsletterHtml(const QString &marker, quint32 seed)
{
    static const QStringList words{"quarterly", "revenue", "customers", "the", "and", "growth", "team",
                                   "release", "metrics", "of", "a", "weekly", "update", "roadmap", "with",
                                   "design", "review", "launch", "feedback", "support", "in", "numbers"};
    QRandomGenerator random(seed);
    auto sentence = [&](int count) {
        QString out;
        for (int i = 0; i < count; ++i)
            out += words.at(int(random.bounded(words.size()))) + QLatin1Char(' ');
        return out;
    };
    QString html = QStringLiteral(
        "<!doctype html><html><head><style>body{font-family:sans-serif;color:#222;margin:0}"
        ".wrap{max-width:640px;margin:0 auto;padding:16px}h2{color:#0b5;border-bottom:1px solid #ddd}"
        "td{padding:4px 8px;border:1px solid #eee}.hl{background:#fffbe6}</style></head><body>"
        "<div class=wrap><h1>%1</h1>").arg(marker);
    for (int section = 0; html.size() < kHtmlBytes; ++section) {
        html += QStringLiteral("<h2>%1. %2</h2>").arg(section + 1).arg(sentence(4));
        for (int p = 0; p < 3; ++p)
            html += QStringLiteral("<p class=%1>%2<b>%3</b> %4</p>")
                        .arg(p == 1 ? QStringLiteral("hl") : QStringLiteral("n"), sentence(30), sentence(3), sentence(25));
        html += QStringLiteral("<table>");
        for (int r = 0; r < 4; ++r)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 %</td></tr>")
                        .arg(sentence(2), sentence(5)).arg(random.bounded(100));
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</div></body></html>");
}

bool deliver(testing::SandboxInstance &sandbox, testing::BoardServices &services, Mail *mail, int n, QString *error)
{
    QJsonObject body{{"email", services.email},
                     {"from_email", "digest@example.org"},
                     {"from_name", "Product Digest"}};
    mail->marker = QStringLiteral("Viewer bench %1 %2").arg(mail->html ? "newsletter" : "note").arg(n);
    body.insert("subject", mail->marker);
    if (mail->html) {
        body.insert("body_html", newsletterHtml(mail->marker, quint32(n + 1)));
    } else {
        QString text;
        for (int i = 0; text.size() < 8000; ++i)
            text += QStringLiteral("Line %1 of the notes about the offsite agenda and the travel plans.\n").arg(i);
        body.insert("body_text", text);
    }
    int status = 0;
    const QJsonObject answer = sandbox.request("POST", QStringLiteral("/__sandbox/deliver"), body, &status);
    mail->id = answer.value("id").toString();
    const QJsonArray rows = services.emailRows(QStringLiteral("id"), mail->id, QStringLiteral("id,board_id"));
    mail->boardId = rows.isEmpty() ? QString() : rows.first().toObject().value("board_id").toString();
    if (status != 201 || mail->boardId.isEmpty()) {
        *error = QStringLiteral("delivery failed (%1)").arg(status);
        return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Whether the window's pixels over the HTML body show a document rather than an empty view.
bool bodyPainted(QQuickWindow *window, QQuickItem *body)
{
    const QRect area = body->mapRectToScene(QRectF(0, 0, body->width(), body->height())).toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), window->size()));
    if (area.width() < 50 || area.height() < 50)
        return false;
    const QImage image = window->grabWindow();
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 8;
}

struct Open
{
    double paintedMs = -1;
    int frames = 0;
    double longestGapMs = 0;
};

class Viewer
{
public:
    explicit Viewer(ViewerBoard &board)
        : m_board(board)
    {
        // The software scene graph renders on the GUI thread, so the list needs no lock.
        m_swapped = QObject::connect(board.window, &QQuickWindow::frameSwapped, board.window,
                                     [this] { m_frames.push_back(m_clock.nsecsElapsed() / 1e6); }, Qt::DirectConnection);
        m_clock.start();
    }
    ~Viewer() { QObject::disconnect(m_swapped); }

    bool close()
    {
        m_board.board->panels()->closeEmail();
        const bool closed = spinUntil([&] { return !shown(m_board.item(QStringLiteral("emailViewer"))); }, 10000);
        // Lets the closing animation and the view's release run out before the next open.
        const double until = now() + 400;
        spinUntil([&] { return now() >= until; }, 1000);
        return closed;
    }

    // Opens the mail and waits until its body is on screen.
    Open open(const Mail &mail)
    {
        Open result;
        QPointer<QQuickItem> body;
        auto bodyOf = [&]() -> QQuickItem * {
            QQuickItem *viewer = m_board.item(QStringLiteral("emailViewer"));
            return findItem(viewer, mail.html ? QStringLiteral("htmlBody") : QStringLiteral("textBody"));
        };
        const size_t before = m_frames.size();
        const double start = now();
        m_board.board->panels()->openEmail(mail.id, mail.boardId);
        size_t checked = before;
        const bool ok = spinUntil(
            [&] {
                if (m_board.conversation().emailId() != mail.id || m_board.conversation().loadingThread())
                    return false;
                if (!shown(body) && !shown(body = bodyOf()))
                    return false;
                if (!mail.html)
                    return true;
                if (!body->property("ready").toBool() || !body->property("html").toString().contains(mail.marker))
                    return false;
                if (m_frames.size() == checked)
                    return false;
                checked = m_frames.size();
                // Read before the grab, which may render a frame of its own.
                const double latestFrame = m_frames.back();
                if (!bodyPainted(m_board.window, body))
                    return false;
                result.paintedMs = latestFrame - start;
                return true;
            },
            20000);
        if (!ok)
            return result;
        if (!mail.html)
            result.paintedMs = now() - start;
        double last = start;
        for (size_t i = before; i < m_frames.size() && m_frames[i] <= start + result.paintedMs; ++i) {
            ++result.frames;
            result.longestGapMs = std::max(result.longestGapMs, m_frames[i] - last);
            last = m_frames[i];
        }
        return result;
    }

private:
    double now() const { return m_clock.nsecsElapsed() / 1e6; }

    ViewerBoard &m_board;
    QElapsedTimer m_clock;
    std::vector<double> m_frames;
    QMetaObject::Connection m_swapped;
};

void printMemory(const char *label, const ProcessMemory &m)
{
    std::printf("  %-28s app RSS %6.1f MiB (PSS %6.1f) + %d WebEngine processes RSS %6.1f MiB (PSS %6.1f) = RSS %6.1f, PSS %6.1f MiB\n",
                label, m.ownRss, m.ownPss, m.webEngineProcesses, m.webEngineRss, m.webEnginePss, m.totalRss(), m.totalPss());
    std::printf("  %-28s engine processes by PSS (MiB): %s\n", "", qPrintable(m.perProcess.join(QStringLiteral(", "))));
}

int runHosted(int argc, char *argv[], int opens)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The program's own choice, made the way main() makes it.
    const RendererChoice renderer = decideRenderer(arguments);
    applyRenderer(renderer);
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    initializeHtmlViews();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    testing::SandboxInstance sandbox(QString::number(kMailboxSize));
    if (!sandbox.start(180000)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 2;
    }
    ViewerBoard board(sandbox);
    QString error;
    if (!board.open(QSize(1280, 860), &error)) {
        std::fprintf(stderr, "board: %s\n", qPrintable(error));
        return 2;
    }
    // Mail delivered while the board is open arrives as it would from the mail sync.
    std::vector<Mail> htmlMails(size_t(std::max(opens, kMemoryRounds / 2)));
    std::vector<Mail> textMails(size_t(kMemoryRounds / 2));
    int n = 0;
    for (Mail &mail : htmlMails) {
        mail.html = true;
        if (!deliver(sandbox, *board.services, &mail, n++, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }
    for (Mail &mail : textMails) {
        if (!deliver(sandbox, *board.services, &mail, n++, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }

    // The deliveries refresh the column; that settles before anything is timed.
    QElapsedTimer settle;
    settle.start();
    spinUntil([&] { return settle.elapsed() > 2000; }, 3000);

    Viewer viewer(board);
    // One open first, so that Qt WebEngine's processes and the pool's first view exist as
    // they do once the user has read any HTML mail; it is not counted.
    if (viewer.open(htmlMails.back()).paintedMs < 0 || !viewer.close()) {
        std::fprintf(stderr, "the first HTML mail never showed its body\n");
        return 2;
    }

    std::printf("bench_viewer: a component measured in its own process, not the program: board page + viewer "
                "hosted here (same panel registry and controller as the program), 5,000-mail mailbox, loopback "
                "sandbox, Xvfb; %s\n",
                qPrintable(renderer.summary()));
    std::printf("open of a %d KB HTML mail, openEmail -> first frame with the body painted (checked by grab):\n",
                kHtmlBytes / 1024);
    std::vector<double> times;
    int framesTotal = 0;
    double worstGap = 0;
    for (int i = 0; i < opens; ++i) {
        const Open o = viewer.open(htmlMails[size_t(i)]);
        if (o.paintedMs < 0 || !viewer.close()) {
            std::printf("  open %d: body never painted within 20 s\n", i + 1);
            return 1;
        }
        std::printf("  open %2d: %7.1f ms, %2d frames during the open, longest gap %6.1f ms\n", i + 1,
                    o.paintedMs, o.frames, o.longestGapMs);
        times.push_back(o.paintedMs);
        framesTotal += o.frames;
        worstGap = std::max(worstGap, o.longestGapMs);
    }
    const double openMedian = median(times);
    std::printf("  median %.1f ms (target <= %.0f), min %.1f, max %.1f; frames during opens: %d in all, "
                "longest gap between frames %.1f ms\n",
                openMedian, kOpenTargetMs, *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), framesTotal, worstGap);

    std::printf("memory over %d opens and closes (HTML and text by turns):\n", kMemoryRounds);
    ProcessMemory first;
    ProcessMemory peak;
    for (int i = 0; i < kMemoryRounds; ++i) {
        const Mail &mail = i % 2 == 0 ? htmlMails[size_t(i / 2)] : textMails[size_t(i / 2)];
        if (viewer.open(mail).paintedMs < 0) {
            std::printf("  round %d: the mail never showed\n", i + 1);
            return 1;
        }
        const ProcessMemory open = readProcessMemory();
        if (open.totalPss() > peak.totalPss())
            peak = open;
        if (!viewer.close()) {
            std::printf("  round %d: the viewer did not close\n", i + 1);
            return 1;
        }
        const ProcessMemory closed = readProcessMemory();
        if (closed.totalPss() > peak.totalPss())
            peak = closed;
        if (i == 0) {
            first = closed;
            printMemory("after the 1st close:", closed);
        } else if (i == kMemoryRounds - 1) {
            printMemory("after the 50th close:", closed);
            const double growth = closed.ownRss - first.ownRss;
            printMemory("largest (by PSS sum):", peak);
            // With no mail shown the pool lets the engine's renderer go: what the program holds
            // while the user reads the board again.
            QElapsedTimer idle;
            idle.start();
            ProcessMemory settled = closed;
            spinUntil([&] {
                settled = readProcessMemory();
                return settled.webEngineProcesses < closed.webEngineProcesses;
            }, HtmlViewPool::idleReleaseMs + 4000);
            const QString settledLabel = QStringLiteral("%1 ms after the last close:").arg(idle.elapsed());
            printMemory(qPrintable(settledLabel), settled);
            // The price of letting the renderer go: the next mail starts a new one.
            const double reopenMs = viewer.open(htmlMails[0]).paintedMs;
            viewer.close();
            std::printf("  an HTML mail opened after that: %.1f ms to its painted body\n", reopenMs);
            std::printf("  app RSS growth %.1f MiB (target <= %.0f); all processes at most RSS %.1f MiB, PSS %.1f MiB "
                        "while mails were open, PSS %.1f MiB once they were closed (target <= %.0f)\n",
                        growth, kGrowthTargetMb, peak.totalRss(), peak.totalPss(), settled.totalPss(), kTotalTargetMb);
            const bool openOk = openMedian <= kOpenTargetMs;
            const bool growthOk = growth <= kGrowthTargetMb;
            // What the processes use together is the PSS sum: the RSS sum counts every page
            // they share (Qt, Chromium's libraries, the shared memory between them) once per
            // process, so it grows with the number of processes and not with what they hold.
            // Both are printed; the target holds for the PSS sum.
            const bool totalOk = settled.totalPss() >= 0 && settled.totalPss() <= kTotalTargetMb;
            std::printf("result: open %s, memory growth %s, all processes %s\n", openOk ? "met" : "MISSED",
                        growthOk ? "met" : "MISSED", totalOk ? "met" : "MISSED");
            return openOk && growthOk && totalOk ? 0 : 1;
        }
    }
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int opens = 20;
    bool hosted = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--hosted")
            hosted = true;
        else if (arg == "--opens" && i + 1 < argc)
            opens = std::max(1, QByteArray(argv[++i]).toInt());
    }
    if (hosted)
        return runHosted(argc, argv, opens);

    // The measured process runs on its own Xvfb display, started here so that it owns nothing
    // but the app's own work.
    QCoreApplication app(argc, argv);
    VirtualDisplay display;
    QString error;
    if (!display.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QProcess child;
    endWithParent(child);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvexa.*=false;qt.webengine*=false"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--hosted"), QStringLiteral("--opens"), QString::number(opens)});
    if (!child.waitForStarted(10000) || !child.waitForFinished(-1)) {
        std::fprintf(stderr, "the measured process did not run\n");
        return 2;
    }
    std::fflush(stdout);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 2;
}
