import QtQuick
import QtWebEngine

// One pooled browser view. Its holder (an HtmlViewHost, null while the view is idle) decides
// what it may load; everything a page could ask of the program is refused here.
WebEngineView {
    id: view

    property QtObject host: null

    settings.javascriptEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.pluginsEnabled: false
    settings.pdfViewerEnabled: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localStorageEnabled: false
    settings.hyperlinkAuditingEnabled: false
    settings.dnsPrefetchEnabled: false
    settings.errorPageEnabled: false
    settings.webGLEnabled: false
    settings.autoLoadIconsForPage: false
    settings.touchIconsEnabled: false
    settings.fullScreenSupportEnabled: false
    settings.screenCaptureEnabled: false
    settings.focusOnNavigationEnabled: false
    settings.navigateOnDropEnabled: false
    settings.showScrollBars: false
    settings.autoLoadImages: true
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

    onNavigationRequested: request => {
        const linkClicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
        const allowed = view.host ? view.host.allowsNavigation(request.url, request.isMainFrame, linkClicked)
                                  : request.url.toString() === "about:blank"
        if (allowed) {
            request.accept()
            return
        }
        request.reject()
        if (view.host && request.isMainFrame
                && request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
            view.host.openLink(request.url, true)
    }
    onNewWindowRequested: request => {
        if (view.host)
            view.host.openLink(request.requestedUrl, request.userInitiated)
    }
    // A mail's console messages quote the sender's addresses and text; with a handler here
    // the engine writes none of them to the program's log.
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {}
    onLoadingChanged: info => {
        if (view.host)
            view.host.loadingChanged(info.url, info.status !== WebEngineView.LoadStartedStatus,
                                   info.status === WebEngineView.LoadSucceededStatus)
    }
    onContentsSizeChanged: {
        if (view.host)
            view.host.contentsSizeChanged(view.contentsSize)
    }
    onRenderProcessTerminated: {
        if (view.host)
            view.host.renderAgain()
    }
    // Its entries (back, reload, open in a new window, view source) would navigate.
    onContextMenuRequested: request => request.accepted = true
    onFeaturePermissionRequested: (origin, feature) => view.grantFeaturePermission(origin, feature, false)
    onAuthenticationDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }
    onFileDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }
    onColorDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }
    onFullScreenRequested: request => request.reject()
    onRegisterProtocolHandlerRequested: request => request.reject()
}
