/*
 * Decides whether Qt Quick draws with its hardware default or its software backend.
 * decideRenderer() gathers the user's two variables and the expected platform, and probes OpenGL
 * only when neither variable is set; chooseRenderer() turns these inputs into a choice without
 * touching the system, and applyRenderer() puts it into effect. The probe forks a child that makes
 * a real context and writes a few lines of text into a pipe, which the parent reads under a
 * deadline and parses. A driver that hangs or crashes therefore ends only the child.
 */
#include "app/renderer_choice.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvexa {

namespace {

// Options after a colon are dropped as well: "eglfs:a=b;xcb" gives "eglfs".
QString platformOfList(const QString &list)
{
    // "wayland;xcb" means: the first that works; the first is what a working desktop gets.
    return list.section(u';', 0, 0).section(u':', 0, 0).trimmed();
}

// ---- the child's side: no Qt, only the window system's own libraries, opened by name ----

using Fn = void (*)();

void *open(const char *name)
{
    // RTLD_NOW resolves every symbol at load time, so a library with unmet references gives null
    // here instead of failing at a later call. Nothing closes the handle: the child exits right
    // after its answer.
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

// T has to match the C signature of the named function, as nothing checks the cast. A name the
// library lacks gives null, so the probes test all their pointers before the first call.
template<typename T>
T symbol(void *library, const char *name)
{
    return reinterpret_cast<T>(::dlsym(library, name));
}

constexpr int kGlVendor = 0x1F00;
constexpr int kGlRenderer = 0x1F01;
using GetString = const unsigned char *(*)(unsigned int);

// Writes "ok\n<renderer>\n<vendor>\n" or "fail\n<reason>\n".
std::string glxProbe()
{
    void *x11 = open("libX11.so.6");
    void *gl = open("libGL.so.1");
    if (!x11 || !gl)
        return "fail\nlibX11 or libGL is missing\n";
    using OpenDisplay = void *(*)(const char *);
    using DefaultScreen = int (*)(void *);
    using QueryExtension = int (*)(void *, const char *, int *, int *, int *);
    using ChooseFbConfig = void **(*)(void *, int, const int *, int *);
    using CreatePbuffer = unsigned long (*)(void *, void *, const int *);
    using CreateNewContext = void *(*)(void *, void *, int, void *, int);
    using MakeContextCurrent = int (*)(void *, unsigned long, unsigned long, void *);
    const auto openDisplay = symbol<OpenDisplay>(x11, "XOpenDisplay");
    const auto defaultScreen = symbol<DefaultScreen>(x11, "XDefaultScreen");
    const auto queryExtension = symbol<QueryExtension>(x11, "XQueryExtension");
    const auto chooseFbConfig = symbol<ChooseFbConfig>(gl, "glXChooseFBConfig");
    const auto createPbuffer = symbol<CreatePbuffer>(gl, "glXCreatePbuffer");
    const auto createContext = symbol<CreateNewContext>(gl, "glXCreateNewContext");
    const auto makeCurrent = symbol<MakeContextCurrent>(gl, "glXMakeContextCurrent");
    const auto getString = symbol<GetString>(gl, "glGetString");
    if (!openDisplay || !defaultScreen || !queryExtension || !chooseFbConfig || !createPbuffer || !createContext
        || !makeCurrent || !getString)
        return "fail\nlibGL lacks GLX 1.3\n";
    void *display = openDisplay(nullptr);
    if (!display)
        return "fail\nno X display\n";
    // Mesa draws on a graphics processor only through DRI2 or DRI3, NVIDIA's driver through its
    // own extension; a server with none of them (Xvfb, a VNC or remote desktop server) leaves
    // only drawing on the processor. Known from three questions, before any driver is loaded.
    int opcode = 0, event = 0, error = 0;
    // One extension is enough, and the first one found ends the questions. The three integers are
    // only there because the call needs somewhere to write.
    if (!queryExtension(display, "DRI3", &opcode, &event, &error)
        && !queryExtension(display, "DRI2", &opcode, &event, &error)
        && !queryExtension(display, "NV-GLX", &opcode, &event, &error))
        return "nodri\n";
    constexpr int kDrawableType = 0x8010, kPbufferBit = 0x4, kRenderType = 0x8011, kRgbaBit = 0x1;
    constexpr int kPbufferWidth = 0x8041, kPbufferHeight = 0x8040, kRgbaType = 0x8014;
    // Attribute lists are name and value pairs closed by 0; without the 0 the library would read
    // past the array.
    const int configAttributes[] = {kDrawableType, kPbufferBit, kRenderType, kRgbaBit, 0};
    int count = 0;
    void **configs = chooseFbConfig(display, defaultScreen(display), configAttributes, &count);
    if (!configs || count < 1)
        return "fail\nno GLX frame buffer configuration\n";
    // A context needs a drawable to become current. A pbuffer of 1 by 1 pixel serves without
    // putting a window on the screen.
    const int pbufferAttributes[] = {kPbufferWidth, 1, kPbufferHeight, 1, 0};
    const unsigned long pbuffer = createPbuffer(display, configs[0], pbufferAttributes);
    void *context = createContext(display, configs[0], kRgbaType, nullptr, 1);
    // glGetString() answers only for a current context, so this has to succeed before the strings
    // below are read.
    if (!pbuffer || !context || !makeCurrent(display, pbuffer, pbuffer, context))
        return "fail\nno GLX context could be made current\n";
    const auto *renderer = reinterpret_cast<const char *>(getString(kGlRenderer));
    const auto *vendor = reinterpret_cast<const char *>(getString(kGlVendor));
    // glGetString() may return null, and adding a null pointer to a std::string is undefined,
    // hence the empty strings. The line count stays the same, so the vendor keeps its place.
    return std::string("ok\n") + (renderer ? renderer : "") + "\n" + (vendor ? vendor : "") + "\n";
}

std::string eglProbe()
{
    void *egl = open("libEGL.so.1");
    if (!egl)
        return "fail\nlibEGL is missing\n";
    using GetPlatformDisplay = void *(*)(unsigned int, void *, const intptr_t *);
    using Initialize = unsigned int (*)(void *, int *, int *);
    using BindApi = unsigned int (*)(unsigned int);
    using CreateContext = void *(*)(void *, void *, void *, const int *);
    using MakeCurrent = unsigned int (*)(void *, void *, void *, void *);
    using GetProcAddress = Fn (*)(const char *);
    const auto getDisplay = symbol<GetPlatformDisplay>(egl, "eglGetPlatformDisplay");
    const auto initialize = symbol<Initialize>(egl, "eglInitialize");
    const auto bindApi = symbol<BindApi>(egl, "eglBindAPI");
    const auto createContext = symbol<CreateContext>(egl, "eglCreateContext");
    const auto makeCurrent = symbol<MakeCurrent>(egl, "eglMakeCurrent");
    const auto getProc = symbol<GetProcAddress>(egl, "eglGetProcAddress");
    if (!getDisplay || !initialize || !bindApi || !createContext || !makeCurrent || !getProc)
        return "fail\nlibEGL lacks EGL 1.5\n";
    // Without a surface: the device the compositor's clients draw on, without talking to it.
    constexpr unsigned int kPlatformSurfaceless = 0x31DD, kOpenGlEsApi = 0x30A0;
    constexpr int kContextMajor = 0x3098, kNone = 0x3038;
    void *display = getDisplay(kPlatformSurfaceless, nullptr, nullptr);
    int major = 0, minor = 0;
    // The display has to be initialized before a context can be made on it. The version numbers
    // are not used afterwards.
    if (!display || !initialize(display, &major, &minor))
        return "fail\nno EGL display\n";
    const int contextAttributes[] = {kContextMajor, 2, kNone};
    // eglCreateContext() makes a context for the API bound at that moment, so this comes first.
    // The attributes above ask for OpenGL ES 2.
    if (!bindApi(kOpenGlEsApi))
        return "fail\nno OpenGL ES\n";
    // Neither a configuration nor a surface is given, here or in makeCurrent(). A driver that
    // cannot work without them fails one of the two calls and counts as having no usable context.
    void *context = createContext(display, nullptr, nullptr, contextAttributes);
    if (!context || !makeCurrent(display, nullptr, nullptr, context))
        return "fail\nno EGL context could be made current\n";
    // No OpenGL ES library is opened by name here, so the function is asked of EGL itself.
    const auto getString = reinterpret_cast<GetString>(getProc("glGetString"));
    if (!getString)
        return "fail\nno glGetString\n";
    const auto *renderer = reinterpret_cast<const char *>(getString(kGlRenderer));
    const auto *vendor = reinterpret_cast<const char *>(getString(kGlVendor));
    return std::string("ok\n") + (renderer ? renderer : "") + "\n" + (vendor ? vendor : "") + "\n";
}

// "ok\nllvmpipe\nMesa\n" splits into "ok", "llvmpipe", "Mesa" and an empty piece, giving a made
// context with that renderer and vendor. value() returns an empty array past the end, so a short
// answer leaves fields empty instead of reading out of range.
OpenGlProbe parseProbeAnswer(const QByteArray &answer)
{
    const QList<QByteArray> lines = answer.split('\n');
    OpenGlProbe probe;
    if (lines.value(0) == "nodri") {
        probe.directRendering = false;
    } else if (lines.value(0) == "ok") {
        probe.contextMade = true;
        probe.renderer = QString::fromUtf8(lines.value(1)).trimmed();
        probe.vendor = QString::fromUtf8(lines.value(2)).trimmed();
    } else {
        // A child that exits before writing leaves an empty answer, whose first line is neither
        // "ok" nor "fail"; it gets the fixed text.
        probe.failure = lines.value(0) == "fail" ? QString::fromUtf8(lines.value(1)).trimmed()
                                                 : QStringLiteral("the check ended without an answer");
    }
    return probe;
}

void writeAll(int fd, const std::string &text)
{
    // write() may take only part of the text, so the loop moves on by what was taken. An
    // interrupted call is repeated; other errors end the attempt, and the parent parses whatever
    // arrived.
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= size_t(written);
    }
}

} // namespace

QString RendererChoice::name() const
{
    switch (renderer) {
    case SceneRenderer::Software:
        return QStringLiteral("software");
    case SceneRenderer::User:
        return QStringLiteral("as set by the user");
    case SceneRenderer::Qt:
        break;
    }
    return QStringLiteral("hardware");
}

QString RendererChoice::summary() const
{
    // Both values go in through one arg() call, so a "%1" or "%2" inside the reason is not taken
    // for a placeholder.
    return QStringLiteral("Renderer: %1 (%2)").arg(name(), reason);
}

// Matches a part of the string in either case, since drivers add details around the name: "Mesa
// LLVMpipe" counts. An empty string matches nothing, so chooseRenderer() then keeps the hardware
// default.
bool isSoftwareRasterizer(const QString &renderer)
{
    static const QStringList names{QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                   QStringLiteral("swrast"), QStringLiteral("software rasterizer"),
                                   QStringLiteral("swiftshader")};
    for (const QString &name : names) {
        if (renderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString expectedPlatform(const QStringList &arguments)
{
    // Starts after the program's name and stops one short of the end, so an option given last,
    // without a value, is ignored and the environment decides.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == u"-platform" || arguments.at(i) == u"--platform")
            return platformOfList(arguments.at(i + 1));
    }
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!fromEnvironment.isEmpty())
        return platformOfList(fromEnvironment);
    // Qt's own default: X11, unless the session is Wayland on a desktop other than GNOME.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland") {
        // Either variable may name the desktop, so both are searched as one text: "ubuntu:GNOME"
        // and "ubuntu" join to "ubuntu:GNOME:ubuntu", which contains "gnome" and leads to "xcb".
        const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP") + u':'
                                 + qEnvironmentVariable("XDG_SESSION_DESKTOP");
        if (!desktops.contains(u"gnome", Qt::CaseInsensitive))
            return QStringLiteral("wayland");
    }
    return QStringLiteral("xcb");
}

// "xcb" is probed through GLX, the other two through EGL. Any other platform, such as "offscreen",
// goes without a probe, which chooseRenderer() takes to mean software drawing.
bool platformNeedsProbe(const QString &platform)
{
    return platform == u"xcb" || platform == u"wayland" || platform == u"eglfs";
}

// The order of the tests matters: the user's own variables win over anything measured, and
// QT_QUICK_BACKEND is named first when both are set.
RendererChoice chooseRenderer(const RendererInputs &inputs)
{
    if (!inputs.quickBackend.isEmpty())
        return {SceneRenderer::User, QStringLiteral("QT_QUICK_BACKEND=%1").arg(QString::fromLocal8Bit(inputs.quickBackend))};
    if (!inputs.rhiBackend.isEmpty())
        return {SceneRenderer::User, QStringLiteral("QSG_RHI_BACKEND=%1").arg(QString::fromLocal8Bit(inputs.rhiBackend))};
    if (!inputs.probe) {
        return {SceneRenderer::Software,
                QStringLiteral("the %1 platform draws without a graphics processor").arg(inputs.platform)};
    }
    const OpenGlProbe &probe = *inputs.probe;
    // Tested before contextMade, which is false here too: a "nodri" answer carries no failure text
    // and would otherwise be described as "no usable OpenGL: unknown".
    if (!probe.directRendering) {
        return {SceneRenderer::Software,
                QStringLiteral("the display offers no direct rendering (no DRI2, DRI3 or NV-GLX): OpenGL "
                               "would be drawn on the processor")};
    }
    if (!probe.contextMade) {
        return {SceneRenderer::Software,
                QStringLiteral("no usable OpenGL: %1").arg(probe.failure.isEmpty() ? QStringLiteral("unknown") : probe.failure)};
    }
    if (isSoftwareRasterizer(probe.renderer)) {
        return {SceneRenderer::Software,
                QStringLiteral("OpenGL is drawn on the processor by %1").arg(probe.renderer)};
    }
    return {SceneRenderer::Qt, QStringLiteral("OpenGL on %1").arg(probe.renderer)};
}

OpenGlProbe probeOpenGl(const QString &platform, int timeoutMs)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {false, {}, {}, QStringLiteral("no pipe for the check")};
    const bool x11 = platform == u"xcb";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {false, {}, {}, QStringLiteral("the check could not be started")};
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        writeAll(pipeEnds[1], x11 ? glxProbe() : eglProbe());
        // Nothing of the parent's may run here: no exit handlers, no flushed buffers.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its copy of the write end, so read() reports the end of the data once
    // the child exits. With that copy open, the loop would run until the deadline every time.
    QByteArray answer;
    // The deadline is fixed once, so interruptions and partial reads do not extend it: with 2000
    // ms, a poll interrupted after 300 ms is followed by one of at most 1700 ms. The steady clock
    // ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // Zero means the time ran out; a negative value is an error of poll() itself and does
            // not count as a timeout.
            timedOut = ready == 0;
            break;
        }
        char buffer[512];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        answer.append(buffer, got);
    }
    ::close(pipeEnds[0]);
    // Has to come before waitpid(), which would otherwise block for as long as the driver hangs.
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // Collects the child so that it does not stay behind as a zombie; a signal arriving meanwhile
    // only repeats the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return {false, {}, {}, QStringLiteral("the check did not answer within %1 ms").arg(timeoutMs)};
    if (WIFSIGNALED(status))
        return {false, {}, {}, QStringLiteral("the driver crashed (signal %1)").arg(WTERMSIG(status))};
    return parseProbeAnswer(answer);
}

RendererChoice decideRenderer(const QStringList &arguments)
{
    RendererInputs inputs;
    inputs.quickBackend = qgetenv("QT_QUICK_BACKEND");
    inputs.rhiBackend = qgetenv("QSG_RHI_BACKEND");
    inputs.platform = expectedPlatform(arguments);
    // A variable that is set but empty counts as unset. With either one filled in, no child is
    // started, as the probe could not change the outcome.
    if (inputs.quickBackend.isEmpty() && inputs.rhiBackend.isEmpty() && platformNeedsProbe(inputs.platform))
        inputs.probe = probeOpenGl(inputs.platform);
    return chooseRenderer(inputs);
}

void applyRenderer(const RendererChoice &choice)
{
    // For the other two choices nothing is touched: Qt follows its default or reads the user's
    // variables itself.
    if (choice.renderer != SceneRenderer::Software)
        return;
    // Takes effect only if called before the scene graph starts. The variable set below stays in
    // the environment, so a later decideRenderer() in this process would take it for the user's
    // wish.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Qt WebEngine and the X11 platform read the scene graph's backend from here before the
    // application object exists; see initializeHtmlViews().
    qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace tarvexa
