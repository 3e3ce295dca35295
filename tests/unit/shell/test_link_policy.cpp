/*
 * Pins down what happens to a clicked link: open it outside, leave it to the view, or ignore it.
 * The table feeds hand-built LinkClick values to decideLinkClick(), which tests the rule without
 * any keyboard or mouse types. The last test builds its clicks with linkClickFrom() from Qt
 * buttons and modifiers, then sends them through the same rule, so the translation and the
 * decision are checked together.
 */
#include "shell/link_policy.h"

#include <QTest>

using tarvexa::LinkClick;
using tarvexa::LinkDecision;

// The test table stores its cells by meta-type, so both types are declared to Qt before they serve
// as columns; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LinkClick)
Q_DECLARE_METATYPE(LinkDecision)

class TestLinkPolicy : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<LinkClick>("click");
        QTest::addColumn<LinkDecision>("expected");

        // A click that opens externally when its scheme allows it. Flags not set here keep the
        // defaults of LinkClick.
        auto blank = [](const QString &href) {
            LinkClick c;
            c.href = href;
            c.target = QStringLiteral("_blank");
            return c;
        };
        // A click without a target, which stays in the view unless a modifier changes that.
        auto plain = [](const QString &href) {
            LinkClick c;
            c.href = href;
            return c;
        };

        QTest::newRow("blank https opens") << blank("https://tarvexa.com/privacy") << LinkDecision::OpenExternally;
        QTest::newRow("blank http opens") << blank("http://example.com") << LinkDecision::OpenExternally;
        QTest::newRow("blank mailto opens") << blank("mailto:a@b.se") << LinkDecision::OpenExternally;
        QTest::newRow("blank tel opens") << blank("tel:+4612345") << LinkDecision::OpenExternally;
        QTest::newRow("scheme case ignored") << blank("HTTPS://EXAMPLE.COM") << LinkDecision::OpenExternally;
        // Asking for a new window is not enough: file, data and javascript addresses stay in the
        // view, and so does a relative path, which has no scheme.
        QTest::newRow("blank file stays") << blank("file:///etc/passwd") << LinkDecision::LeaveToView;
        QTest::newRow("blank data stays") << blank("data:text/html,hi") << LinkDecision::LeaveToView;
        QTest::newRow("blank javascript stays") << blank("javascript:alert(1)") << LinkDecision::LeaveToView;
        QTest::newRow("blank relative stays") << blank("/settings/teams") << LinkDecision::LeaveToView;
        QTest::newRow("plain https stays") << plain("https://example.com") << LinkDecision::LeaveToView;

        // Starts from a plain link, which the row above leaves to the view, so the modifier alone
        // accounts for the external opening.
        LinkClick shift = plain("https://example.com");
        shift.shift = true;
        QTest::newRow("shift opens") << shift << LinkDecision::OpenExternally;
        LinkClick control = plain("https://example.com");
        control.control = true;
        QTest::newRow("control opens") << control << LinkDecision::OpenExternally;

        // The ignored cases start from a blank https link, which would open without the extra
        // flag. Each row thus shows that its flag outranks the target.
        LinkClick command = blank("https://example.com");
        command.command = true;
        QTest::newRow("command ignored") << command << LinkDecision::Ignore;
        LinkClick option = blank("https://example.com");
        option.option = true;
        QTest::newRow("option ignored") << option << LinkDecision::Ignore;
        LinkClick middle = blank("https://example.com");
        middle.primaryButton = false;
        QTest::newRow("middle button ignored") << middle << LinkDecision::Ignore;
        LinkClick handled = blank("https://example.com");
        handled.alreadyHandled = true;
        QTest::newRow("already handled ignored") << handled << LinkDecision::Ignore;
        // An empty href stands for a click that hit no link; it is ignored even though the target
        // is _blank.
        QTest::newRow("no anchor ignored") << blank(QString()) << LinkDecision::Ignore;
    }

    void decide()
    {
        QFETCH(LinkClick, click);
        QFETCH(LinkDecision, expected);
        QCOMPARE(tarvexa::decideLinkClick(click), expected);
    }

    // The platform mapping decides which physical key means "command"; a mistake there would
    // swallow ordinary Control-clicks, so check it against the rule end to end.
    void qtModifiersMapOntoTheRule()
    {
        const QString href = QStringLiteral("https://example.com");
#ifdef Q_OS_MACOS
        // On macOS Qt reports the Command key as ControlModifier and the Control key as
        // MetaModifier, the reverse of what the names suggest.
        const Qt::KeyboardModifier commandKey = Qt::ControlModifier;
        const Qt::KeyboardModifier controlKey = Qt::MetaModifier;
#else
        const Qt::KeyboardModifier commandKey = Qt::MetaModifier;
        const Qt::KeyboardModifier controlKey = Qt::ControlModifier;
#endif
        // The link has no target, so it can open only if the key was read as control. Read as
        // command, it would be ignored.
        QCOMPARE(tarvexa::decideLinkClick(tarvexa::linkClickFrom(href, {}, Qt::LeftButton, controlKey)),
                 LinkDecision::OpenExternally);
        // Here the target is _blank, so a command key that went unrecognised would show up as
        // OpenExternally.
        QCOMPARE(tarvexa::decideLinkClick(tarvexa::linkClickFrom(href, QStringLiteral("_blank"), Qt::LeftButton, commandKey)),
                 LinkDecision::Ignore);
        QCOMPARE(tarvexa::decideLinkClick(tarvexa::linkClickFrom(href, QStringLiteral("_blank"), Qt::LeftButton, Qt::AltModifier)),
                 LinkDecision::Ignore);
        QCOMPARE(tarvexa::decideLinkClick(tarvexa::linkClickFrom(href, QStringLiteral("_blank"), Qt::MiddleButton, Qt::NoModifier)),
                 LinkDecision::Ignore);
    }
};

QTEST_GUILESS_MAIN(TestLinkPolicy)
#include "test_link_policy.moc"
