#include "htmlview/html_view_engine.h"

#include <QCoreApplication>

#include <unistd.h>

namespace tarvexa {

void initializeHtmlViews()
{
    // Chromium will not start its sandbox as root (CI and containers run as root) and aborts
    // instead. Only then is it switched off; the mail views keep scripts, plugins, frames and
    // navigation off themselves, and every other user keeps the sandbox.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // With the software scene graph nothing draws through OpenGL, yet the X11 platform would
    // still load its GLX integration and with it Mesa and LLVM: a fifth of a second of start-up
    // and some 60 MB for nothing. Qt WebEngine composites in software then. A choice made in
    // the environment is kept.
    if (qgetenv("QT_QUICK_BACKEND") == "software" && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    // What Qt WebEngine asks of a program before its application object exists, done here
    // because the engine itself is loaded only with the first mail view: one OpenGL context
    // shared by all.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace tarvexa

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine's Chromium is built without AddressSanitizer and frees some of its own objects
// with a sized delete of another size, which the sanitizer's operator delete reports and
// aborts on before any of our code runs. That one check is off in every program that prepares
// the mail views; all other checks stay, and options given in ASAN_OPTIONS still apply.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
