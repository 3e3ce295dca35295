#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvexa {

class MainWindowHost;
class AssetStore;

// What pages may ask of the native shell. It is handed to the root view at start-up; pages
// loaded outside the shell (in view tests, say) get one without a host, and its calls do nothing.
class ShellBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the shell")
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit ShellBridge(MainWindowHost *host, AssetStore *assets, QObject *parent = nullptr);

    // Replaces the system opener (tests record instead of launching a browser).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    QString appVersion() const;
    QString productName() const;

    // The main page calls this once after its first frame.
    Q_INVOKABLE void showMainWindow();

    // Applies the outside-link rule to a click: "external" when the system handler got it,
    // "view" when the interface should navigate itself, "ignore" otherwise.
    Q_INVOKABLE QString handleLinkClick(const QString &href, const QString &target, int button,
                                     int modifiers);

    // A compiled-in asset as a URL QML can load.
    Q_INVOKABLE QUrl assetUrl(const QString &address) const;

private:
    QPointer<MainWindowHost> m_host;
    AssetStore *m_assets;
    UrlOpener m_opener;
};

} // namespace tarvexa
