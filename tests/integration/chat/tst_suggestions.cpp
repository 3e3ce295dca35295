/*
 * Drives the suggestion manager, the highlight it fills and the marking of cards on the board
 * against a sandbox backend. One signed-in user and their mail are set up once and shared by the
 * tests, and the focus is cleared before each of them. A test stores a suggestion, points the
 * user's state at it, then opens the chat or raises the state version and waits for highlight and
 * buttons to follow. The marking tests publish to the highlight themselves and read the link rows
 * back to see what a click wrote.
 */
#include "board_services.h"

#include "fixtures/network_watch.h"
#include "fixtures/sandbox_instance.h"
#include "frame/pending_agent_message.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/card_marks.h"
#include "services/data/table_query.h"
#include "suggestions/board_marking.h"
#include "suggestions/suggestion_highlight.h"
#include "suggestions/suggestion_manager.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Text that does not parse, or is no array, comes out as an empty array, so a slip in a literal
// shows up as missing buttons or tool calls and not as a parse error.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// The fixture's client, which outlives every test: shared without being owned.
std::shared_ptr<data::TableClient> borrowed(data::TableClient &tables)
{
    // Aliases an empty owner: get() answers &tables, but no count is kept and no deleter runs. The
    // client must therefore outlive every copy of this pointer.
    return std::shared_ptr<data::TableClient>(std::shared_ptr<void>(), &tables);
}

// A connection of its own, as the chat panel holds one.
struct OwnConnection
{
    // The session stays with the caller; only the network manager and the client live and die with
    // this object.
    explicit OwnConnection(SessionSource &session) : tables(session, network) {}

    // Declared before tables, which is built on it: members are destroyed in reverse, so the
    // network manager is still there while the client goes.
    QNetworkAccessManager network;
    data::TableClient tables;
};

} // namespace

class TstSuggestions : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Empty until initTestCase, since it needs the running sandbox; declared after m_sandbox so
    // that it is destroyed first.
    std::unique_ptr<BoardServices> m_services;
    QJsonArray m_emails; // {id, thread_id} of the user's mail

    // Stores the suggestion first and its e-mail links second, because a link carries the id that
    // the first insert answers with.
    QString insertSuggestion(const QString &status, const QJsonArray &toolCalls, const QStringList &emailIds)
    {
        QJsonObject row;
        row.insert(QStringLiteral("user_id"), m_services->email);
        row.insert(QStringLiteral("status"), status);
        row.insert(QStringLiteral("tool_calls"), toolCalls);
        const QJsonArray inserted = awaitTask(m_services->tables.insert(data::TableQuery(QStringLiteral("suggestions")), row));
        const QString id = inserted.at(0).toObject().value(QStringLiteral("id")).toString();
        QJsonArray links;
        for (const QString &emailId : emailIds)
            links.append(QJsonObject{{QStringLiteral("suggestion_id"), id}, {QStringLiteral("email_id"), emailId}});
        // A suggestion without e-mails makes no second request.
        if (!links.isEmpty())
            awaitTask(m_services->tables.insert(data::TableQuery(QStringLiteral("suggestion_emails")), links));
        return id;
    }

    // Points the user's state at a suggestion and its buttons, both in one update, so a reader
    // cannot see the new focus with the old buttons. An empty id or array clears its column:
    // focus({}, {}) resets both.
    void focus(const QString &suggestionId, const QJsonArray &buttons)
    {
        data::TableQuery target(QStringLiteral("user_states"));
        target.eq(QStringLiteral("user_id"), m_services->email);
        QJsonObject changes;
        // The null is written out on purpose: a key left out of the changes would leave the old
        // focus standing in the row.
        changes.insert(QStringLiteral("focused_suggestion_id"), suggestionId.isEmpty() ? QJsonValue() : QJsonValue(suggestionId));
        changes.insert(QStringLiteral("action_buttons"), buttons.isEmpty() ? QJsonValue() : QJsonValue(buttons));
        awaitTask(m_services->tables.update(std::move(target), changes));
    }

    // Reads one row by one equality filter, or by two when column2 is given, as a link row needs.
    QJsonObject row(const QString &table, const QString &column, const QString &value, const QString &column2 = {},
                    const QString &value2 = {})
    {
        data::TableQuery query(table);
        query.select(QStringLiteral("*")).eq(column, value);
        if (!column2.isEmpty())
            query.eq(column2, value2);
        return awaitTask(m_services->tables.selectSingle(std::move(query)));
    }

    // The email argument is an e-mail's id, not an address. A flag that is null or absent reads as
    // false, the same as a card that was put back.
    bool excluded(const QString &suggestionId, const QString &email)
    {
        return row(QStringLiteral("suggestion_emails"), QStringLiteral("suggestion_id"), suggestionId,
                   QStringLiteral("email_id"), email)
            .value(QStringLiteral("is_excluded")).toBool();
    }

    QString emailId(int i) const { return m_emails.at(i).toObject().value(QStringLiteral("id")).toString(); }
    // Mail without a thread counts as a thread of its own: thread_id "t" gives "t", while a null
    // thread_id on mail "a" gives "a".
    QString threadKey(int i) const
    {
        const QJsonObject email = m_emails.at(i).toObject();
        const QString thread = email.value(QStringLiteral("thread_id")).toString();
        return thread.isEmpty() ? email.value(QStringLiteral("id")).toString() : thread;
    }

    // One chat's worth of objects. The order of the members matters: messages and highlight are
    // handed to the manager, so they are built before it and destroyed after it.
    struct Follower
    {
        PendingAgentMessage messages;
        SuggestionHighlight highlight;
        SuggestionManager manager;
        QSignalSpy posted{&messages, &PendingAgentMessage::posted};

        // Sets the user but leaves the chat closed, so a test can attach its watch before the
        // first read goes out.
        explicit Follower(BoardServices &services)
            : manager(borrowed(services.tables), services.backend, messages, highlight)
        {
            manager.setUserId(services.email);
        }
    };

private slots:
    // A failed check here makes Qt Test skip the test functions, so they may rely on the services
    // and the mail being there.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        m_services = std::make_unique<BoardServices>(m_sandbox);
        QString error;
        QVERIFY2(m_services->createSignedInUser(m_sandbox, QStringLiteral("12"), &error), qPrintable(error));
        data::TableQuery query(QStringLiteral("emails"));
        // Sorted by id, so the index of a mail follows from the data and not from whatever order
        // the server picks.
        query.select(QStringLiteral("id,thread_id")).order(QStringLiteral("id"));
        m_emails = awaitTask(m_services->tables.select(std::move(query)));
        // The tests pick mail by index, up to emailId(5).
        QVERIFY(m_emails.size() >= 6);
    }

    void init()
    {
        // Runs before every test function and every data row. Suggestions of earlier tests stay in
        // the table; without this reset a newly opened chat would load the last one focused, and
        // pollFollowsChanges could not start from nothing.
        focus({}, {});
    }

    // Only a pending suggestion is shown; one in any other state is ignored even in focus.
    void followsFocusOnOpen_data()
    {
        QTest::addColumn<QString>("status");
        // Speaks of the suggestion alone: the buttons belong to the user state and are expected in
        // all three rows.
        QTest::addColumn<bool>("shown");
        QTest::newRow("pending") << "pending" << true;
        QTest::newRow("rejected") << "rejected" << false;
        QTest::newRow("completed") << "completed" << false;
    }
    void followsFocusOnOpen()
    {
        QFETCH(QString, status);
        QFETCH(bool, shown);
        const QString id = insertSuggestion(status, jsonArray(R"([{"tool":"move_emails","arguments":{"board_slug":"clients"}}])"),
                                            {emailId(0), emailId(1)});
        focus(id, jsonArray(R"([{"id":"accept","label":"Move"},{"id":"reject","label":"Skip"}])"));

        Follower follower(*m_services);
        // Created before the chat opens, so that the first requests are seen too.
        NetworkWatch watch(m_services->network);
        QSignalSpy loaded(&follower.manager, &SuggestionManager::buttonsChanged);
        follower.manager.setChatOpen(true);
        QTRY_COMPARE(follower.manager.buttons().size(), 2);
        QVERIFY(follower.manager.buttonsShown());
        if (shown) {
            QTRY_COMPARE(follower.highlight.activeSuggestionId(), id);
            // Compared without waiting: once the suggestion is active, its e-mails, threads and
            // target board have to be there as well.
            QCOMPARE(follower.highlight.highlightedEmailIds(), (QStringList{emailId(0), emailId(1)}));
            QVERIFY(follower.highlight.highlightedThreadIds().contains(threadKey(0)));
            // Taken from the board_slug argument of the stored tool call.
            QCOMPARE(follower.highlight.targetBoardSlug(), QStringLiteral("clients"));
        } else {
            // The suggestion was read, and whatever its answer could have started after it
            // (its e-mails) has been answered too.
            QTRY_VERIFY(watch.answered({QStringLiteral("/rest/v1/suggestions?"), QStringLiteral("id=eq.") + id}));
            QTRY_VERIFY(watch.idle());
            QCOMPARE(follower.manager.suggestionId(), QString());
            QVERIFY(follower.highlight.highlightedEmailIds().isEmpty());
        }

        // Closing the chat forgets everything it showed.
        follower.manager.setChatOpen(false);
        // Also checked without waiting, so closing has to clear the state on the spot and not
        // after a round trip.
        QVERIFY(follower.highlight.activeSuggestionId().isEmpty());
        QVERIFY(follower.highlight.highlightedEmailIds().isEmpty());
        QVERIFY(!follower.manager.buttonsShown());
    }

    // A new user state version re-reads the focus: a new suggestion loads, no focus clears it.
    void pollFollowsChanges()
    {
        Follower follower(*m_services);
        NetworkWatch watch(m_services->network);
        follower.manager.setChatOpen(true);
        // The first look at the focus has been answered, and found nothing to load.
        QTRY_VERIFY(watch.answered({QStringLiteral("/rest/v1/user_states?")}));
        // Without this wait the first read could still be under way and pick up the suggestion
        // stored below, and the version change would prove nothing.
        QTRY_VERIFY(watch.idle());
        QVERIFY(follower.highlight.activeSuggestionId().isEmpty());

        const QString id = insertSuggestion(QStringLiteral("pending"),
                                            jsonArray(R"([{"tool":"forward_email","arguments":{}}])"), {emailId(2)});
        focus(id, jsonArray(R"([{"id":"accept","label":"Forward"}])"));
        // Raised only after focus() has waited for its write, so the read that this sets off finds
        // the new row.
        follower.manager.setUserStateVersion(1);
        QTRY_COMPARE(follower.highlight.activeSuggestionId(), id);
        // The forward names no board in its arguments; the highlight still needs a target, and for
        // this tool it is "complete".
        QCOMPARE(follower.highlight.targetBoardSlug(), QStringLiteral("complete"));

        follower.manager.press(QStringLiteral("accept"));
        // Busy from the moment of the press, before any answer to it can have come in.
        QVERIFY(follower.manager.busy());
        // Takes the focus away while the answer is still pending, as happens when the suggestion
        // is dealt with.
        focus({}, {});
        follower.manager.setUserStateVersion(2);
        QTRY_VERIFY(follower.highlight.activeSuggestionId().isEmpty());
        // Busy must end with the suggestion; were it to stay set, the buttons of the next one
        // would swallow their presses.
        QVERIFY(!follower.manager.busy());
        QVERIFY(follower.manager.buttons().isEmpty());
    }

    // Each answer becomes one hidden message for the agent, in the agent language; the busy
    // flag swallows a second press until new buttons arrive.
    void answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("message"); // empty: nothing is sent
        // Accepting leaves the row pending, since the message asks the agent to carry it out. Only
        // a rejection is written by the press itself.
        QTest::addColumn<QString>("statusAfter");
        QTest::newRow("accept") << "accept" << "en" << true << "Execute the suggestion, then get the next one." << "pending";
        // Qt Test reads these literals as UTF-8, so the file has to be saved in that encoding.
        QTest::newRow("accept, Swedish") << "accept" << "sv" << true << "Utför förslaget och hämta sedan nästa." << "pending";
        QTest::newRow("reject") << "reject" << "en" << true << "Skip this one. Get the next suggestion." << "rejected";
        QTest::newRow("reject, Swedish") << "reject" << "sv" << true << "Hoppa över detta. Hämta nästa förslag." << "rejected";
        // An id other than accept or reject is passed on as it stands: "later" becomes "User
        // chose: later".
        QTest::newRow("other answer") << "later" << "en" << true << "User chose: later" << "pending";
        // Accept and reject speak about a suggestion, so without one they send nothing. Another
        // answer needs none and is sent even then.
        QTest::newRow("accept without focus") << "accept" << "en" << false << QString() << "pending";
        QTest::newRow("reject without focus") << "reject" << "en" << false << QString() << "pending";
        QTest::newRow("other answer without focus") << "later" << "en" << false << "User chose: later" << "pending";
    }
    void answers()
    {
        QFETCH(QString, button);
        QFETCH(QString, language);
        QFETCH(bool, focused);
        QFETCH(QString, message);
        QFETCH(QString, statusAfter);
        const QString id = insertSuggestion(QStringLiteral("pending"),
                                            jsonArray(R"([{"tool":"move_emails","arguments":{}}])"), {emailId(3)});
        const QJsonArray buttons = jsonArray(R"([{"id":"accept","label":"Yes"},{"id":"reject","label":"No"},{"id":"later","label":"Later"}])");
        // In the unfocused rows the suggestion exists and the buttons show, but the state names no
        // suggestion.
        focus(focused ? id : QString(), buttons);

        Follower follower(*m_services);
        follower.manager.setUserLanguage(language);
        follower.manager.setChatOpen(true);
        QTRY_COMPARE(follower.manager.buttons().size(), 3);
        // The suggestion is read after the state that brought the buttons. A press in between
        // would be taken for one without focus.
        if (focused)
            QTRY_COMPARE(follower.manager.suggestionId(), id);

        // Awaits the task, where press() only starts it, so the message and the status write are
        // done when the checks begin.
        awaitTask(follower.manager.pressTask(button));
        awaitTask(follower.manager.pressTask(button)); // pressed twice quickly
        if (message.isEmpty()) {
            QCOMPARE(follower.posted.count(), 0);
            QVERIFY(!follower.manager.busy());
        } else {
            QCOMPARE(follower.posted.count(), 1);
            // Used below without a test for empty: the count above has shown that one message was
            // posted.
            const std::optional<AgentMessage> sent = follower.messages.take();
            QCOMPARE(sent->text, message);
            QVERIFY(sent->hidden);
            QVERIFY(follower.manager.busy());
        }
        // Read from the table, not from the manager, so that it shows what was really stored.
        QCOMPARE(row(QStringLiteral("suggestions"), QStringLiteral("id"), id).value(QStringLiteral("status")).toString(), statusAfter);
        // A rejection has to stamp the time as well as the status.
        if (statusAfter == QLatin1String("rejected"))
            QVERIFY(!row(QStringLiteral("suggestions"), QStringLiteral("id"), id).value(QStringLiteral("resolved_at")).toString().isEmpty());
    }

    // A click takes a marked card out of the suggestion (flagged, not deleted) and a second one
    // puts it back; a write that fails puts the board back as it was.
    void markingToggles()
    {
        const QString id = insertSuggestion(QStringLiteral("pending"),
                                            jsonArray(R"([{"tool":"move_emails","arguments":{"board_slug":"projects"}}])"),
                                            {emailId(4), emailId(5)});
        BoardPage page;
        BoardContents &contents = page.contents();
        CardMarks &marks = *page.marks();
        SuggestionHighlight highlight;
        // The marking exists before the publish below, so it learns of the suggestion by signal.
        // The user comes through a callback.
        BoardMarking marking(highlight, page.access(), borrowed(m_services->tables), [this] { return m_services->email; });
        // Stands in for the manager: the marking depends on the highlight alone, so no chat is
        // needed here.
        highlight.publish(id, {emailId(4), emailId(5)}, {threadKey(4), threadKey(5)}, QStringLiteral("projects"));
        QVERIFY(marks.markingMode());
        QCOMPARE(marks.levitateColor(), QColor(QStringLiteral("#666"))); // no boards read: no colour known
        QVERIFY(contents.context().markedEmailIds.contains(emailId(4)));

        // Hides the method of the same name and fixes the suggestion id; this-> is what keeps it
        // from calling itself.
        auto excluded = [&](const QString &email) { return this->excluded(id, email); };
        QSignalSpy settled(&marking, &BoardMarking::toggleSettled);
        marks.toggle(emailId(4));
        // The mark goes at once, before the write has been answered.
        QVERIFY(!contents.context().markedEmailIds.contains(emailId(4)));
        // Waits for the next toggleSettled, so the row read after it holds the result of this
        // click and not of the one before.
        QVERIFY(settled.wait());
        QVERIFY(excluded(emailId(4)));

        marks.toggle(emailId(4));
        QVERIFY(settled.wait());
        QVERIFY(contents.context().markedEmailIds.contains(emailId(4)));
        QVERIFY(!excluded(emailId(4)));

        // Fails one request on the link table, which the click's write uses up. The excluded()
        // read further down has the same path and would fail as well if times were higher.
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/rest/v1/suggestion_emails*")},
                                               {QStringLiteral("status"), 503}, {QStringLiteral("times"), 1}}));
        marks.toggle(emailId(5));
        QVERIFY(!contents.context().markedEmailIds.contains(emailId(5)));
        QVERIFY(settled.wait());
        QVERIFY(contents.context().markedEmailIds.contains(emailId(5)));
        // The rollback has to restore the thread's mark too, not just the e-mail's.
        QVERIFY(contents.context().markedThreadIds.contains(threadKey(5)));
        QVERIFY(!excluded(emailId(5)));
        m_sandbox.clearFaults();

        // The suggestion goes away: the board leaves marking mode.
        highlight.clear();
        QVERIFY(!marks.markingMode());
    }

    // The chat's connection goes with the chat, which may close while a click's write runs:
    // the marking shares the connection, so the write still lands.
    void markingWriteOutlivesTheChat()
    {
        const QString id = insertSuggestion(QStringLiteral("pending"),
                                            jsonArray(R"([{"tool":"move_emails","arguments":{"board_slug":"projects"}}])"),
                                            {emailId(2)});
        auto connection = std::make_shared<OwnConnection>(m_services->auth);
        BoardPage page;
        SuggestionHighlight highlight;
        // Points at the client but owns the whole OwnConnection, so the network manager under the
        // client is kept alive as well.
        auto marking = std::make_unique<BoardMarking>(highlight, page.access(),
                                                      std::shared_ptr<data::TableClient>(connection, &connection->tables),
                                                      [this] { return m_services->email; });
        // From here on the marking holds the last reference, as when the chat has closed.
        connection.reset();
        highlight.publish(id, {emailId(2)}, {threadKey(2)}, QStringLiteral("projects"));
        page.marks()->toggle(emailId(2));
        // No event loop has run since the click, so its answer cannot have arrived. Whatever the
        // write still needs must now be held by the write itself.
        marking.reset();
        // With the marking gone there is no signal left to wait for, so the row is polled through
        // the fixture's own connection.
        QTRY_VERIFY(excluded(id, emailId(2)));
    }

    // A manager whose chat is gone still reads with the connection it shares.
    void managerKeepsItsConnection()
    {
        const QString id = insertSuggestion(QStringLiteral("pending"),
                                            jsonArray(R"([{"tool":"move_emails","arguments":{}}])"), {emailId(3)});
        focus(id, jsonArray(R"([{"id":"accept","label":"Yes"}])"));
        auto connection = std::make_shared<OwnConnection>(m_services->auth);
        PendingAgentMessage messages;
        SuggestionHighlight highlight;
        SuggestionManager manager(std::shared_ptr<data::TableClient>(connection, &connection->tables),
                                  m_services->backend, messages, highlight);
        // Dropped before the chat opens, so even the first read depends on the manager's share.
        connection.reset();
        manager.setUserId(m_services->email);
        manager.setChatOpen(true);
        QTRY_COMPARE(manager.suggestionId(), id);
        QCOMPARE(highlight.highlightedEmailIds(), QStringList{emailId(3)});
    }
};

QTEST_MAIN(TstSuggestions)
#include "tst_suggestions.moc"
