import QtQuick
import Tarvexa.Frame
import Tarvexa.App

// Around every page: the update banner slot, the page itself, and the sync panel while someone
// is signed in.
Item {
    id: root

    required property AppServices app

    PageRegistry { id: pages }

    Column {
        anchors.fill: parent

        // Update banners go here.
        Item {
            id: bannerSlot
            width: parent.width
            height: childrenRect.height

            SessionNotKeptBanner {
                width: parent.width
                app: root.app
            }
        }

        Loader {
            id: content
            width: parent.width
            height: parent.height - bannerSlot.height
            focus: true
        }
    }

    // Only the sign-in page has this signal.
    Connections {
        target: content.item
        ignoreUnknownSignals: true
        function onDemoReady(config) { root.app.demoStarted(config) }
    }

    Connections {
        target: root.app.router
        function onRouteChanged() {
            const url = pages.urlFor(root.app.router.page)
            // The settings frame stays while its pages change inside it.
            if (root.app.router.inSettingsFrame && content.item && content.source.toString() === url.toString())
                return
            content.setSource(url, { app: root.app })
        }
    }

    SyncProgressPanel {
        sync: root.app.sync
        tr: root.app.catalog.tr
        signedIn: root.app.session.signedIn
        darkTheme: root.app.theme.isDark
        cardColor: root.app.theme.bgCard
        textColor: root.app.theme.textPrimary
        mutedColor: root.app.theme.textSecondary
        borderColor: root.app.theme.borderPrimary
    }
}
