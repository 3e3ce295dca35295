/*
 * Shows the compose view in a real window over a real form and sends it keys and clicks, checking
 * that the form's data and what is on the screen agree. init() gives each test a new form, engine
 * and window, while the theme, the catalog and the services are shared, so cleanup() puts the
 * language back. Named parts of the view are found by item(), list delegates by walking the item
 * tree. The layout tests set a width, wait until the view has taken it and only then measure,
 * using shownRect() to tell what is really visible of a control.
 */
#include "compose/compose_bodies.h"
#include "compose/compose_body.h"
#include "compose/compose_form.h"
#include "compose/focus_cycle.h"
#include "frame/app_services.h"
#include "i18n/display_formats.h"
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

#include <algorithm>
#include <utility>
#include <QtQml/QQmlExtensionPlugin>

// The QML modules are linked statically. Naming their plugins here keeps the linker from dropping
// them, and without them the imports in the QML files would not resolve.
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
    // Starts in English; the built-in tables also hold the Swedish texts that some tests switch
    // to.
    MessageCatalog m_catalog{QStringList{QStringLiteral("en")}, MessageCatalog::builtInTables()};
    // Holds plain pointers to the theme and the catalog above, set in initTestCase(). They are
    // declared first and so are destroyed after it.
    AppServices m_app;
    std::unique_ptr<ComposeForm> m_form;
    // Declared after the form and the services its QML uses, so that it also goes before them when
    // the test object is destroyed.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine, being its root object; not to be deleted here, and null whenever
    // there is no engine.
    QQuickWindow *m_window = nullptr;

    // Searches the QObject tree, which reaches the items declared in the QML files but not the
    // delegates; for those there is inTree(). Null when nothing has the name, which tests use to
    // see that the view is gone.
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
            // A match counts as one and is not searched further, so an item of the same name
            // inside it adds nothing. Hidden items are left out with all they hold: two chips that
            // show and one that is hidden make 2.
            count += child->objectName() == name ? 1 : visibleItems(child, name);
        }
        return count;
    }

    // The first item named `name` under `root` along the item tree, where delegates are.
    static QQuickItem *inTree(QQuickItem *root, const QString &name)
    {
        // A null root is accepted, so a lookup can start from an item() that does not exist yet
        // and be retried until it does.
        if (!root)
            return nullptr;
        // Depth first, and without regard to visibility: what is found may be hidden, and the
        // caller has to check.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = inTree(child, name))
                return found;
        }
        return nullptr;
    }

    // A missing row gives -1 and not 0, so a test that expects no chips cannot pass because the
    // row itself was not found.
    int visibleChips(const QString &row) const
    {
        const QQuickItem *field = item(row);
        return field ? visibleItems(field, QStringLiteral("chip")) : -1;
    }

    // Types `text` key by key into the focused item (QTest types strings into widgets only).
    void typeText(const QString &text)
    {
        // The case of a letter travels in the event's text, so capitals arrive as capitals though
        // Shift is not held. Characters beyond Latin-1 cannot be typed this way.
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // A check that fails here leaves this helper only: the test is marked as failed, but its
    // function runs on.
    void focus(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        target->forceActiveFocus();
        QTRY_VERIFY(target->hasActiveFocus());
    }

    // The window has drawn a frame since now, so what was changed before is laid out.
    bool waitForFrame()
    {
        // The spy is in place before the frame is asked for, so the swap cannot be missed. False
        // means that none came within the spy's default timeout.
        QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        return frames.wait();
    }

    // True only if all the bytes were taken; the file is closed when the function returns, so it
    // can be attached straight away.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QRectF sceneRect(const QQuickItem *item)
    {
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }

    // What shows of an item: its box (its text's bounds, for a field that lets its text run
    // over) within every ancestor that clips.
    static QRectF shownRect(const QQuickItem *item, bool *scrollsY = nullptr)
    {
        // An item that clips shows no more than its box. One that does not may draw past it, and
        // then its bounding rectangle is what has to fit.
        QRectF seen = item->clip() ? sceneRect(item) : item->mapRectToScene(item->boundingRect());
        for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            // Only ever set to true here, so the caller starts it at false. Any scrolling ancestor
            // whose content is higher than itself will do, not just the nearest.
            if (scrollsY && at->inherits("QQuickFlickable"))
                *scrollsY |= at->property("contentHeight").toReal() > at->height() + 0.5;
            // Each clipping ancestor can only make the rectangle smaller. A button from 250 to 350
            // in a parent that clips at 300 is left with 50 of its 100.
            if (at->clip())
                seen = seen.intersected(sceneRect(at));
        }
        return seen;
    }

    // Every control under `root` that shows partly or lies outside `bounds`; a view that
    // scrolls up and down may cut what it holds along that direction.
    static void collectCut(QQuickItem *root, const QRectF &bounds, QStringList &cut)
    {
        // Stops at a hidden or fully transparent item, so its children are not judged either.
        if (!root->isVisible() || root->opacity() == 0)
            return;
        // Private Qt Quick classes, recognised by name. Text fields and text areas count through
        // the base types they inherit.
        const bool control = root->inherits("QQuickAbstractButton") || root->inherits("QQuickTextInput")
                             || root->inherits("QQuickTextEdit");
        if (control && root->width() > 0 && root->height() > 0) {
            const QRectF whole = root->clip() ? sceneRect(root) : root->mapRectToScene(root->boundingRect());
            bool scrollsY = false;
            const QRectF seen = shownRect(root, &scrollsY);
            // Half a pixel is allowed for rounding: of a control 120 wide, 119.6 showing passes
            // and 119 does not.
            const bool cutX = seen.width() < whole.width() - 0.5;
            // Being scrollable excuses a control that still shows in part. One scrolled out
            // completely has an empty rectangle, with a width of 0, and is reported through cutX.
            const bool cutY = !scrollsY && seen.height() < whole.height() - 0.5;
            if (cutX || cutY || !bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(seen))
                cut << QStringLiteral("%1 at %2,%3 %4x%5").arg(root->objectName()).arg(whole.x()).arg(whole.y())
                           .arg(whole.width()).arg(whole.height());
        }
        // Goes on below a control as well, since one may hold others.
        for (QQuickItem *child : root->childItems())
            collectCut(child, bounds, cut);
    }

    // The view's own box is the limit, so a control that is visible in the window but sticks out
    // of the form is reported too.
    static QStringList cutControls(QQuickItem *view)
    {
        QStringList cut;
        collectCut(view, sceneRect(view), cut);
        return cut;
    }

    // The focus rings that show under `root`, along the item tree, where delegates are.
    static void collectRings(QQuickItem *root, QList<QQuickItem *> &rings)
    {
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == QLatin1String("focusRing"))
                rings << child;
            collectRings(child, rings);
        }
    }

    // The rings that show, and whether one of them is around `target`.
    bool ringAround(const QQuickItem *target, int *shownRings) const
    {
        // Counted over the whole window and not just the form, so that a ring left behind on
        // another control is noticed.
        QList<QQuickItem *> rings;
        collectRings(m_window->contentItem(), rings);
        *shownRings = int(rings.size());
        // Compared with the part of the target that shows: for a long text scrolled within its
        // frame, the ring goes round the frame and not the whole text.
        const QRectF focused = shownRect(target);
        return std::any_of(rings.cbegin(), rings.cend(),
                           [&](const QQuickItem *ring) { return sceneRect(ring).contains(focused); });
    }

    static QStringList roundAfter(const QStringList &stops, const QString &start)
    {
        // Turns the list so that it begins after the start and ends with it: a, b, c, d from b
        // gives c, d, a, b. A start that is not in the list gives an index of -1, and the list
        // comes back unchanged.
        const qsizetype at = stops.indexOf(start);
        return stops.mid(at + 1) + stops.mid(0, at + 1);
    }

    // A reply to all with the Bcc line open and a file attached: every kind of stop the form has.
    bool fillAsReply(const QString &filePath)
    {
        data::Email original;
        original.fromEmail = QStringLiteral("newsletter@productdigest.example.com");
        original.fromName = QStringLiteral("The Product Digest");
        original.date = QStringLiteral("2027-01-04T12:37:07Z");
        // The second line is one long word without a space, which is what would push a narrow form
        // wider if the body did not wrap.
        original.bodyText = QStringLiteral("Counting everything is easy; choosing three numbers is not.\n"
                                           "https://productdigest.example.com/issues/42/metrics-that-matter-to-teams");
        m_form->setMode(QStringLiteral("reply-all"));
        m_form->setReplyMode(true);
        m_form->populate({{QStringLiteral("to"), QStringList{original.fromEmail}},
                          {QStringLiteral("subject"), QStringLiteral("Re: The Product Digest #42: Metrics that matter")},
                          {QStringLiteral("body"), compose::quotedReplyBody(original, m_catalog.formats()->conventions())},
                          {QStringLiteral("showBcc"), true}});
        m_form->addFiles({QUrl::fromLocalFile(filePath)});
        // The count is read right after addFiles(), so this relies on the file being attached by
        // the time that call returns. The caller must keep the file in place until then.
        return m_form->files()->count() == 1;
    }

private slots:
    void initTestCase()
    {
        // Has to come before init() loads the first QML with controls, as the style is fixed from
        // then on.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_app.theme = &m_theme;
        m_app.catalog = &m_catalog;
    }

    void init()
    {
        // The form must exist before the engine, which gets a pointer to it and does not own it.
        m_form = std::make_unique<ComposeForm>();
        m_form->setMode(QStringLiteral("new"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // Given before load(), since the root object is created with them during that call; set
        // afterwards they would come too late for the bindings' first run.
        m_engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&m_app)},
                                        {QStringLiteral("form"), QVariant::fromValue(m_form.get())}});
        m_engine->load(QUrl::fromLocalFile(QFINDTESTDATA("ComposeHost.qml")));
        // A file that fails to load leaves no root objects; value(0) is then null, the cast stays
        // null and the check below reports it.
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The first recipients field stands for the view as a whole: once it is there, the tests
        // can look up the rest.
        QTRY_VERIFY(item(QStringLiteral("toInput")));
    }

    void cleanup()
    {
        // The catalog is shared, and a test that switched to Swedish would otherwise hand that on
        // to the next one, also when it failed half way.
        m_catalog.setLocale(QStringLiteral("en"));
        // The engine goes before the form, because its items are bound to the form and would be
        // left with a dangling pointer. The window dies with the engine, so its pointer is cleared
        // too.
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
        // Closed before it is picked, so that all twelve bytes are on disk when its size is read.
        file.close();
        // A dialog is not an item, so item() would not find it.
        QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("attachDialog"));
        QVERIFY(dialog);
        // Picked ahead, as a user would pick it in the dialog's list.
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(file.fileName())));
        QQuickItem *attach = item(QStringLiteral("attachButton"));
        QVERIFY(attach);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          attach->mapToScene(QPointF(attach->width() / 2, attach->height() / 2)).toPoint());
        QTRY_VERIFY(dialog->property("visible").toBool());
        // The dialog's type has no public C++ interface, so its accept method is called by name,
        // as the button in the dialog would.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_COMPARE(m_form->files()->count(), 1);
        QCOMPARE(m_form->files()->files().at(0).name, QStringLiteral("notes.txt"));
        QCOMPARE(m_form->files()->files().at(0).size, 12);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The row under the body names it with its size.
        QQuickItem *size = nullptr;
        // The row is a delegate and appears only after the model has changed, hence the walk along
        // the item tree, repeated until it is found.
        QTRY_VERIFY((size = inTree(item(QStringLiteral("attachments")), QStringLiteral("attachmentSize"))));
        QVERIFY(size->isVisible());
        QCOMPARE(size->property("text").toString(), QStringLiteral("12 B"));
    }

    // A file's size is written the interface language's way, and again when the language
    // changes while the file is attached.
    void attachmentSizesFollowTheLanguage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("minutes.txt"));
        // 1536 bytes are one and a half times 1024, so the size has a decimal and shows which
        // separator the language uses.
        QVERIFY(writeFile(path, QByteArray(1536, 'x')));
        m_form->addFiles({QUrl::fromLocalFile(path)});
        QQuickItem *size = nullptr;
        QTRY_VERIFY((size = inTree(item(QStringLiteral("attachments")), QStringLiteral("attachmentSize"))));
        QCOMPARE(size->property("text").toString(), QStringLiteral("1.5 KB"));
        m_catalog.setLocale(QStringLiteral("sv"));
        // The same item is read again: the text of a row that already exists has to change,
        // without the file being attached anew.
        QTRY_COMPARE(size->property("text").toString(), QStringLiteral("1,5 KB"));
    }

    void typedAddressesBecomeChipsAndEnableSend()
    {
        QQuickItem *send = item(QStringLiteral("sendButton"));
        QVERIFY(send);
        // With no recipient there is nobody to send to.
        QVERIFY(!send->isEnabled());
        QCOMPARE(item(QStringLiteral("composeTitle"))->property("text").toString(), QStringLiteral("New Email"));

        focus(QStringLiteral("toInput"));
        // A comma and a semicolon each end an address, and the addresses are kept in lower case.
        // "carol" is no address, so the space after it makes no chip and the word stays in the
        // field, without the space.
        typeText(QStringLiteral("Ann@Example.com,BOB@example.org;carol"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(m_form->to()->addresses(), (QStringList{"ann@example.com", "bob@example.org"}));
        QTRY_COMPARE(visibleChips(QStringLiteral("to")), 2);
        QCOMPARE(item(QStringLiteral("toInput"))->property("text").toString(), QStringLiteral("carol"));
        // Two good addresses are enough; the unfinished "carol" does not hold Send back.
        QTRY_VERIFY(send->isEnabled());

        // An address that cannot be one shows, says why and holds Send back.
        focus(QStringLiteral("ccInput"));
        // Return makes a chip even of this, a domain without a dot, so that the mistake stays in
        // sight. It is the chip, and not text being typed, that blocks Send.
        typeText(QStringLiteral("dan@localhost"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(visibleChips(QStringLiteral("cc")), 1);
        QTRY_VERIFY(!send->isEnabled());
        QQuickItem *warning = item(QStringLiteral("invalidAddress"));
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->property("text").toString(), QStringLiteral("Check the address: dan@localhost"));
        // The field is empty after the chip was made, so Backspace takes the last chip away, and
        // with it the warning.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_COMPARE(visibleChips(QStringLiteral("cc")), 0);
        QTRY_VERIFY(send->isEnabled());
        QVERIFY(!warning->isVisible());

        QSignalSpy sends(m_form.get(), &ComposeForm::sendRequested);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, send->mapToScene(send->boundingRect().center()).toPoint());
        // Exactly one request for one click; the form only asks for sending, so nothing leaves the
        // test.
        QCOMPARE(sends.count(), 1);
    }

    void pasteShortcutAddsTheClipboardsAddresses()
    {
        // The same address twice, which must give a single chip.
        QGuiApplication::clipboard()->setText(QStringLiteral("eve@example.com eve@example.com"));
        // Some platforms keep no clipboard, and what was just set reads back empty. The test is
        // skipped there, as it could not pass.
        if (QGuiApplication::clipboard()->text().isEmpty())
            QSKIP("this platform has no clipboard");
        focus(QStringLiteral("toInput"));
        typeText(QStringLiteral("half"));
        QTest::keySequence(m_window, QKeySequence::Paste);
        // The pasted address becomes a chip of its own: it is not joined to "half", which stays as
        // the text being typed.
        QCOMPARE(m_form->to()->addresses(), QStringList{"eve@example.com"});
        QCOMPARE(m_form->to()->pendingText(), QStringLiteral("half"));
    }

    void agentShortcutInTheBodyOpensAndSubmitsASpan()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Hi Ann"));
        QSignalSpy submitted(m_form.get(), &ComposeForm::extendSubmitted);
        // The first press opens a span at the cursor, and what is typed next goes into it. The
        // second press, with the span filled, submits it.
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_form->extendMode());
        typeText(QStringLiteral("ask about lunch"));
        QCOMPARE(compose::agentSpanTexts(m_form->document()), QStringList{"ask about lunch"});
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(submitted.count(), 1);
        // The signal carries the text outside the span first and the instruction second, so the
        // agent's words are not mixed into the message.
        QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("Hi Ann"));
        QCOMPARE(submitted.at(0).at(1).toString(), QStringLiteral("ask about lunch"));
        // No second span can be begun while the submitted one is being worked on.
        QVERIFY(item(QStringLiteral("agentButton"))->property("enabled").toBool() == false);
    }

    void replyShowsItsTitleSenderAndQuote()
    {
        // A new message answers nothing, so there is no conversation to complete and the button
        // stays hidden until the form is a reply.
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
        // A text document counts its closing paragraph mark as a character and the text area does
        // not: an empty document has a count of 1 and a length of 0.
        QCOMPARE(body->property("length").toInt(), m_form->document()->characterCount() - 1);
        QVERIFY(m_form->formData().bodyText.contains(QStringLiteral("Lunch on Friday?\nSay when.")));
        // While sending, the label changes and the button is disabled, so a second click cannot
        // send the message twice.
        m_form->setSending(true);
        QTRY_COMPARE(complete->property("text").toString(), QStringLiteral("Sending..."));
        QVERIFY(!complete->isEnabled());
        // Pictures are taken only when a directory is named in the environment; otherwise the test
        // leaves no files behind.
        const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            m_window->grabWindow().save(dir + QStringLiteral("/compose-reply.png"));
    }

    void agentButtonPutsTheSpanOverTheSelection()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Hello world"));
        // Five steps to the left with Shift held select "world", the last five letters.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(m_window, Qt::Key_Left, Qt::ShiftModifier);
        QQuickItem *agent = item(QStringLiteral("agentButton"));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, agent->mapToScene(agent->boundingRect().center()).toPoint());
        QVERIFY(m_form->extendMode());
        // The click must give the keyboard back to the body, or "greet" would be typed at the
        // button.
        QTRY_VERIFY(item(QStringLiteral("bodyArea"))->hasActiveFocus());
        typeText(QStringLiteral("greet"));
        QCOMPARE(compose::agentSpanTexts(m_form->document()), QStringList{"greet"});
        // The selected word has made way for the span, and the space before it is left: "Hello "
        // and not "Hello".
        QCOMPARE(compose::bodyTextWithoutSpans(m_form->document()), QStringLiteral("Hello "));
    }

    void escapeAsksBeforeLosingTextAndTheBodyOutlivesTheView()
    {
        focus(QStringLiteral("bodyArea"));
        typeText(QStringLiteral("Kept across views"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(m_form->confirmShown());
        QTRY_VERIFY(item(QStringLiteral("dontSaveButton"))->isVisible());
        // The question's answers take the place of the close button while it is asked.
        QVERIFY(!item(QStringLiteral("closeButton"))->isVisible());

        // The host takes the view down and builds it again, while the form lives on. The text
        // survives because the document belongs to the form.
        m_window->setProperty("showView", false);
        QTRY_VERIFY(!item(QStringLiteral("bodyArea")));
        QCOMPARE(m_form->formData().bodyText, QStringLiteral("Kept across views"));
        m_window->setProperty("showView", true);
        QTRY_VERIFY(item(QStringLiteral("bodyArea")));
        QCOMPARE(m_form->formData().bodyText, QStringLiteral("Kept across views"));
        // The new text area has to work on the form's own document. With a copy the text would
        // look right at first, and later typing would never reach the form.
        QVERIFY(m_form->document() == item(QStringLiteral("bodyArea"))->property("textDocument")
                                          .value<QQuickTextDocument *>()->textDocument());
    }

    void tabGoesRoundTheFormInReadingOrder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QStringList>("stops");
        // The send buttons are missing here: without a recipient Send is disabled, and a new
        // message has no button to complete a conversation.
        const QStringList fresh{"closeButton", "toInput", "ccInput", "bccToggle", "subjectInput", "agentButton",
                                "bodyArea", "attachButton", "cancelButton", "saveDraftButton"};
        // Beyond the new message's stops, the reply has the open Bcc line, the attachment's remove
        // button and both send buttons.
        const QStringList answer{"closeButton", "toInput", "ccInput", "bccToggle", "bccInput", "subjectInput",
                                 "agentButton", "bodyArea", "removeAttachment", "attachButton", "cancelButton",
                                 "saveDraftButton", "sendButton", "sendCompleteButton"};
        QTest::newRow("new message") << 760 << false << fresh;
        QTest::newRow("reply") << 760 << true << answer;
        QTest::newRow("reply, footer on three lines") << 360 << true << answer;
    }

    // From the body, where the form puts the keyboard, Tab goes on through the attachments and
    // the footer and round to the close button and the recipients, stopping only where a
    // control shows, with the blue ring around it and no other ring showing; Shift+Tab goes
    // back the same way. The controls around the form are never reached from inside it.
    void tabGoesRoundTheFormInReadingOrder()
    {
        QFETCH(int, width);
        QFETCH(bool, reply);
        QFETCH(QStringList, stops);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("agenda.txt"));
        QVERIFY(writeFile(path, "agenda"));
        if (reply)
            QVERIFY(fillAsReply(path));
        m_window->setWidth(width);
        // The host leaves 24 around the view in all, so a window of 760 gives it 736.
        QTRY_COMPARE(item(QStringLiteral("composeView"))->width(), width - 24.0);
        // Having the new width does not mean that the footer has wrapped yet; positions are read
        // only after a frame has been drawn.
        QVERIFY(waitForFrame());

        focus(QStringLiteral("bodyArea"));
        QStringList reversed = stops;
        std::reverse(reversed.begin(), reversed.end());
        // From the body, Tab meets the attachments and the footer first, then the close button and
        // the fields above, and the body again last.
        const QStringList forward = roundAfter(stops, QStringLiteral("bodyArea"));
        const QStringList backward = roundAfter(reversed, QStringLiteral("bodyArea"));

        // Measured once, as nothing in the round changes the form's size.
        const QRectF view = sceneRect(item(QStringLiteral("composeView")));
        // Shift+Tab reaches an application as the key Backtab, so that is what is sent.
        for (const auto &[key, expected] : {std::pair{Qt::Key_Tab, forward}, std::pair{Qt::Key_Backtab, backward}}) {
            QStringList visited;
            // As many presses as there are stops bring the focus back to the body, which is also
            // where the second direction has to start.
            for (qsizetype step = 0; step < expected.size(); ++step) {
                QTest::keyClick(m_window, key);
                QQuickItem *focused = m_window->activeFocusItem();
                QVERIFY(focused);
                visited << focused->objectName();
                // The failure message lists the stops visited so far, which shows where the round
                // went astray.
                QVERIFY2(FocusCycle::showsAsStop(focused), qPrintable(visited.join(u' ')));
                QVERIFY2(view.contains(shownRect(focused)), qPrintable(visited.join(u' ')));
                int rings = 0;
                // The count is filled in by the call on the left, which && evaluates first. One
                // ring around the focused item and no more: a second would leave the user
                // guessing.
                QVERIFY2(ringAround(focused, &rings) && rings == 1,
                         qPrintable(QStringLiteral("%1: %2 rings").arg(visited.join(u' ')).arg(rings)));
            }
            QCOMPARE(visited, expected);
        }

        // Along the round the stops are met as they are read: each one on the line of the one
        // before it and to its right, or on a line below.
        const auto place = [&](const QString &name) {
            // Along the item tree, as the attachment's remove button is a delegate. A missing stop
            // gives an empty rectangle, which the loop below rejects.
            QQuickItem *stop = inTree(m_window->contentItem(), name);
            return stop ? shownRect(stop) : QRectF();
        };
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRectF before = place(stops.at(i - 1));
            const QRectF after = place(stops.at(i));
            QVERIFY(!before.isEmpty() && !after.isEmpty());
            // Controls on one line differ in height, so their centres need not agree exactly: 300
            // and 308 are one line, 300 and 340 are two.
            const bool sameLine = std::abs(after.center().y() - before.center().y()) <= 12;
            QVERIFY2(sameLine ? after.left() > before.left() : after.center().y() > before.center().y(),
                     qPrintable(stops.at(i - 1) + QStringLiteral(" before ") + stops.at(i)));
        }
    }

    void narrowFormStaysWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("asking");
        QTest::newRow("760 en") << 760 << QStringLiteral("en") << 1 << false;
        QTest::newRow("460 en") << 460 << QStringLiteral("en") << 2 << false;
        QTest::newRow("760 sv") << 760 << QStringLiteral("sv") << 1 << false;
        // The same width that takes two lines in English takes three here, since the number
        // depends on how wide the labels come out.
        QTest::newRow("460 sv") << 460 << QStringLiteral("sv") << 3 << false;
        QTest::newRow("330 en") << 330 << QStringLiteral("en") << 3 << false;
        QTest::newRow("330 sv asking to close") << 330 << QStringLiteral("sv") << 3 << true;
    }

    // However narrow the form, every control shows whole inside it: a long subject, a long
    // address and the quoted reply's long line do not widen it, the body wraps at its own width,
    // the footer takes as many lines as its buttons need, Attach first and the sends last, and
    // the close question's answers go below the title where they leave it no room.
    void narrowFormStaysWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, locale);
        QFETCH(int, lines);
        QFETCH(bool, asking);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quarterly-report-with-a-rather-long-name.pdf"));
        QVERIFY(writeFile(path, "report"));
        QVERIFY(fillAsReply(path));
        // The form has text by now, so asking to close brings up the question instead of closing
        // it.
        if (asking)
            m_form->requestClose();
        // Also checks the other rows, where the question must not have come up by itself.
        QCOMPARE(m_form->confirmShown(), asking);
        m_catalog.setLocale(locale);
        m_window->setWidth(width);
        QQuickItem *view = item(QStringLiteral("composeView"));
        QTRY_COMPARE(view->width(), width - 24.0);
        if (asking) {
            const QRectF title = sceneRect(item(QStringLiteral("composeTitle")));
            // In so narrow a form the answers do not fit beside the title; they have to move below
            // it, rather than shorten it.
            QTRY_VERIFY(sceneRect(item(QStringLiteral("dontSaveButton"))).top() >= title.bottom());
            QCOMPARE(item(QStringLiteral("composeTitle"))->property("truncated").toBool(), false);
        }

        const QStringList footer{"attachButton", "cancelButton", "saveDraftButton", "sendButton", "sendCompleteButton"};
        QList<qreal> rows;
        for (const QString &name : footer) {
            const qreal y = sceneRect(item(name)).center().y();
            // A centre more than a pixel from the last one begins a new line: 700, 740, 740, 780,
            // 780 gives 700, 740 and 780, so three lines.
            if (rows.isEmpty() || std::abs(rows.last() - y) > 1)
                rows << y;
            // Lines may only go downwards in this order; a button placed above the line before its
            // own would be out of reading order.
            QVERIFY2(rows.size() == 1 || y >= rows.at(rows.size() - 2), qPrintable(name));
        }
        QTRY_COMPARE(int(rows.size()), lines);
        // Once the footer wraps, Attach has the first line to itself, above Cancel.
        if (lines > 1)
            QVERIFY(sceneRect(item(QStringLiteral("attachButton"))).bottom() < sceneRect(item(QStringLiteral("cancelButton"))).top());

        // Once laid out anew for the width and the language.
        QStringList cut;
        // The list is gathered anew at each try and kept in cut, so a failure names the controls
        // that were still cut at the end, with their places and sizes.
        QTRY_VERIFY2((cut = cutControls(view)).isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        QQuickItem *body = item(QStringLiteral("bodyArea"));
        // The text area lies somewhere inside the item that scrolls it, not necessarily as its
        // direct child, so the parents are climbed until a flickable is found.
        const QQuickItem *scroller = body->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        QVERIFY(scroller);
        // Content no wider than the flickable means there is nothing to scroll sideways, so even
        // the quoted link has been wrapped.
        QVERIFY2(scroller->property("contentWidth").toReal() <= scroller->width() + 0.5,
                 qPrintable(QString::number(scroller->property("contentWidth").toReal())));
        QVERIFY(body->width() <= scroller->width() + 0.5);
        const QString shots = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
        // Named after the data row, with hyphens for spaces: "460 sv" becomes
        // compose-reply-460-sv.png.
        if (!shots.isEmpty())
            m_window->grabWindow().save(shots + QStringLiteral("/compose-reply-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }
};

// The generated main creates the application object before the test object, so the theme, the
// catalog and the other members are constructed with an application in place.
QTEST_MAIN(TestComposeView)
#include "test_compose_view.moc"
