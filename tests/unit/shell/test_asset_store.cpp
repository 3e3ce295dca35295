/*
 * Checks how a requested address becomes a file in the compiled-in resource tree, with which bytes
 * and content type it is served, and which URL loads it. One store, built over the :/tarvexa
 * prefix plus a separate start page, is shared by the whole class; the tests only query it, so
 * none depends on another having run first. Methods ending in _data fill a table, and Qt Test runs
 * the method of the same name once per row.
 */
#include "shell/asset_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using tarvexa::AssetStore;

// Runs against the real compiled-in store, so a missing icon or a broken alias fails here.
class TestAssetStore : public QObject
{
    Q_OBJECT

    AssetStore m_store{QStringLiteral(":/tarvexa"), QStringLiteral(":/test/start.qml")};

private slots:
    // A path that names a stored file resolves to itself, and the other rows end at the start
    // page.
    void resolve_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("resolved");

        const QString start = QString(AssetStore::kStartPath);
        QTest::newRow("empty is start") << "" << start;
        QTest::newRow("root is start") << "/" << start;
        QTest::newRow("route falls back") << "/settings/boards" << start;
        QTest::newRow("callback route with query") << "/auth/callback?code=x" << start;
        // Even a path shaped like a script gives the start page and not an error, so the result of
        // resolve() alone does not tell a caller that the file is missing.
        QTest::newRow("unknown immutable chunk") << "/_app/immutable/chunks/gone.js" << start;
        QTest::newRow("version stamp") << "/_app/version.json" << "/_app/version.json";
        QTest::newRow("icon") << "/assets/integration_icons/gmail.svg" << "/assets/integration_icons/gmail.svg";
        QTest::newRow("app mark") << "/app-icon.png" << "/app-icon.png";
        // The slash is added before the lookup, so both spellings give the same stored path.
        QTest::newRow("missing leading slash") << "app-icon.png" << "/app-icon.png";
    }

    void resolve()
    {
        QFETCH(QString, address);
        QFETCH(QString, resolved);
        QCOMPARE(m_store.resolve(address), resolved);
    }

    void everyInterfaceFileIsPresent()
    {
        const QStringList names = {"gmail", "outlook", "yahoo", "smtp", "slack", "hubspot",
                                   "lyra", "google-drive", "google-calendar"};
        for (const QString &name : names) {
            const auto asset = m_store.serveAsset("/assets/integration_icons/" + name + ".svg");
            // serveAsset() can come back empty, so the result is tested before it is dereferenced;
            // the icon name is printed to show which one failed.
            QVERIFY2(asset && asset->bytes.startsWith("<svg"), qPrintable(name));
            QCOMPARE(asset->contentType, QStringLiteral("image/svg+xml"));
        }
        for (const QString &font : {"Regular", "Medium", "SemiBold", "Bold"})
            QVERIFY(m_store.contains("/fonts/inter/Inter-" + font + ".otf"));
    }

    void versionStampIsJson()
    {
        const auto asset = m_store.serveAsset(QStringLiteral("/_app/version.json"));
        QVERIFY(asset);
        QCOMPARE(asset->contentType, QStringLiteral("application/json"));
        const QJsonObject stamp = QJsonDocument::fromJson(asset->bytes).object();
        bool ok = false;
        // The version is a string holding a positive integer. Text such as "1.2a" makes
        // toLongLong() return 0 and clear ok, and ok is read after the call because && evaluates
        // left to right.
        QVERIFY(stamp.value("version").toString().toLongLong(&ok) > 0 && ok);
    }

    void appMarkIs72Pixels()
    {
        const auto asset = m_store.serveAsset(QStringLiteral("/app-icon.png"));
        QVERIFY(asset);
        QCOMPARE(asset->contentType, QStringLiteral("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(asset->bytes));
        QCOMPARE(image.size(), QSize(72, 72));
        const auto windowIcon = m_store.serveAsset(QStringLiteral("/icons/32x32.png"));
        QVERIFY(windowIcon && image.loadFromData(windowIcon->bytes));
        QCOMPARE(image.size(), QSize(32, 32));
        // The image was reloaded from the 32x32 icon above, so this checks the window icon and not
        // the app mark.
        QVERIFY(image.hasAlphaChannel());
    }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("html") << "/index.html" << "text/html; charset=utf-8";
        QTest::newRow("script") << "/_app/immutable/entry/app.js" << "text/javascript; charset=utf-8";
        // The upper-case extension proves that the type lookup ignores case.
        QTest::newRow("css") << "/a.CSS" << "text/css; charset=utf-8";
        QTest::newRow("woff2") << "/fonts/x.woff2" << "font/woff2";
        QTest::newRow("text") << "/robots.txt" << "text/plain; charset=utf-8";
        QTest::newRow("unknown") << "/blob.bin" << "application/octet-stream";
    }

    void contentTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(AssetStore::contentTypeFor(path), type);
    }

    void urlsAreLoadable()
    {
        QCOMPARE(m_store.url(QStringLiteral("/app-icon.png")),
                 QUrl(QStringLiteral("qrc:/tarvexa/app-icon.png")));
        // A path without a file gives the URL of the start page handed to the constructor, with
        // ":/" turned into "qrc:/".
        QCOMPARE(m_store.url(QStringLiteral("/login")), QUrl(QStringLiteral("qrc:/test/start.qml")));
    }
};

QTEST_GUILESS_MAIN(TestAssetStore)
#include "test_asset_store.moc"
