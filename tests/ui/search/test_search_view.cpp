#include "board_services.h"

#include "board/board_access.h"
#include "board/board_data.h"

#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_page.h"
#include "search/search_session.h"
#include "services/backend/emails_api.h"
#include "services/data/table_query.h"
#include "services/data/tag_table.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QCoro/QCoroSignal>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Searches the test lets through one at a time: each waits for its turn, then asks the
// sandbox, so the order of the answers is the test's.
class SearchGate : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    bool holding = false;
    QList<int> answered;
    QSet<int> open;
    void let(int call)
    {
        open.insert(call);
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

QCoro::Task<QJsonValue> gatedSearch(QPointer<SearchGate> gate, QPointer<BackendClient> backend, int call,
                                    EmailSearch criteria)
{
    while (gate && gate->holding && !gate->open.contains(call))
        co_await qCoro(gate.data(), &SearchGate::opened);
    if (!backend)
        throw std::runtime_error("gone");
    EmailsApi api(*backend);
    const QJsonValue answer = co_await api.search(criteria);
    if (gate)
        gate->answered.append(call);
    co_return answer;
}

QCoro::Task<QList<data::Tag>> sessionTags(std::shared_ptr<BoardData> data, QString userId)
{
    co_return co_await data->tags.fetchTags(userId);
}

QCoro::Task<QJsonArray> sessionSenders(QPointer<BackendClient> backend, QString userId, QString text)
{
    EmailsApi api(*backend);
    co_return co_await api.senders(userId, text, 5);
}

} // namespace

class TestSearchView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;
        SearchGate gate;

        SearchSession &session() const
        {
            return *qobject_cast<SearchSession *>(board->panels()->controller(QStringLiteral("search")));
        }
        PanelState &panelState() const { return *board->panels(); }
        QStringList resultIds() const
        {
            QStringList ids;
            for (const SearchResult &r : session().results()->results())
                ids.append(r.id);
            return ids;
        }
        QList<data::Tag> tags()
        {
            return awaitTask(data::TagTable(services->tables).fetchTags(services->email));
        }
    };

    std::unique_ptr<View> open(const QString &theme, QSize size = QSize(1400, 860), const QString &locale = "en")
    {
        auto view = std::make_unique<View>(*m_sandbox);
        view->panels->add(QStringLiteral("filter"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/FilterPanelView.qml")));
        view->panels->add(QStringLiteral("results"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/SearchResultsColumn.qml")));
        View *raw = view.get();
        view->panels->addController(QStringLiteral("search"), [raw](BoardAccess &board) -> QObject * {
            QPointer<SearchGate> gate = &raw->gate;
            QPointer<BackendClient> backend = &raw->services->backend;
            return new SearchSession(
                board, [&board] { return sessionTags(board.data(), board.userId()); },
                [backend, &board](QString text) { return sessionSenders(backend, board.userId(), text); },
                [gate, backend](EmailSearch criteria) {
                    const int call = gate->calls++;
                    return gatedSearch(gate, backend, call, criteria);
                });
        });
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("%s", qPrintable(error));
        view->hideSystemColumns();
        if (!view->show(size, &error) || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        view->services->theme.setTheme(theme);
        view->services->catalog.setLocale(locale);
        return view;
    }

    // A sender of the mailbox with an address no other sender's starts like, and its mail.
    static QString someSender(View &view)
    {
        // Received mail only: drafts and sent mail are the user's own, whom no suggestion names.
        QStringList senders;
        for (const QJsonValue &row : view.services->emailRows(QStringLiteral("is_draft"), QStringLiteral("false"),
                                                              QStringLiteral("from_email"))) {
            const QString address = row.toObject().value(QStringLiteral("from_email")).toString();
            if (!address.isEmpty() && address.compare(view.services->email, Qt::CaseInsensitive) != 0)
                senders.append(address);
        }
        return senders.value(senders.size() / 2);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }
    void cleanupTestCase() { m_sandbox.reset(); }

    void flow_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        QTest::newRow("light") << "light" << "en";
        QTest::newRow("dark") << "dark" << "en";
        QTest::newRow("swedish") << "light" << "sv";
    }

    // Ctrl+F, a sender from the suggestions, Enter: the results lead the row; a result opens
    // beside its column and the results stay; Escape in the empty field ends it all.
    void flow()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        auto view = open(theme, QSize(1400, 860), locale);
        const QString sender = someSender(*view);
        QVERIFY(!sender.isEmpty());

        view->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view->window));
        QTest::keyClick(view->window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(view->panelState().filterOpen());
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = view->item("freeTextField")) && field->hasActiveFocus());
        // The address up to its "@": few senders share it, so the sender is among the five.
        for (const QChar c : sender.left(sender.indexOf(u'@') + 1))
            QTest::keyClick(view->window, c.toLatin1());
        QQuickItem *suggestion = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shown(suggestion = view->item("suggestion_" + sender.toLower())), 10000);
        QVERIFY(view->screenshot("search-filter-suggestions-" + QString(QTest::currentDataTag())));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(suggestion));
        QTRY_VERIFY(shown(view->item("senderChip_" + sender.toLower())));
        QCOMPARE(view->session().filter()->freeText(), QString());

        QTest::keyClick(view->window, Qt::Key_Return);
        QTRY_VERIFY(view->panelState().searchActive());
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().searching(), 10000);
        QVERIFY(view->session().results()->rowCount() > 0);
        for (const SearchResult &r : view->session().results()->results())
            QCOMPARE(r.fromEmail.toLower(), sender.toLower());
        QQuickItem *column = view->item("resultsColumn");
        QTRY_VERIFY(shown(column) && column->width() > 100);
        QQuickItem *firstCard = nullptr;
        QTRY_VERIFY(shown(firstCard = view->item("result_" + view->resultIds().at(0))));
        // First in the row: left of every column.
        const qreal resultsX = column->mapToScene({0, 0}).x();
        for (int i = 0; i < view->board->columns()->count(); ++i)
            QVERIFY(view->item("column_" + view->board->columns()->at(i)->slug()) == nullptr
                    || view->item("column_" + view->board->columns()->at(i)->slug())->mapToScene({0, 0}).x() >= resultsX);
        QVERIFY(view->screenshot("search-results-" + QString(QTest::currentDataTag())));

        const SearchResult hit = view->session().results()->results().at(0);
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(firstCard));
        QTRY_COMPARE(view->panelState().openedEmailId(), hit.id);
        QVERIFY(view->session().openedFromSearch());
        QVERIFY(view->session().results()->find(hit.id)->read);
        QTRY_VERIFY(view->board->resultsColumnWidth() > 0);
        // Beside its own column when that is shown, else beside the first one.
        QStringList shownIds;
        for (const BoardColumn *c : view->board->shownColumns())
            shownIds.append(c->boardId());
        QCOMPARE(view->panelState().openedEmailBoardId(), shownIds.contains(hit.boardId) ? hit.boardId : shownIds.first());
        QVERIFY(view->screenshot("search-result-open-" + QString(QTest::currentDataTag())));

        // The chip goes, the field is empty: Escape there closes the panel and ends the search.
        view->session().filter()->removeSender(sender.toLower());
        field->forceActiveFocus();
        QTest::keyClick(view->window, Qt::Key_Escape);
        QTRY_VERIFY(!view->panelState().filterOpen());
        QVERIFY(!view->panelState().searchActive());
        QCOMPARE(view->session().results()->rowCount(), 0);
        QTRY_COMPARE(view->board->resultsColumnWidth(), 0.0);
    }

    // The keyboard alone: "/" to the field, type, Enter, Down into the results, Down, Enter.
    void keyboardThroughResults()
    {
        auto view = open("light");
        // Window shortcuts need the window to be the active one.
        view->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view->window));
        QTest::keyClick(view->window, '/');
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = view->item("freeTextField")) && field->hasActiveFocus());
        QCOMPARE(view->session().filter()->freeText(), QString());   // the "/" opened, it typed nothing
        // A word nearly every seeded mail holds: many results.
        QTest::keyClick(view->window, 'h');
        QTest::keyClick(view->window, 'i');
        QTest::keyClick(view->window, Qt::Key_Return);
        QTRY_VERIFY(!view->session().searching() && view->session().results()->rowCount() > 1);
        QQuickItem *list = nullptr;
        QTRY_VERIFY(shown(list = view->item("resultsList")));
        QTest::keyClick(view->window, Qt::Key_Down);
        QTRY_VERIFY(list->hasActiveFocus());
        QTest::keyClick(view->window, Qt::Key_Down);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
        QTest::keyClick(view->window, Qt::Key_Return);
        QTRY_COMPARE(view->panelState().openedEmailId(), view->resultIds().at(1));
        // Escape in the list goes back to the field; the search stays.
        list->forceActiveFocus();
        QTest::keyClick(view->window, Qt::Key_Escape);
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(view->panelState().searchActive());
    }

    // A tag and a word of the body find the mail.
    void tagAndBodyWord()
    {
        auto view = open("light");
        QString tagId, emailId, word;
        for (const data::Tag &tag : view->tags()) {
            view->session().runSearch({tag.id}, {}, {});
            QTRY_VERIFY_WITH_TIMEOUT(!view->session().searching(), 10000);
            if (view->session().results()->rowCount() == 0)
                continue;
            emailId = view->resultIds().constLast();
            const QString body = view->services->emailRows("id", emailId, "body_text").at(0).toObject().value("body_text").toString();
            for (const QString &w : body.split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts)) {
                if (w.size() > word.size())
                    word = w;
            }
            tagId = tag.id;
            break;
        }
        QVERIFY(!word.isEmpty());
        view->session().runSearch({tagId}, {}, "  " + word + " ");
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().searching(), 10000);
        QVERIFY2(view->resultIds().contains(emailId), qPrintable(word));
        QCOMPARE(view->session().activeTags(), QStringList{tagId});
        QCOMPARE(view->session().filter()->selectedTagIds(), QStringList{tagId});
    }

    // A tag made elsewhere (the tags page) is offered the next time the filter opens.
    void tagMadeElsewhereIsOffered()
    {
        auto view = open("light");
        FilterPanel &filter = *view->session().filter();
        QTRY_VERIFY(!filter.allTags().isEmpty());
        const auto before = filter.allTags().size();
        data::TableQuery target(QStringLiteral("tags"));
        QJsonObject tag{{"name", "Zeta project"}, {"color", "#22C55E"}, {"user_id", view->services->email}};
        QCOMPARE(awaitTask(view->services->tables.insert(std::move(target), tag)).size(), 1);
        view->board->panels()->toggleFilter();
        QTRY_COMPARE(filter.allTags().size(), before + 1);
        filter.setTagSearchText("zeta");
        QTRY_VERIFY(shown(view->item("tagList")));
        QCOMPARE(filter.tagOptions().size(), 1);
    }

    // The newest search sets the results, whichever answers last, and `searching` lasts
    // until it has answered.
    void newestSearchWins()
    {
        auto view = open("light");
        const QString sender = someSender(*view);
        view->gate.holding = true;
        view->session().runSearch({}, {sender}, {});          // call 0
        view->session().runSearch({}, {}, "zzzqqq yyyxxx");   // call 1: no mail has these
        QCOMPARE(view->gate.calls, 2);
        view->gate.let(0);
        QTRY_COMPARE(view->gate.answered, QList<int>{0});
        QVERIFY(view->session().searching());
        QCOMPARE(view->session().results()->rowCount(), 0);
        view->gate.let(1);
        QTRY_VERIFY(!view->session().searching());
        QCOMPARE(view->session().results()->rowCount(), 0);
        QVERIFY(!view->session().failed());
        QTRY_VERIFY(shown(view->item("resultsEmpty")));
    }

    // A failed search says so and offers to try again; an empty answer is the empty state.
    void failedSearch()
    {
        auto view = open("light");
        QVERIFY(m_sandbox->addFault({{"path", "/emails/search"}, {"status", 500}, {"times", 1}}) > 0);
        view->session().runSearch({}, {someSender(*view)}, {});
        QTRY_VERIFY(!view->session().searching());
        QVERIFY(view->session().failed());
        QTRY_VERIFY(shown(view->item("resultsFailed")));
        QVERIFY(!view->session().failureText().isEmpty());
        QVERIFY(!shown(view->item("resultsEmpty")));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item("resultsRetry")));
        QTRY_VERIFY(!view->session().searching() && !view->session().failed());
        QVERIFY(view->session().results()->rowCount() > 0);
        QVERIFY(!shown(view->item("resultsFailed")));
    }

    // Nothing to search for ends the search without asking the backend.
    void emptySearchEnds()
    {
        auto view = open("light");
        view->session().runSearch({}, {someSender(*view)}, {});
        QTRY_VERIFY(!view->session().searching());
        QCOMPARE(view->gate.calls, 1);
        view->session().runSearch({}, {}, "   ");
        QCOMPARE(view->gate.calls, 1);
        QVERIFY(!view->panelState().searchActive());
        QCOMPARE(view->session().results()->rowCount(), 0);
    }

    // A result whose column is hidden opens beside the first shown column.
    void hiddenColumnResult()
    {
        auto view = open("light");
        QString sender;
        QString spamId;
        const auto boards = view->board->boards();
        for (const data::Board &b : boards) {
            if (b.slug != QLatin1String("spam"))
                continue;
            const QJsonArray rows = view->services->emailRows("board_id", b.id, "id,from_email");
            if (!rows.isEmpty()) {
                spamId = rows.at(0).toObject().value("id").toString();
                sender = rows.at(0).toObject().value("from_email").toString();
            }
        }
        if (spamId.isEmpty())
            QSKIP("the seeded mailbox holds no spam");
        view->session().runSearch({}, {sender}, {});
        QTRY_VERIFY(!view->session().searching());
        QVERIFY(view->resultIds().contains(spamId));
        view->session().openSearchResult(spamId);
        QTRY_COMPARE(view->panelState().openedEmailId(), spamId);
        QCOMPARE(view->panelState().openedEmailBoardId(), view->board->columns()->at(0)->boardId());
    }

    // The narrow layout: the filter fills the page, the results then do, with a back button.
    void narrow_data() { flow_data(); }

    void narrow()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        auto view = open(theme, QSize(420, 800), locale);
        const QString sender = someSender(*view);
        view->session().focusSearch();
        QTRY_VERIFY(shown(view->item("filterSlot")));
        view->session().filter()->chooseSender(sender.toLower());
        QVERIFY(view->screenshot("search-narrow-filter-" + QString(QTest::currentDataTag())));
        view->session().filter()->submit();
        QTRY_VERIFY(!view->panelState().filterOpen());
        QVERIFY(view->panelState().searchActive());
        QTRY_VERIFY(!view->session().searching());
        QQuickItem *list = nullptr;
        QTRY_VERIFY(shown(list = view->item("narrowResults")));
        QVERIFY(!shown(view->item("boardTabs")));
        QTRY_VERIFY(shown(view->item("resultsBack")));
        QVERIFY(view->screenshot("search-narrow-results-" + QString(QTest::currentDataTag())));
        const QString first = view->resultIds().at(0);
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item("result_" + first)));
        QTRY_COMPARE(view->panelState().openedEmailId(), first);
        QTRY_VERIFY(!shown(view->item("narrowResults")));
        // Back closes the e-mail and shows the results again; their back button ends the search.
        QVERIFY(view->panelState().goBack());
        QTRY_VERIFY(shown(view->item("narrowResults")));
        QVERIFY(view->panelState().searchActive());
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item("resultsBack")));
        QTRY_VERIFY(!view->panelState().searchActive());
        QTRY_VERIFY(shown(view->item("boardTabs")));
    }
};

// The keyboard reaches a window only while it is the active one: on the offscreen platform
// each test window is, whatever else shares the display (the viewer's HTML bodies, which would
// need one, are not part of these tests).
static int runSearchViewTests(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestSearchView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runSearchViewTests)

#include "test_search_view.moc"
