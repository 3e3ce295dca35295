/*
 * Maps in-app addresses to files and hands them out as bytes or as URLs. The constructor builds
 * the index once, and the lookups share it through resolve(), so bytes and URL for one address
 * come from the same file.
 */
#include "shell/asset_store.h"

#include <QDirIterator>
#include <QFile>

namespace tarvexa {

AssetStore::AssetStore(const QString &resourceRoot, const QString &startDocument, QObject *parent)
    : QObject(parent)
{
    QDirIterator it(resourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cutting off the root leaves a key with a leading slash: ":/tarvexa/pages/Home.qml"
        // becomes "/pages/Home.qml". The root must therefore be passed without a trailing slash.
        m_files.insert(file.mid(resourceRoot.size()), file);
    }
    // Inserted after the scan, so it replaces an "/index.qml" found under the root.
    m_files.insert(QString(kStartPath), startDocument);
}

QString AssetStore::resolve(const QString &address) const
{
    if (address.isEmpty() || address == u"/")
        return QString(kStartPath);
    // Addresses may carry a query or fragment from in-app links; files never do.
    QString path = address.section(u'?', 0, 0).section(u'#', 0, 0);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    // For "/settings?tab=2" this tries "/settings", "/settings.qml" and "/settings/index.qml", in
    // that order.
    for (const QString &candidate :
         {path, path + QStringLiteral(".qml"), path + QStringLiteral("/index.qml")}) {
        if (m_files.contains(candidate))
            return candidate;
    }
    return QString(kStartPath);
}

std::optional<Asset> AssetStore::serveAsset(const QString &address) const
{
    const QString path = resolve(address);
    QFile file(m_files.value(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The type follows the resolved path, so an unknown route that falls back is served as QML.
    return Asset{path, contentTypeFor(path), file.readAll()};
}

QUrl AssetStore::url(const QString &address) const
{
    const QString file = m_files.value(resolve(address));
    // Resource paths start with a colon, so ":/a.qml" becomes "qrc:/a.qml"; other paths are taken
    // as files on disk.
    return file.startsWith(u':') ? QUrl(QStringLiteral("qrc") + file) : QUrl::fromLocalFile(file);
}

QString AssetStore::contentTypeFor(const QString &path)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("html"), QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral("js"), QStringLiteral("text/javascript; charset=utf-8")},
        {QStringLiteral("css"), QStringLiteral("text/css; charset=utf-8")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("woff2"), QStringLiteral("font/woff2")},
        {QStringLiteral("otf"), QStringLiteral("font/otf")},
        {QStringLiteral("ttf"), QStringLiteral("font/ttf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain; charset=utf-8")},
        {QStringLiteral("qml"), QStringLiteral("text/x-qml; charset=utf-8")},
    };
    // A path without a dot comes back whole, matches no entry and gets the generic binary type.
    const QString extension = path.section(u'.', -1).toLower();
    return types.value(extension, QStringLiteral("application/octet-stream"));
}

} // namespace tarvexa
