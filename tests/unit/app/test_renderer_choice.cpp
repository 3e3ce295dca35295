/*
 * Checks how the scene's renderer is chosen: variables set by the user come first, then what a
 * probe of OpenGL found. The table tests call chooseRenderer() with made-up probes and
 * expectedPlatform() with arguments and environment variables set per row. The last three tests
 * run probeOpenGl() for real, against the current display, an Xvfb started here and a display
 * number meant to be absent. The latter two point DISPLAY elsewhere and put it back right after
 * the probe, before any check can leave the test.
 */
#include "app/renderer_choice.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using tarvexa::OpenGlProbe;
using tarvexa::RendererInputs;
using tarvexa::SceneRenderer;

// Lets the enum be a column in a test table. The macro has to stand at global scope, so it cannot
// move into the namespace below.
Q_DECLARE_METATYPE(SceneRenderer)

namespace {

// The three helpers fill OpenGlProbe by position. Flags sit next to flags and texts next to texts,
// so a changed member order would still compile and give wrong probes.
OpenGlProbe madeContext(const char *renderer)
{
    return {true, true, QString::fromLatin1(renderer), QStringLiteral("Mesa"), {}};
}

// Direct rendering is offered but no context came about, and the failure text says why.
OpenGlProbe noContext(const char *failure)
{
    return {true, false, {}, {}, QString::fromLatin1(failure)};
}

// Has no failure text at all, so the words "no direct rendering" in the reason must come from
// chooseRenderer().
OpenGlProbe noDirectRendering()
{
    return {false, false, {}, {}, {}};
}

} // namespace

class TestRendererChoice : public QObject
{
    Q_OBJECT
private slots:
    void choosesForTheMachine_data()
    {
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("rhiBackend");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<bool>("contextMade");
        QTest::addColumn<QString>("glRenderer");
        QTest::addColumn<SceneRenderer>("expected");
        // A part of the reason, not the whole, so its wording can change around the part that
        // matters.
        QTest::addColumn<QString>("reasonHolds");

        const QByteArray none;
        const auto x11 = QStringLiteral("xcb");
        QTest::newRow("hardware") << none << none << x11 << true << true
                                  << "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"
                                  << SceneRenderer::Qt << "AMD Radeon RX 6600";
        QTest::newRow("hardware, vendor driver") << none << none << x11 << true << true
                                                 << "NVIDIA GeForce RTX 3060/PCIe/SSE2"
                                                 << SceneRenderer::Qt << "NVIDIA";
        // This row and the next two have a working context, yet count as software because of the
        // renderer's name alone.
        QTest::newRow("llvmpipe") << none << none << x11 << true << true
                                  << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                  << SceneRenderer::Software << "llvmpipe";
        QTest::newRow("softpipe") << none << none << QStringLiteral("wayland") << true << true
                                  << "softpipe" << SceneRenderer::Software << "softpipe";
        QTest::newRow("swrast") << none << none << x11 << true << true
                                << "Software Rasterizer (swrast)" << SceneRenderer::Software << "swrast";
        // The text in parentheses is no renderer's name but a mark that choosesForTheMachine()
        // turns into noDirectRendering().
        QTest::newRow("X server without direct rendering") << none << none << x11 << true << false
                                                           << "(no direct rendering)" << SceneRenderer::Software
                                                           << "no direct rendering";
        // The renderer column is empty because there is no context to name one; the reason is
        // built from the failure text passed to noContext().
        QTest::newRow("no OpenGL") << none << none << x11 << true << false << ""
                                   << SceneRenderer::Software << "no usable OpenGL: no GLX context";
        // No probe is set for this platform, and the reason names the platform instead.
        QTest::newRow("platform without a screen") << none << none << QStringLiteral("offscreen") << false
                                                   << false << "" << SceneRenderer::Software << "offscreen";
        QTest::newRow("user's quick backend over llvmpipe")
            << QByteArray("rhi") << none << x11 << true << true << "llvmpipe (LLVM 15.0.6, 256 bits)"
            << SceneRenderer::User << "QT_QUICK_BACKEND=rhi";
        // The expected value is User, not Software, although the user asked for software: it says
        // who decided, and the reason names the variable and its value.
        QTest::newRow("user's software backend over hardware")
            << QByteArray("software") << none << x11 << true << true << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"
            << SceneRenderer::User << "QT_QUICK_BACKEND=software";
        // The user's choice holds even though the probe failed, so the failure must not be looked
        // at first.
        QTest::newRow("user's RHI backend without OpenGL")
            << none << QByteArray("vulkan") << x11 << true << false << "" << SceneRenderer::User
            << "QSG_RHI_BACKEND=vulkan";
    }

    void choosesForTheMachine()
    {
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, rhiBackend);
        QFETCH(QString, platform);
        QFETCH(bool, probed);
        QFETCH(bool, contextMade);
        QFETCH(QString, glRenderer);
        QFETCH(SceneRenderer, expected);
        QFETCH(QString, reasonHolds);

        RendererInputs inputs;
        inputs.quickBackend = quickBackend;
        inputs.rhiBackend = rhiBackend;
        inputs.platform = platform;
        // The mark has to be tested first: its row also has contextMade set to false and would
        // otherwise become noContext().
        if (probed && glRenderer == u"(no direct rendering)")
            inputs.probe = noDirectRendering();
        else if (probed)
            inputs.probe = contextMade ? madeContext(qPrintable(glRenderer)) : noContext("no GLX context could be made current");
        const tarvexa::RendererChoice choice = tarvexa::chooseRenderer(inputs);
        QCOMPARE(choice.renderer, expected);
        QVERIFY2(choice.reason.contains(reasonHolds), qPrintable(choice.reason));
        // Pins only the start of the summary, up to the opening parenthesis after the name.
        QVERIFY(choice.summary().startsWith(QStringLiteral("Renderer: ") + choice.name() + QStringLiteral(" (")));
    }

    // The rows go by rank: the -platform option beats QT_QPA_PLATFORM, which beats the session
    // type, and with none of them the answer is xcb.
    void findsThePlatformQtWillUse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("expected");
        const QStringList program{QStringLiteral("tarvexa")};
        QTest::newRow("default") << program << QByteArray() << QByteArray() << QByteArray() << "xcb";
        QTest::newRow("option wins") << QStringList{"tarvexa", "-platform", "offscreen"} << QByteArray("xcb")
                                     << QByteArray() << QByteArray() << "offscreen";
        // Of a list split by semicolons the first entry counts, so "wayland;xcb" gives wayland.
        QTest::newRow("variable, first of a list") << program << QByteArray("wayland;xcb") << QByteArray()
                                                   << QByteArray() << "wayland";
        // What follows the colon are options for the platform, so "vnc:size=800x600" gives vnc.
        QTest::newRow("variable with options") << program << QByteArray("vnc:size=800x600") << QByteArray()
                                               << QByteArray() << "vnc";
        QTest::newRow("wayland session") << program << QByteArray() << QByteArray("wayland") << QByteArray("KDE")
                                         << "wayland";
        // GNOME must be found inside a list split by colons, and it turns a Wayland session into
        // xcb where KDE stays with wayland.
        QTest::newRow("wayland session on GNOME") << program << QByteArray() << QByteArray("wayland")
                                                  << QByteArray("ubuntu:GNOME") << "xcb";
    }

    void findsThePlatformQtWillUse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, desktop);
        QFETCH(QString, expected);
        // An empty column means the variable is absent, not set to nothing, and it also clears
        // what the session running the test had set.
        const auto setOrUnset = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        setOrUnset("QT_QPA_PLATFORM", qpaPlatform);
        setOrUnset("XDG_SESSION_TYPE", sessionType);
        setOrUnset("XDG_CURRENT_DESKTOP", desktop);
        // No row sets this one, so it is removed to keep the tester's own desktop out of the
        // result.
        qunsetenv("XDG_SESSION_DESKTOP");
        QCOMPARE(tarvexa::expectedPlatform(arguments), expected);
    }

    // The check itself, against the display this test runs on: a desktop's X server makes a
    // context and names its renderer, one without direct rendering is known as such.
    void probesTheDisplayInAChildProcess()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display to check");
        const OpenGlProbe probe = tarvexa::probeOpenGl(QStringLiteral("xcb"));
        // A display without direct rendering is a valid find, so nothing more is asked of it.
        if (probe.directRendering) {
            QVERIFY2(probe.contextMade, qPrintable(probe.failure));
            QVERIFY(!probe.renderer.isEmpty());
        }
    }

    // Xvfb offers no DRI2, DRI3 or NVIDIA GLX: the check says so without loading a driver.
    void anXServerWithoutDirectRenderingIsKnownAsOne()
    {
        QProcess xvfb;
        xvfb.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard
        // output, so no fixed number can clash with a running server.
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
        xvfb.start();
        if (!xvfb.waitForStarted(5000))
            QSKIP("Xvfb is not installed");
        // Runs on each way out from here on, also when a QVERIFY fails and returns early, so no
        // Xvfb is left running.
        const auto stop = qScopeGuard([&xvfb] {
            xvfb.kill();
            xvfb.waitForFinished(5000);
        });
        QByteArray number;
        // The number may come in pieces, so reading goes on until the newline: "9" and then "9\n"
        // make display 99. Ten seconds without output end the loop.
        while (!number.contains('\n') && xvfb.waitForReadyRead(10000))
            number += xvfb.readAllStandardOutput();
        // Empty text converts to 0, which would pass as display 0, hence the second condition.
        QVERIFY2(number.trimmed().toInt() >= 0 && !number.trimmed().isEmpty(), number.constData());
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + number.trimmed());
        const OpenGlProbe probe = tarvexa::probeOpenGl(QStringLiteral("xcb"));
        // Put back before the checks, since a failing one returns at once and would leave later
        // tests on the Xvfb display.
        qputenv("DISPLAY", display);
        QVERIFY2(!probe.directRendering, qPrintable(probe.renderer + probe.failure));
        // The two empty values mean the user chose nothing, so the probe alone must lead to the
        // software renderer.
        QCOMPARE(tarvexa::chooseRenderer({{}, {}, QStringLiteral("xcb"), probe}).renderer, SceneRenderer::Software);
    }

    void aDisplayThatIsNotThereMeansNoOpenGl()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":9999");
        const OpenGlProbe probe = tarvexa::probeOpenGl(QStringLiteral("xcb"));
        qputenv("DISPLAY", display);
        QVERIFY(!probe.contextMade);
        // Either text will do, as the probe may fail at the X display or already at libGL.
        QVERIFY2(probe.failure.contains(QStringLiteral("X display")) || probe.failure.contains(QStringLiteral("libGL")),
                 qPrintable(probe.failure));
    }
};

// Runs without a GUI application, so the test itself loads no platform plugin and can start where
// there is no display.
QTEST_GUILESS_MAIN(TestRendererChoice)
#include "test_renderer_choice.moc"
