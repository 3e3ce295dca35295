#include "board_services.h"

#include "board/column_kind.h"
#include "compose/compose_form.h"
#include "compose/compose_session.h"
#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "htmlview/html_view_engine.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "themes/theme_store.h"
#include "viewer/open_conversation.h"
#include "viewer/thread_entry_model.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

class TestViewerView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;

        OpenConversation &conversation() const
        {
            return *qobject_cast<OpenConversation *>(board->panels()->controller(QStringLiteral("conversation")));
        }
        ComposeSession &compose() const { return *conversation().compose(); }
        QJsonObject row(const QString &column, const QString &value)
        {
            const QJsonArray rows = services->emailRows(column, value, QStringLiteral("*"));
            QJsonObject newest;
            for (const QJsonValue &found : rows) {
                const QJsonObject candidate = found.toObject();
                if (candidate.value(QStringLiteral("is_draft")).toBool())
                    continue;
                if (newest.isEmpty() || candidate.value(QStringLiteral("internal_date")).toDouble()
                                            > newest.value(QStringLiteral("internal_date")).toDouble())
                    newest = candidate;
            }
            return newest;
        }
        bool open(const QJsonObject &row)
        {
            const QString id = row.value(QStringLiteral("id")).toString();
            board->panels()->openEmail(id, row.value(QStringLiteral("board_id")).toString());
            return QTest::qWaitFor([&] { return conversation().emailId() == id && !conversation().loadingThread(); }, 15000);
        }
    };

    std::unique_ptr<View> open(const QString &theme, QSize size = QSize(1400, 860))
    {
        auto view = std::make_unique<View>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error) || !view->show(size, &error)
            || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        // After the start-up, which applies the user's stored theme.
        view->services->theme.setTheme(theme);
        return view;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }

    void cleanupTestCase() { m_sandbox.reset(); }

    void themes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    // The viewer's three kinds of mail: a plain-text thread with long quotes, an HTML
    // newsletter, a thread with a saved answer that opens in the form.
    void themes()
    {
        QFETCH(QString, theme);
        auto view = open(theme);

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Contract renewal - final terms"))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("emailViewer"))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("textBody"))));
        QVERIFY(!shown(view->item(QStringLiteral("htmlBody"))));
        QCOMPARE(view->conversation().entries()->rowCount(), 5);
        QVERIFY(view->screenshot(QStringLiteral("viewer-text-") + theme));

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("The Product Digest #42: Metrics that matter"))));
        QQuickItem *html = nullptr;
        QTRY_VERIFY(shown(html = view->item(QStringLiteral("htmlBody"))));
        QTRY_VERIFY_WITH_TIMEOUT(html->property("ready").toBool(), 15000);
        QTRY_VERIFY(html->height() > 200);
        QVERIFY(view->screenshot(QStringLiteral("viewer-html-") + theme));

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Spring offsite: venue, budget and brief"))));
        QTRY_VERIFY(view->compose().shown());
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("viewer-thread-draft-") + theme));
    }

    // The form as a new message, as a reply with its quote, as a forward with files, and the
    // alert of a send that failed.
    void compose_data() { themes_data(); }

    void compose()
    {
        QFETCH(QString, theme);
        auto view = open(theme);
        ComposeSession &compose = view->compose();

        compose.openNewCompose(false);
        QTRY_VERIFY(shown(view->item(QStringLiteral("standaloneCompose"))));
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("ana@example.org"), QStringLiteral("not-an-address@")}},
                                  {QStringLiteral("subject"), QStringLiteral("Friday planning")},
                                  {QStringLiteral("body"), QStringLiteral("Hi Ana,\nshall we meet at ten?")}});
        QVERIFY(!compose.form()->canSend());
        QVERIFY(view->screenshot(QStringLiteral("compose-new-") + theme));
        compose.closeCompose();

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Contract renewal - final terms"))));
        compose.openReply(QStringLiteral("reply"));
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("compose-reply-") + theme));

        compose.closeCompose();
        compose.openForward();
        QCOMPARE(compose.mode(), QStringLiteral("forward"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("agenda.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1. Venue\n2. Budget\n");
        file.close();
        compose.form()->addFiles({QUrl::fromLocalFile(path)});
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("omar@example.org")}}});
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("compose-forward-") + theme));

        QVERIFY(m_sandbox->addFault({{"path", "/emails/send-with-attachments"}, {"status", 502}, {"message", "The mail server did not answer"}, {"times", 1}}) > 0);
        awaitTask(compose.sendEmailTask(false));
        QQuickItem *alert = nullptr;
        QTRY_VERIFY(shown(alert = view->item(QStringLiteral("sendFailureText"))));
        QCOMPARE(alert->property("text").toString(), QStringLiteral("Failed to send email: The mail server did not answer"));
        QVERIFY(compose.shown());
        QVERIFY(view->screenshot(QStringLiteral("compose-failed-send-") + theme));
    }
};

// Qt WebEngine must be prepared before the application object, as the program's main() does.
static int runTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    TestViewerView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runTests)

#include "test_viewer_view.moc"
