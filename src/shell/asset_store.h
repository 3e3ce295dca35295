#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarvexa {

struct Asset
{
    QString path;         // the store path that answered
    QString contentType;
    QByteArray bytes;
};

// The interface's files, compiled into the program. Addresses that name no file fall back to
// the start document, so that every in-app route resolves and the router decides what to show.
class AssetStore : public QObject
{
    Q_OBJECT
public:
    // Indexes every file under the resource root (":/tarvexa" in the program) and adds the start
    // document under "/index.qml".
    explicit AssetStore(const QString &resourceRoot, const QString &startDocument,
                        QObject *parent = nullptr);

    static constexpr QLatin1StringView kStartPath{"/index.qml"};

    // The store path an address resolves to: exact, then + ".qml", then + "/index.qml", then the
    // start document. An empty address is the start document.
    QString resolve(const QString &address) const;

    // Bytes and content type of the resolved file. Empty only if the start document is missing.
    std::optional<Asset> serveAsset(const QString &address) const;

    // A URL that QML can load (qrc:) for an asset address; falls back as resolve() does.
    Q_INVOKABLE QUrl url(const QString &address) const;

    bool contains(const QString &path) const { return m_files.contains(path); }
    qsizetype size() const { return m_files.size(); }

    static QString contentTypeFor(const QString &path);

private:
    QHash<QString, QString> m_files; // store path -> resource file path
};

} // namespace tarvexa
