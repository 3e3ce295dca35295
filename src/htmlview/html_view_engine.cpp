#include "htmlview/html_view_engine.h"

#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace tarvexa {

void initializeHtmlViews()
{
    // Chromium will not start its sandbox as root (CI and containers run as root) and aborts
    // instead. Only then is it switched off; the mail views keep scripts, plugins, frames and
    // navigation off themselves, and every other user keeps the sandbox.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // Opaque origins: a document on this scheme can reach no other document, not even another
    // mail's.
    QWebEngineUrlScheme scheme(mailDocumentScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);

    QtWebEngineQuick::initialize();
}

} // namespace tarvexa
