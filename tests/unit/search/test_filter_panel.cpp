/*
 * Drives the search filter panel through typing, choosing, Escape, clearing and presses outside,
 * and checks what it shows and which signals it sends. The panel gets two functions: one returns
 * the tag list at once, the other records each sender request and leaves it waiting. A test then
 * releases the requests by number, in the order it wants, with an answer or a failure, which makes
 * late and overtaking answers repeatable. A request has to be seen in the script's list before it
 * is released, because its number is its place in that list. Script and tags are made anew for
 * each test.
 */
#include "search/filter_panel.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QCoro/QCoroSignal>

using namespace tarvexa;

namespace {

// Sender answers the test hands out one by one, in any order, to the requests the panel made.
class SenderScript : public QObject
{
    Q_OBJECT
public:
    // The index of a text here is its request number, counted from 0; askedAt runs parallel to it
    // with the clock's milliseconds.
    QStringList asked;
    QList<qint64> askedAt;
    QElapsedTimer clock;
    QHash<int, QJsonArray> answers;
    QSet<int> failing;
    QSet<int> released;

    // Answer and failure are stored before the signal is sent, so a coroutine woken by it finds
    // them in place. An answer given along with a failure is not returned.
    void release(int request, const QJsonArray &answer = {}, bool fail = false)
    {
        answers.insert(request, answer);
        if (fail)
            failing.insert(request);
        released.insert(request);
        Q_EMIT releasedOne();
    }

Q_SIGNALS:
    void releasedOne();
};

// The script is held by a guarded pointer passed by value, so the coroutine keeps its own copy and
// sees null once the script has been deleted.
QCoro::Task<QJsonArray> scriptedAnswer(QPointer<SenderScript> script, int request)
{
    // The signal wakes every waiting request, whichever one was released, so each looks for its
    // own number and waits again if it is not there. A request released before it begins to wait
    // passes straight through.
    while (script && !script->released.contains(request))
        co_await qCoro(script.data(), &SenderScript::releasedOne);
    // The exception reaches the panel when it awaits the task, as a failed request would.
    if (!script || script->failing.contains(request))
        throw std::runtime_error("refused");
    co_return script->answers.value(request);
}

// The task has finished by the time it is returned, so a panel can have its tags without a turn of
// the event loop.
QCoro::Task<QList<data::Tag>> tagsNow(QList<data::Tag> tags)
{
    co_return tags;
}

data::Tag tag(const QString &id, const QString &name)
{
    data::Tag t;
    t.id = id;
    t.name = name;
    t.color = QStringLiteral("#EF4444");
    return t;
}

QJsonArray senders(const QStringList &addresses)
{
    QJsonArray list;
    for (const QString &address : addresses)
        list.append(QJsonObject{{"email", address}, {"name", address.section('@', 0, 0)}, {"count", 3}});
    return list;
}

QStringList suggested(const FilterPanel &panel)
{
    QStringList out;
    for (const QVariant &entry : panel.suggestions())
        out.append(entry.toMap().value("email").toString());
    return out;
}

} // namespace

class TestFilterPanel : public QObject
{
    Q_OBJECT

    SenderScript *m_script = nullptr;
    // The panel's tag function reads this list on each call, so a change made during a test shows
    // up at the next read.
    QList<data::Tag> m_tags;

    std::unique_ptr<FilterPanel> makePanel()
    {
        QPointer<SenderScript> script = m_script;
        auto panel = std::make_unique<FilterPanel>(
            [this] { return tagsNow(m_tags); },
            [script](QString text) {
                script->asked.append(text);
                script->askedAt.append(script->clock.elapsed());
                // The text has been appended already, so the size less one is this request's
                // number: the first request gets 0.
                return scriptedAnswer(script, int(script->asked.size()) - 1);
            });
        return panel;
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so request
    // numbers start at 0 each time.
    void init()
    {
        m_script = new SenderScript;
        m_script->clock.start();
        m_tags = {tag("t1", "Beta"), tag("t2", "Gamma"), tag("t3", "alpha beta")};
    }
    // The panel is local to the test function and is gone by now, so the script outlives it.
    void cleanup() { delete m_script; }

    // Two letters wait for the 200 ms after the last keystroke, then ask once for them.
    void debounce()
    {
        auto panel = makePanel();
        panel->setFreeText("j");
        panel->setFreeText("jo");
        const qint64 typed = m_script->clock.elapsed();
        QVERIFY(panel->suggestionPending());
        QTRY_COMPARE(m_script->asked, QStringList{"jo"});
        // The timer starts just before the typing time is read, and both times are cut to whole
        // milliseconds. Started at 9.9 and read at 10.0, a wait of 200 ends at 209.9, which reads
        // as 209 - 10 = 199; hence the one millisecond of slack.
        QVERIFY(m_script->askedAt.at(0) - typed >= FilterPanel::kSuggestionDelayMs - 1);
        m_script->release(0, senders({"jo@a.example"}));
        QTRY_COMPARE(suggested(*panel), QStringList{"jo@a.example"});
        QVERIFY(panel->suggestionsShown());
    }

    // Text with a blank (or none) asks for nothing and hides what was suggested.
    void blankRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two words") << "jo hn";
        QTest::newRow("only blanks") << "   ";
        QTest::newRow("empty") << "";
        QTest::newRow("tab inside") << "jo\thn";
    }

    void blankRule()
    {
        QFETCH(QString, text);
        auto panel = makePanel();
        // Suggestions are brought up first, so that there is something for the blank text to hide.
        panel->setFreeText("jo");
        QTRY_COMPARE(m_script->asked.size(), 1);
        m_script->release(0, senders({"jo@a.example"}));
        QTRY_VERIFY(panel->suggestionsShown());
        panel->setFreeText(text);
        QVERIFY(!panel->suggestionPending());
        QVERIFY(!panel->suggestionsShown());
        QVERIFY(panel->suggestions().isEmpty());
    }

    // A word typed while a blank answer is still out: the late answer stays unshown.
    void lateAnswerAfterBlank()
    {
        auto panel = makePanel();
        panel->setFreeText("jo");
        QTRY_COMPARE(m_script->asked.size(), 1);
        panel->setFreeText("jo hn");
        m_script->release(0, senders({"jo@a.example"}));
        // The released request gets its chance to resume here; without that the checks would pass
        // before the answer had arrived.
        QCoreApplication::processEvents();
        QVERIFY(!panel->suggestionsShown());
        QVERIFY(panel->suggestions().isEmpty());
    }

    // The newest request's answer is shown, whichever answers last.
    void newestSuggestionsWin()
    {
        auto panel = makePanel();
        QSignalSpy changes(panel.get(), &FilterPanel::suggestionsChanged);
        panel->setFreeText("an");
        QTRY_COMPARE(m_script->asked.size(), 1);
        panel->setFreeText("ann");
        // Waiting for the second request makes sure that both are out at once; typing "ann" within
        // the delay would otherwise replace "an" before it was asked.
        QTRY_COMPARE(m_script->asked.size(), 2);
        m_script->release(1, senders({"anna@b.example"}));
        QTRY_COMPARE(suggested(*panel), QStringList{"anna@b.example"});
        m_script->release(0, senders({"andy@c.example", "anders@d.example"}));
        QCoreApplication::processEvents();
        QCOMPARE(suggested(*panel), QStringList{"anna@b.example"});
        // Only the newest may fail the list away, too.
        panel->setFreeText("anna");
        QTRY_COMPARE(m_script->asked.size(), 3);
        // Request 2 is the newest, so its failure empties the list that still held the answer to
        // request 1.
        m_script->release(2, {}, true);
        QTRY_VERIFY(panel->suggestions().isEmpty());
    }

    // A suggested sender becomes a chip and the field empties.
    void chooseSender()
    {
        auto panel = makePanel();
        QSignalSpy focus(panel.get(), &FilterPanel::freeTextFocusWanted);
        panel->setFreeText("jo");
        QTRY_COMPARE(m_script->asked.size(), 1);
        m_script->release(0, senders({"jo@a.example", "joe@b.example"}));
        QTRY_VERIFY(panel->suggestionsShown());
        QCOMPARE(panel->freeTextPlaceholderKey(), QString("filter.searchPlaceholder"));
        panel->chooseSender("joe@b.example");
        // Choosing the same sender twice keeps one chip, yet the focus is asked for both times.
        panel->chooseSender("joe@b.example");
        QCOMPARE(panel->selectedSenders(), QStringList{"joe@b.example"});
        QCOMPARE(panel->freeText(), QString());
        QVERIFY(!panel->suggestionsShown());
        QCOMPARE(focus.size(), 2);
        QCOMPARE(panel->freeTextPlaceholderKey(), QString("filter.addMoreOrSearch"));
        QVERIFY(panel->hasFilters());
    }

    // Enter with only a tag searches with that tag and nothing else.
    void enterWithOnlyATag()
    {
        auto panel = makePanel();
        QSignalSpy search(panel.get(), &FilterPanel::searchRequested);
        panel->chooseTag("t2");
        // Blanks alone count as no text: the third argument of the search arrives as an empty
        // string, after the tag ids and the senders.
        panel->setFreeText("   ");
        panel->submit();
        QCOMPARE(search.size(), 1);
        QCOMPARE(search.at(0).at(0).toStringList(), QStringList{"t2"});
        QCOMPARE(search.at(0).at(1).toStringList(), QStringList{});
        QCOMPARE(search.at(0).at(2).toString(), QString());
    }

    void tagPicker()
    {
        auto panel = makePanel();
        QCOMPARE(panel->tagPlaceholderKey(), QString("filter.searchTags"));
        QVERIFY(!panel->tagListShown());
        // The match ignores case and may start anywhere in the name, so "BET" finds "Beta" and
        // "alpha beta" but not "Gamma".
        panel->setTagSearchText("BET");
        QVERIFY(panel->tagListShown());
        QCOMPARE(panel->tagOptions().size(), 2);   // "Beta" and "alpha beta", in list order
        QCOMPARE(panel->tagOptions().at(0).toMap().value("id").toString(), QString("t1"));
        panel->chooseTag("t1");
        QCOMPARE(panel->tagSearchText(), QString());
        QVERIFY(!panel->tagListShown());
        QCOMPARE(panel->tagPlaceholderKey(), QString("filter.addMoreTags"));
        panel->openTagList();
        // The search text is empty again, so all three tags match, less the chosen t1.
        QCOMPARE(panel->tagOptions().size(), 2);   // the chosen one is no option any more
        panel->tagEscape();
        QVERIFY(!panel->tagListShown());
        // A selected id without a known tag shows no chip.
        panel->setActive({"t1", "gone"}, {});
        QCOMPARE(panel->selectedTags().size(), 1);
    }

    // Backspace in the empty tag field takes the last chip; with text it is the text's.
    void backspace()
    {
        auto panel = makePanel();
        panel->chooseTag("t1");
        panel->chooseTag("t2");
        // With "g" in the field the key leaves both chips alone; after the field is emptied it
        // removes t2, the one added last.
        panel->setTagSearchText("g");
        panel->tagBackspace();
        QCOMPARE(panel->selectedTagIds(), (QStringList{"t1", "t2"}));
        panel->setTagSearchText("");
        panel->tagBackspace();
        QCOMPARE(panel->selectedTagIds(), QStringList{"t1"});
    }

    // Escape hides the suggestions; with nothing chosen and no text it closes the panel.
    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tagId");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("closes");
        QTest::newRow("empty") << "" << "" << "" << true;
        QTest::newRow("text") << "budget" << "" << "" << false;
        QTest::newRow("tag") << "" << "t1" << "" << false;
        QTest::newRow("sender") << "" << "" << "jo@a.example" << false;
    }

    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, tagId);
        QFETCH(QString, sender);
        QFETCH(bool, closes);
        auto panel = makePanel();
        QSignalSpy close(panel.get(), &FilterPanel::closeRequested);
        if (!tagId.isEmpty())
            panel->chooseTag(tagId);
        if (!sender.isEmpty())
            panel->chooseSender(sender);
        // Choosing a sender empties the free text, so the text is set after the choices.
        panel->setFreeText(text);
        panel->freeTextEscape();
        QCOMPARE(close.size(), closes ? 1 : 0);
    }

    // Clear empties everything and says so; without filters it is disabled.
    void clear()
    {
        auto panel = makePanel();
        QSignalSpy cleared(panel.get(), &FilterPanel::cleared);
        // Nothing is set yet, so this first call has to send no signal; the count after the second
        // call then belongs to that call alone.
        panel->clear();
        QCOMPARE(cleared.size(), 0);
        panel->chooseTag("t1");
        panel->chooseSender("jo@a.example");
        // Typing starts the delay for a request, and clearing has to cancel it too, or suggestions
        // would come up for text that is gone.
        panel->setFreeText("word");
        panel->clear();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!panel->hasFilters());
        QVERIFY(!panel->suggestionPending());
        QVERIFY(panel->selectedTagIds().isEmpty() && panel->selectedSenders().isEmpty());
    }

    // A tag made elsewhere is offered after the list is read again.
    void readsTagsAgain()
    {
        auto panel = makePanel();
        QTRY_COMPARE(panel->allTags().size(), 3);
        // The change is made in the test's list alone; the panel keeps its three tags until
        // readTags is called.
        m_tags.append(tag("t4", "Zeta"));
        panel->readTags();
        QTRY_COMPARE(panel->allTags().size(), 4);
        panel->setTagSearchText("zet");
        QCOMPARE(panel->tagOptions().size(), 1);
    }

    // Presses outside close what they are outside of.
    void pressOutside()
    {
        auto panel = makePanel();
        panel->setFreeText("jo");
        QTRY_COMPARE(m_script->asked.size(), 1);
        m_script->release(0, senders({"jo@a.example"}));
        QTRY_VERIFY(panel->suggestionsShown());
        panel->openTagList();
        // The first flag says the press was inside the free text part, the second that it was
        // inside the tag part. A part whose flag is false closes, the other stays as it is.
        panel->pressed(true, false);
        QVERIFY(panel->suggestionsShown());
        QVERIFY(!panel->tagListShown());
        panel->openTagList();
        panel->pressed(false, true);
        QVERIFY(!panel->suggestionsShown());
        QVERIFY(panel->tagListShown());
        // Focusing the field shows them again.
        panel->freeTextFocused();
        // No further request has been answered, so the list shown again is the one received before
        // it was hidden.
        QVERIFY(panel->suggestionsShown());
    }
};

QTEST_GUILESS_MAIN(TestFilterPanel)
#include "test_filter_panel.moc"
