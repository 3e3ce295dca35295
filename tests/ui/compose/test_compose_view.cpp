#include "compose/compose_bodies.h"
#include "compose/compose_body.h"
#include "compose/compose_form.h"
#include "frame/app_services.h"
#include "i18n/message_catalog.h"
#include "themes/theme_store.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ComposePlugin)

using namespace tarvexa;

// The compose view over a real form: keys typed into it reach the form's rules and the
// buttons follow the form's state.
class TestComposeView : public QObject
{
    Q_OBJECT

    ThemeStore m_theme;
    MessageCatalog m_catalog{QStringList{QStringLiteral("en")}, MessageCatalog::builtInTables()};
    AppServices m_app;
    std::unique_ptr<ComposeForm> m_form;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) const
    {
        return m_window ? m_window->findChild<QQuickItem *>(name) : nullptr;
    }

    // Delegates hang off their view in the item tree only, so they are counted along it.
    static int visibleItems(const QQuickItem *root, const QString &name)
    {
        int count = 0;
        for (const QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            count += child->objectName() == name ? 1 : visibleItems(child, name);
        }
        return count;
    }

    // The first item named `name` under `root` along the item tree, where delegates are.
    static QQuickItem *inTree(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = inTree(child, name))
                return found;
        }
        return nullptr;
    }

    int visibleChips(const QString &row) const
    {
        const QQuickItem *field = item(row);
        return field ? visibleItems(field, QStringLiteral("chip")) : -1;
    }

    // Types `text` key by key into the focused item (QTest types strings into widgets only).
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    void focus(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        target->forceActiveFocus();
        QTRY_VERIFY(target->hasActiveFocus());
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_app.theme = &m_theme;
        m_app.catalog = &m_catalog;
    }

    void init()
    {
        m_form = std::make_unique<ComposeForm>();
        m_form->setMode(QStringLiteral("new"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&m_app)},
                                        {QStringLiteral("form"), QVariant::fromValue(m_form.get())}});
        m_engine->load(QUrl::fromLocalFile(QFINDTESTDATA("ComposeHost.qml")));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(item(QStringLiteral("toInput")));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_form.reset();
    }

    // Attach opens the file picker (Qt Quick's own dialog where the platform offers none), and
    // what is picked there is attached.
    void attachPicksFiles()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("twelve bytes") == 12);
        file.close();
        QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("attachDialog"));
        QVERIFY(dialog);
        // Picked ahead, as a user would pick it in the dialog's list.
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(file.fileName())));
        QQuickItem *attach = item(QStringLiteral("attachButton"));
        QVERIFY(attach);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          attach->mapToScene(QPointF(attach->width() / 2, attach->height() / 2)).toPoint());
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_COMPARE(m_form->files()->count(), 1);
        QCOMPARE(m_form->files()->files().at(0).name, QStringLiteral("notes.txt"));
        QCOMPARE(m_form->files()->files().at(0).size, 12);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The row under the body names it with its size.
        QQuickItem *size = nullptr;
        QTRY_VERIFY((size = inTree(item(QStringLiteral("attachments")), QStringLiteral("attachmentSize"))));
        QVERIFY(size->isVisible());
        QCOMPARE(size->property("text").toString(), QStringLiteral("12 B"));
    }

    void typedAddressesBecomeChipsAndEnableSend()
    {
        QQuickItem *send = item(QStringLiteral("sendButton"));
        QVERIFY(send);
        QVERIFY(!send->isEnabled());
        QCOMPARE(item(QStringLiteral("composeTitle"))->property("text").toString(), QStringLiteral("New Email"));

        focus(QStringLiteral("toInput"));
        typeText(QStringLiteral("Ann@Example.com,BOB@example.org;carol"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(m_form->to()->addresses(), (QStringList{"ann@example.com", "bob@example.org"}));
        QTRY_COMPARE(visibleChips(QStringLiteral("to")), 2);
        QCOMPARE(item(QStringLiteral("toInput"))->property("text").toString(), QStringLiteral("carol"));
        QTRY_VERIFY(send->isEnabled());

        // An address that cannot be one shows, says why and holds Send back.
        focus(QStringLiteral("ccInput"));
        typeText(QStringLiteral("dan@localhost"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(visibleChips(QStringLiteral("cc")), 1);
        QTRY_VERIFY(!send->isEnabled());
        QQuickItem *warning = item(QStringLiteral("invalidAddress"));
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->property("text").toString(), QStringLiteral("Check the address: dan@localhost"));
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_COMPARE(visibleChips(QStringLiteral("cc")), 0);
        QTRY_VERIFY(send->isEnabled());
        QVERIFY(!warning->isVisible());

        QSignalSpy sends(m_form.get(), &ComposeForm::sendRequested);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, send->mapToScene(send->boundingRect().center()).toPoint());
        QCOMPARE(sends.count(), 1);
    }

    void pasteShortcutAddsTheClipboardsAddresses()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("eve@example.com eve@example.com"));
        if (QGuiApplication::clipboard()->text().isEmpty())
            QSKIP("this platform has no clipboard");
        focus(QStringLiteral("toInput"));
        typeText(QStringLiteral("half"));
        QTest::keySequence(m_window, QKeySequence::Paste);
        QCOMPARE(m_form->to()->addresses(), QStringList{"eve@example.com"});
        QCOMPARE(m_form->to()->pendingText(), QStringLiteral("half"));
    }

    void agentShortcutInTheBodyOpensAndSubmitsASpan()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Hi Ann"));
        QSignalSpy submitted(m_form.get(), &ComposeForm::extendSubmitted);
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_form->extendMode());
        typeText(QStringLiteral("ask about lunch"));
        QCOMPARE(compose::agentSpanTexts(m_form->document()), QStringList{"ask about lunch"});
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("Hi Ann"));
        QCOMPARE(submitted.at(0).at(1).toString(), QStringLiteral("ask about lunch"));
        QVERIFY(item(QStringLiteral("agentButton"))->property("enabled").toBool() == false);
    }

    void replyShowsItsTitleSenderAndQuote()
    {
        QQuickItem *complete = item(QStringLiteral("sendCompleteButton"));
        QVERIFY(complete && !complete->isVisible());
        data::Email original;
        original.fromEmail = QStringLiteral("ann@example.com");
        original.fromName = QStringLiteral("Ann");
        original.bodyText = QStringLiteral("Lunch on Friday?\nSay when.");
        m_form->setMode(QStringLiteral("reply-all"));
        m_form->setReplyMode(true);
        m_form->setSendAsUser(QStringLiteral("owner@example.com"));
        m_form->populate({{QStringLiteral("to"), QStringList{original.fromEmail}},
                          {QStringLiteral("subject"), compose::replySubject(QStringLiteral("Lunch"))},
                          {QStringLiteral("body"), compose::quotedReplyBody(original)}});
        QCOMPARE(item(QStringLiteral("composeTitle"))->property("text").toString(), QStringLiteral("Reply All"));
        QTRY_VERIFY(complete->isVisible() && complete->isEnabled());
        QCOMPARE(complete->property("text").toString(), QStringLiteral("Send & Complete"));
        QQuickItem *badge = item(QStringLiteral("sendAsBadge"));
        QVERIFY(badge && badge->isVisible());
        QCOMPARE(item(QStringLiteral("subjectInput"))->property("text").toString(), QStringLiteral("Re: Lunch"));
        QQuickItem *body = item(QStringLiteral("bodyArea"));
        QCOMPARE(body->property("length").toInt(), m_form->document()->characterCount() - 1);
        QVERIFY(m_form->formData().bodyText.contains(QStringLiteral("Lunch on Friday?\nSay when.")));
        m_form->setSending(true);
        QTRY_COMPARE(complete->property("text").toString(), QStringLiteral("Sending..."));
        QVERIFY(!complete->isEnabled());
        const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            m_window->grabWindow().save(dir + QStringLiteral("/compose-reply.png"));
    }

    void agentButtonPutsTheSpanOverTheSelection()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Hello world"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(m_window, Qt::Key_Left, Qt::ShiftModifier);
        QQuickItem *agent = item(QStringLiteral("agentButton"));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, agent->mapToScene(agent->boundingRect().center()).toPoint());
        QVERIFY(m_form->extendMode());
        QTRY_VERIFY(item(QStringLiteral("bodyArea"))->hasActiveFocus());
        typeText(QStringLiteral("greet"));
        QCOMPARE(compose::agentSpanTexts(m_form->document()), QStringList{"greet"});
        QCOMPARE(compose::bodyTextWithoutSpans(m_form->document()), QStringLiteral("Hello "));
    }

    void escapeAsksBeforeLosingTextAndTheBodyOutlivesTheView()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Kept across views"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(m_form->confirmShown());
        QTRY_VERIFY(item(QStringLiteral("dontSaveButton"))->isVisible());
        QVERIFY(!item(QStringLiteral("closeButton"))->isVisible());

        m_window->setProperty("showView", false);
        QTRY_VERIFY(!item(QStringLiteral("bodyArea")));
        QCOMPARE(m_form->formData().bodyText, QStringLiteral("Kept across views"));
        m_window->setProperty("showView", true);
        QTRY_VERIFY(item(QStringLiteral("bodyArea")));
        QCOMPARE(m_form->formData().bodyText, QStringLiteral("Kept across views"));
        QVERIFY(m_form->document() == item(QStringLiteral("bodyArea"))->property("textDocument")
                                          .value<QQuickTextDocument *>()->textDocument());
    }
};

QTEST_MAIN(TestComposeView)
#include "test_compose_view.moc"
