/*
 * Checks the themes page from the click on a card down to the pixels drawn. ThemesPageHost puts
 * the page in a window around a ThemeStore, an optional controller and an optional text lookup. A
 * click changes the store first, which moves the mark and recolours the page, and then starts a
 * write for the user if one is known. The tests replace the outer ends of this path: the user
 * reader, the theme writer, the system appearance and the message catalog. Positions and pixels
 * can be read only after the window is exposed and the layout has run.
 */
#include "themes_page_host.h"

#include "fake_appearance.h"

#include "themes/theme_store.h"
#include "themes/themes_page_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)

using namespace tarvexa;
using namespace std::chrono_literals;

// Shaped like the message catalog: `tr` re-notifies on every locale change and has `t(key)`.
class FakeCatalog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *tr READ self NOTIFY localeChanged)
public:
    QString prefix = QStringLiteral("en:");

    // The same object comes back after a locale change. Bindings run again because of the signal,
    // not because the value differs.
    QObject *self() { return this; }
    Q_INVOKABLE QString t(const QString &key) const { return prefix + key; }
    void setPrefix(const QString &value)
    {
        // The new prefix must be in place before the signal, since bindings call t() again while
        // it is being emitted.
        prefix = value;
        Q_EMIT localeChanged();
    }

Q_SIGNALS:
    void localeChanged();
};

class TestThemesPage : public QObject
{
    Q_OBJECT

    static QList<QQuickItem *> markedCards(const ThemesPageHost &host)
    {
        // Finds the cards through their visible marks. Comparing the result with a list of one
        // card therefore also proves that no second card is marked.
        QList<QQuickItem *> marked;
        for (QQuickItem *mark : host.items()) {
            if (mark->objectName() == QLatin1String("currentMark") && mark->isVisible())
                marked << mark->parentItem();
        }
        return marked;
    }

    static QPoint centreOf(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

Q_SIGNALS:
    // Lets a held theme write finish. A signal of our own: awaiting a private one such as
    // QTimer::timeout through qCoro() binds a null reference to its QPrivateSignal argument.
    void writeAnswered();

private slots:
    void initTestCase() { ThemesPageHost::useProgramFont(); }

    void clickingACardAppliesItAndStoresIt_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("userKnown");
        QTest::addColumn<bool>("readerOnStore");

        // No row picks "light", the theme marked before the click, so a mark that fails to move is
        // noticed.
        QTest::newRow("dark") << "dark" << true << false;
        QTest::newRow("system") << "system" << true << false;
        QTest::newRow("dim-smalt, page's own controller") << "dim-smalt" << true << true;
        QTest::newRow("user unreadable: applied, not stored") << "mocha" << false << false;
    }

    void clickingACardAppliesItAndStoresIt()
    {
        QFETCH(QString, theme);
        QFETCH(bool, userKnown);
        QFETCH(bool, readerOnStore);
        const QString user = QStringLiteral("ada@example.com");

        ThemeStore store;
        QList<QStringList> started;
        QList<QStringList> finished;
        // Holds the write open until the test has looked at the page.
        store.setThemeWriter([&](QString userId, QString name) -> QCoro::Task<void> {
            started << QStringList{userId, name};
            // Splits the write in two: `started` is filled at the click, `finished` only after the
            // test has emitted writeAnswered().
            co_await qCoro(this, &TestThemesPage::writeAnswered);
            finished << QStringList{userId, name};
        });
        bool userRead = false;
        const UserIdReader reader = [userKnown, user, &userRead]() -> QCoro::Task<QString> {
            // Makes the answer arrive through the event loop, as a real request would, instead of
            // inside the call.
            co_await QCoro::sleepFor(1ms);
            // Set before the throw, so that the test can wait for the reader in the failing row
            // too.
            userRead = true;
            if (!userKnown)
                throw std::runtime_error("offline");
            co_return user;
        };
        ThemesPageController ownController;
        // The reader can sit in two places. With it on the store, the host gets no controller, and
        // the page's own one has to find the user through the store.
        if (readerOnStore)
            store.setUserIdReader(reader);
        else
            ownController.setUserIdReader(reader);
        // Must be registered before the page exists. QTest also fails the test if the announced
        // warning never comes.
        if (!userKnown)
            QTest::ignoreMessage(QtWarningMsg, "Failed to load user: offline");

        ThemesPageHost host(&store, readerOnStore ? nullptr : &ownController, QSize(1200, 800));
        QVERIFY2(host.window, qPrintable(host.error));
        host.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QTRY_VERIFY(userRead);
        auto *controller = host.find(QStringLiteral("themesPage"))
                               ->property("controller").value<ThemesPageController *>();
        QVERIFY(controller);
        // Tells the two set-ups apart: the page uses the controller it was given, and a different
        // one when it was given none.
        QCOMPARE(controller == &ownController, !readerOnStore);
        QCOMPARE(controller->userId(), userKnown ? user : QString());

        // The starting point: exactly one mark, on the light card.
        QCOMPARE(markedCards(host), QList<QQuickItem *>({host.find(QStringLiteral("themeCard_light"))}));
        QQuickItem *card = host.find(QStringLiteral("themeCard_") + theme);
        QVERIFY(card);
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(card));

        // The mark moves at once, before the write answers.
        QCOMPARE(store.currentTheme(), theme);
        QCOMPARE(markedCards(host), QList<QQuickItem *>({card}));
        QVERIFY(finished.isEmpty());
        if (userKnown) {
            // Exactly one write has begun, with the user first and the theme second, and it is
            // still waiting.
            QCOMPARE(started, QList<QStringList>({{user, theme}}));
            Q_EMIT writeAnswered();
            QTRY_COMPARE(finished, QList<QStringList>({{user, theme}}));
        } else {
            // The theme is applied on screen, but without a user there is nobody to store it for,
            // so the writer is not called.
            QVERIFY(started.isEmpty());
        }
        // The card recolours to the new palette once its transition ends.
        QTRY_COMPARE(card->property("color").value<QColor>(), store.bgCard());
    }

    void gridNarrowsWithTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("previewHeight");

        // The rows surround the limit: 480 px still counts as narrow, with two columns and a 70 px
        // preview, while 481 px already gives five columns and 100 px.
        QTest::newRow("wide") << 1200 << 5 << 100;
        QTest::newRow("just above narrow") << 481 << 5 << 100;
        QTest::newRow("narrow edge") << 480 << 2 << 70;
        QTest::newRow("phone") << 360 << 2 << 70;
    }

    void gridNarrowsWithTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        QFETCH(int, previewHeight);

        ThemeStore store;
        ThemesPageController controller;
        ThemesPageHost host(&store, &controller, QSize(windowWidth, 800));
        QVERIFY2(host.window, qPrintable(host.error));
        host.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        QQuickItem *grid = host.find(QStringLiteral("themeGrid"));
        QVERIFY(grid);
        // The column count follows the window width through bindings, so it gets time to settle.
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        // The cards are expected in the grid in this order; the indexes below stand for places in
        // it.
        const QStringList names = store.themeNames();
        QList<QQuickItem *> cards;
        for (const QString &name : names)
            cards << host.find(QStringLiteral("themeCard_") + name);
        QVERIFY(!cards.contains(nullptr));

        // The first `columns` cards share a row 16 px apart; the next one starts the second row.
        QTRY_VERIFY(cards[1]->x() > 0);
        // Each card is compared with its left neighbour. Two columns give one comparison, five
        // give four.
        for (int i = 1; i < columns; ++i) {
            QCOMPARE(cards[i]->y(), cards[0]->y());
            QCOMPARE(cards[i]->x(), cards[i - 1]->x() + cards[i - 1]->width() + 16);
        }
        // The first card of the second row: cards[2] with two columns, cards[5] with five. The
        // store must therefore offer at least six themes.
        QCOMPARE(cards[columns]->x(), cards[0]->x());
        QCOMPARE(cards[columns]->y(), cards[0]->y() + cards[0]->height() + 16);
        // The last column ends exactly at the grid's right edge. With five columns, 64 px of the
        // width are gaps.
        QCOMPARE(cards[columns - 1]->x() + cards[columns - 1]->width(), grid->width());
        QQuickItem *preview = nullptr;
        // Only the first card's own children are searched, so a preview elsewhere in the window
        // cannot be taken for its own.
        for (QQuickItem *child : cards[0]->childItems()) {
            if (child->objectName() == QLatin1String("preview"))
                preview = child;
        }
        QVERIFY(preview);
        QCOMPARE(preview->height(), previewHeight);
    }

    void textsComeFromTheGivenLookup_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dimSmaltName");

        // The lookup is JavaScript source. Left empty, the page falls back to English; otherwise
        // it may be a function or an object with t(). The function row turns the key themes.title
        // into "<themes.title>", which shows that the key itself was passed.
        QTest::newRow("English without a catalog") << "" << "Themes" << "Dim Smalt";
        QTest::newRow("function") << "(key) => \"<\" + key + \">\"" << "<themes.title>"
                                  << "<themes.dimSmalt>";
        QTest::newRow("catalog-like object") << "({ t: (key) => key.toUpperCase() })"
                                             << "THEMES.TITLE" << "THEMES.DIMSMALT";
    }

    void textsComeFromTheGivenLookup()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, title);
        QFETCH(QString, dimSmaltName);

        ThemeStore store;
        ThemesPageController controller;
        ThemesPageHost host(&store, &controller, QSize(1200, 800), lookup);
        QVERIFY2(host.window, qPrintable(host.error));
        // The window is never shown here: the texts are bindings and have their values as soon as
        // the page is created.
        QCOMPARE(host.find(QStringLiteral("themesTitle"))->property("text").toString(), title);
        QCOMPARE(host.find(QStringLiteral("themeCard_dim-smalt"))->property("name").toString(),
                 dimSmaltName);
    }

    void paletteReachesQml_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dim-smalt") << "dim-smalt";
    }

    // What a view binds to: colours, shadow parts and the transition, all through one store.
    void paletteReachesQml()
    {
        QFETCH(QString, theme);

        ThemeStore store;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tarvexa.Themes
            QtObject {
                required property ThemeStore store
                property color bgRed: store.bgRed
                property real dragBlur: store.shadowDrag.blur
                property real dragY: store.shadowDrag.offsetY
                property color dragColor: store.shadowDrag.color
                property int duration: store.transitionDuration
            })",
                          QUrl(QStringLiteral("qrc:/palette_view.qml")));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"store", QVariant::fromValue(&store)}}));
        QVERIFY(view);
        // Changed after the view exists, so the colours of "dim-smalt" can reach it only through
        // the store's change signals.
        store.setTheme(theme);
        QCOMPARE(view->property("bgRed").value<QColor>(), store.bgRed());
        // Blur, offset and duration are the same fixed numbers for both themes; the colours are
        // compared with the store's current ones.
        QCOMPARE(view->property("dragBlur").toReal(), 28.0);
        QCOMPARE(view->property("dragY").toReal(), 12.0);
        QCOMPARE(view->property("dragColor").value<QColor>(), store.shadowDrag().color);
        QCOMPARE(view->property("duration").toInt(), 200);
    }

    void drawsInTheChosenPalette_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("markedCard");

        QTest::newRow("light") << "light" << 1200 << false << "light";
        QTest::newRow("dark") << "dark" << 1200 << false << "dark";
        QTest::newRow("mocha") << "mocha" << 1200 << false << "mocha";
        QTest::newRow("mocha-narrow") << "mocha" << 420 << false << "mocha";
        // The theme is "system" while the system prefers dark. The accent border is looked for on
        // the system card, not on the dark one.
        QTest::newRow("system-dark-narrow") << "system" << 420 << true << "system";
    }

    // The pixels, not just the properties: background, card and the chosen card's border.
    void drawsInTheChosenPalette()
    {
        QFETCH(QString, theme);
        QFETCH(int, windowWidth);
        QFETCH(bool, systemDark);
        QFETCH(QString, markedCard);

        // Declared before the store, which is given its address, so that it is destroyed after it.
        FakeAppearance appearance;
        appearance.setPrefersDark(systemDark);
        ThemeStore store(&appearance);
        store.setTheme(theme);
        ThemesPageController controller;
        // Narrow windows are tall enough to hold every card of the two-column grid.
        ThemesPageHost host(&store, &controller, QSize(windowWidth, windowWidth > 480 ? 800 : 1300));
        QVERIFY2(host.window, qPrintable(host.error));
        host.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        QQuickItem *card = host.find(QStringLiteral("themeCard_") + markedCard);
        QVERIFY(card);
        // The card has no width until the layout has run, and the positions below are computed
        // from its size.
        QTRY_VERIFY(card->width() > 0);
        const QImage image = host.window->grabWindow();
        // A point near the window's corner, outside the cards. name() gives "#rrggbb", so the
        // comparison ignores alpha.
        QCOMPARE(image.pixelColor(4, 4).name(), store.bgPrimary().name());
        // Centred and 10 px above the lower edge, where the card shows its plain background. Item
        // positions are used as image pixels, which holds at a device pixel ratio of 1.
        const QPointF middle = card->mapToScene(QPointF(card->width() / 2, card->height() - 10));
        QCOMPARE(image.pixelColor(middle.toPoint()).name(), store.bgCard().name());
        // Half a pixel inside the left edge, so that the point falls on the border rather than the
        // card's filling.
        const QPointF border = card->mapToScene(QPointF(0.5, card->height() - 20));
        QCOMPARE(image.pixelColor(border.toPoint()).name(), store.accentPrimary().name());
        // The row's name becomes the name of the picture, so row names should also work as file
        // names.
        QVERIFY(host.screenshot(QString::fromLatin1(QTest::currentDataTag())));
    }

    void textsFollowALocaleChange()
    {
        ThemeStore store;
        ThemesPageController controller;
        FakeCatalog catalog;
        // Gives null while the host has no catalog. It is a binding, so it is evaluated again when
        // the catalog is set below.
        ThemesPageHost host(&store, &controller, QSize(1200, 800),
                            QStringLiteral("host.catalog ? host.catalog.tr : null"));
        QVERIFY2(host.window, qPrintable(host.error));
        // False would mean that the window has no property of this name; the catalog would then
        // never reach the page.
        QVERIFY(host.window->setProperty("catalog", QVariant::fromValue(&catalog)));
        QQuickItem *title = host.find(QStringLiteral("themesTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("en:themes.title"));
        // Emits the signal directly, so the texts have changed by the time the call returns and
        // need no waiting.
        catalog.setPrefix(QStringLiteral("sv:"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("sv:themes.title"));
        // A card's description has to follow as well, not just the page title.
        QCOMPARE(host.find(QStringLiteral("themeCard_ale"))->property("description").toString(),
                 QStringLiteral("sv:themes.aleDesc"));
    }
};

QTEST_MAIN(TestThemesPage)
#include "test_themes_page.moc"
