#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa {

// What a look at the machine's OpenGL found: whether a context could be made and, if so, the
// renderer and vendor strings it reported.
struct OpenGlProbe
{
    // False when the display offers no way to draw on a graphics processor at all (an X server
    // without DRI2, DRI3 or NVIDIA's GLX): then no context is made, as it could only be drawn on
    // the processor, and loading the driver to find that out costs some 40 ms.
    bool directRendering = true;
    bool contextMade = false;
    QString renderer;
    QString vendor;
    QString failure; // why no context was made
};

// Everything the choice depends on, so that it can be decided (and tested) without a display.
struct RendererInputs
{
    QByteArray quickBackend; // the user's QT_QUICK_BACKEND
    QByteArray rhiBackend;   // the user's QSG_RHI_BACKEND
    QString platform;        // the window system platform Qt will use ("xcb", "wayland", …)
    std::optional<OpenGlProbe> probe; // none when the platform was not probed
};

enum class SceneRenderer {
    Qt,       // Qt Quick's default: hardware-backed graphics through the RHI
    Software, // Qt Quick's software backend; the mail views composite in software
    User,     // what the user's own variable asks for
};

struct RendererChoice
{
    SceneRenderer renderer = SceneRenderer::Qt;
    QString reason;

    QString name() const;
    // The one line the program logs and the doctor prints.
    QString summary() const;
};

// A rasterizer that draws OpenGL on the CPU (Mesa's llvmpipe, softpipe and swrast, and the like):
// drawing through it costs more than Qt Quick's own software backend.
bool isSoftwareRasterizer(const QString &renderer);

// The platform Qt will pick, from the command line and the environment, before any Qt
// application object exists.
QString expectedPlatform(const QStringList &arguments);

// Which platforms are probed, and how.
bool platformNeedsProbe(const QString &platform);

RendererChoice chooseRenderer(const RendererInputs &inputs);

// Makes an OpenGL context the way the platform will, in a child process so that none of the
// driver's libraries, threads or memory stay in the program; gives up after timeoutMs.
OpenGlProbe probeOpenGl(const QString &platform, int timeoutMs = 2000);

// Reads the environment, probes when the choice needs it, and decides. Call before the
// application object exists.
RendererChoice decideRenderer(const QStringList &arguments);

// Applies a choice: before the application object exists.
void applyRenderer(const RendererChoice &choice);

} // namespace tarvexa
