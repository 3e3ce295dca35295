/*
 * Drives ComposeForm without a view: the tests fill it through populate, its recipient lists and
 * its file list, type by editing the document it exposes, and report the caret through
 * setBodySelection. What the form asks of its surroundings, such as sending, closing or moving the
 * caret, is read from signal spies, so a spy has to exist before the call it watches. The body is
 * read back through the compose helpers, which tell agent spans from the user's own text. Each
 * test builds its own form; the only shared value is the constant quote.
 */
#include "compose/compose_body.h"
#include "compose/compose_bodies.h"
#include "compose/compose_form.h"
#include "i18n/message_catalog.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <memory>
#include <vector>

using namespace tarvexa;

namespace {

// Computed during static initialisation, before QTEST_MAIN creates the application object, so
// quotedReplyBody must keep working without one. The body has two lines so that the quote test can
// see whether the line break survives.
const QString kQuote = compose::quotedReplyBody([] {
    data::Email email;
    email.fromEmail = QStringLiteral("ann@example.com");
    email.fromName = QStringLiteral("Ann");
    email.bodyText = QStringLiteral("first line\nsecond line");
    return email;
}());

// Position counts document characters. The document ends in a paragraph separator that
// characterCount() includes, so the last place to type is characterCount() - 1. Past that,
// setPosition only warns and leaves the new cursor at 0, and the text would land at the start.
void type(QTextDocument *document, int position, const QString &text)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.insertText(text);   // as the text area types: in the format before the caret
}

// The form's five lists under the model tester while a test drives them.
struct FormModelTesters
{
    // Declare this after the form: locals are destroyed in reverse order, so the testers then go
    // before the models they watch. Each tester checks its model on construction and again on the
    // model's signals, and a broken model rule fails the running test.
    explicit FormModelTesters(ComposeForm &form)
    {
        // The element type is spelled out so that each list pointer converts to the common base; a
        // bare braced list is deduced only when its elements share one type.
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
                 form.to(), form.cc(), form.bcc(), form.files(), form.refs()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    // Held by pointer because a QObject can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

} // namespace

// The form's own rules: when it may send, when closing would lose something, agent spans,
// filling and emptying, and what it hands over.
class TestComposeForm : public QObject
{
    Q_OBJECT

private slots:
    // Sending needs at least one To address, no send in progress and no implausible address in the
    // lists, Bcc included. The form starts out unable to send, so pasting into Cc alone changes
    // nothing.
    void canSendFollowsToSendingAndInvalidAddresses()
    {
        ComposeForm form;
        FormModelTesters testers(form);
        // An English-only catalog fixes the language, so the message about the invalid address can
        // be compared word for word.
        MessageCatalog catalog(QStringList{QStringLiteral("en")}, MessageCatalog::builtInTables());
        form.setCatalog(&catalog);
        QSignalSpy changes(&form, &ComposeForm::canSendChanged);
        QVERIFY(!form.canSend());
        form.cc()->paste(QStringLiteral("cc@example.com"));
        QVERIFY(!form.canSend());                        // To is what counts
        form.to()->paste(QStringLiteral("to@example.com"));
        QVERIFY(form.canSend());
        form.setSending(true);
        QVERIFY(!form.canSend());
        form.setSending(false);
        QVERIFY(form.canSend());
        form.bcc()->paste(QStringLiteral("oops@nowhere"));
        QVERIFY(!form.canSend());
        QCOMPARE(form.invalidAddress(), QStringLiteral("oops@nowhere"));
        QCOMPARE(form.invalidMessage(), QStringLiteral("Check the address: oops@nowhere"));
        QSignalSpy sends(&form, &ComposeForm::sendRequested);
        // The refusal sits in send() itself, so a caller that skips canSend still gets no
        // sendRequested.
        form.send(false);
        QCOMPARE(sends.count(), 0);
        form.bcc()->remove(0);
        QVERIFY(form.canSend());
        QCOMPARE(form.invalidAddress(), QString());
        form.send(true);
        QCOMPARE(sends.count(), 1);
        QCOMPARE(sends.at(0).at(0).toBool(), true);
        // One signal per real change of the answer: To pasted (true), sending on (false), sending
        // off (true), bad Bcc (false), Bcc removed (true). The Cc paste left the answer at false
        // and must not be counted.
        QCOMPARE(changes.count(), 5);
    }

    // What counts as content depends on the mode. In a new message a recipient or a non-blank
    // subject is enough; in a reply those two don't count and the body decides; in a forward the
    // forwarded block itself is left out of account.
    void hasContent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("content");
        // Built once and used by both forward rows, so the note above the block is the only
        // difference in their bodies.
        const QString forwarded = compose::forwardBody({data::Email{}});
        QTest::newRow("new, empty") << "new" << QVariantMap{} << false;
        QTest::newRow("new, only To") << "new" << QVariantMap{{"to", QStringList{"a@b.se"}}} << true;
        QTest::newRow("new, only subject") << "new" << QVariantMap{{"subject", " Hi "}} << true;
        QTest::newRow("new, blank subject") << "new" << QVariantMap{{"subject", "  "}} << false;
        QTest::newRow("reply, recipients and subject only")
            << "reply" << QVariantMap{{"to", QStringList{"a@b.se"}}, {"subject", "Re: x"}} << false;
        // Unlike the forwarded block, a quote on its own does count as content.
        QTest::newRow("reply holding only the quote") << "reply" << QVariantMap{{"body", kQuote}} << true;
        QTest::newRow("reply, blank lines") << "reply" << QVariantMap{{"body", "\n \n"}} << false;
        QTest::newRow("forward with only the forwarded block")
            << "forward" << QVariantMap{{"body", forwarded}, {"subject", "Fwd: x"}} << false;
        QTest::newRow("forward with a note above")
            << "forward" << QVariantMap{{"body", "FYI" + forwarded}} << true;
    }
    void hasContent()
    {
        QFETCH(QString, mode);
        QFETCH(QVariantMap, values);
        QFETCH(bool, content);
        ComposeForm form;
        form.setMode(mode);
        form.populate(values);
        QCOMPARE(form.hasContent(), content);

        QSignalSpy closes(&form, &ComposeForm::closeRequested);
        // Closing takes one of two paths: with content the form raises its question and holds back
        // closeRequested, without content it emits closeRequested at once and shows no question.
        form.requestClose();
        QCOMPARE(form.confirmShown(), content);
        QCOMPARE(closes.count(), content ? 0 : 1);
    }

    // The mode is reply and nothing else is filled in, so only the body could count. The text goes
    // in at the document's end, right behind the new span's start, and so takes on the span's
    // format.
    void agentSpansAreNotContent()
    {
        ComposeForm form;
        form.setMode(QStringLiteral("reply"));
        form.insertExtendSpan();
        type(form.document(), form.document()->characterCount() - 1, QStringLiteral("be polite"));
        QVERIFY(!form.hasContent());
    }

    // triggerCloseConfirm raises the question even on an empty form. Both answers hide it, but
    // only dontSave asks for the discard: the final count of 1 shows that clearConfirm emitted
    // none.
    void closeQuestion()
    {
        ComposeForm form;
        QSignalSpy discards(&form, &ComposeForm::discardRequested);
        form.triggerCloseConfirm();
        QVERIFY(form.confirmShown());
        form.clearConfirm();
        QVERIFY(!form.confirmShown());
        form.triggerCloseConfirm();
        form.dontSave();
        QVERIFY(!form.confirmShown());
        QCOMPARE(discards.count(), 1);
    }

    void spanWithoutSelectionIsAppended()
    {
        ComposeForm form;
        form.populate({{QStringLiteral("body"), QStringLiteral("Hello Ann")}});
        QSignalSpy focus(&form, &ComposeForm::focusBodyRequested);
        QSignalSpy caret(&form, &ComposeForm::bodyCaretRequested);
        // Equal ends mean a caret without a selection. The span then goes to the end of the body
        // and not to position 2.
        form.setBodySelection(2, 2);
        form.insertExtendSpan();
        QCOMPARE(focus.count(), 1);
        QCOMPARE(caret.count(), 1);
        const int position = caret.at(0).at(0).toInt();
        QCOMPARE(position, form.document()->characterCount() - 1);
        type(form.document(), position, QStringLiteral("make it longer"));
        QCOMPARE(compose::agentSpanTexts(form.document()), QStringList{"make it longer"});
        QCOMPARE(compose::bodyTextWithoutSpans(form.document()), QStringLiteral("Hello Ann"));
        // The form data keeps the span's text, joined to the body without a space, whereas
        // bodyTextWithoutSpans leaves it out.
        QCOMPARE(form.formData().bodyText, QStringLiteral("Hello Annmake it longer"));
    }

    void spanReplacesTheSelection()
    {
        ComposeForm form;
        form.populate({{QStringLiteral("body"), QStringLiteral("Dear Ann,\nTODO\nRegards")}});
        // An offset in bodyText serves here as a document position, which works because line
        // breaks take one character in both. "Dear Ann," is 9 characters and its break 1, so start
        // is 10.
        const int start = compose::bodyText(form.document()).indexOf(QStringLiteral("TODO"));
        // The ends arrive as 14 and 10, so the form has to order them before it replaces the
        // range.
        form.setBodySelection(start + 4, start);   // selected backwards
        QSignalSpy caret(&form, &ComposeForm::bodyCaretRequested);
        form.insertExtendSpan();
        QCOMPARE(caret.at(0).at(0).toInt(), start + 1);   // after the zero-width space
        type(form.document(), start + 1, QStringLiteral("thank her"));
        QCOMPARE(compose::agentSpanTexts(form.document()), QStringList{"thank her"});
        // Only the selected word went; the line breaks on both sides of it stay and leave an empty
        // line.
        QCOMPARE(compose::bodyTextWithoutSpans(form.document()), QStringLiteral("Dear Ann,\n\nRegards"));
        // Text typed outside the span stays outside.
        type(form.document(), 0, QStringLiteral(">"));
        QCOMPARE(compose::agentSpanTexts(form.document()), QStringList{"thank her"});
    }

    // The button has two roles. Outside agent mode it opens a span; in agent mode it gathers the
    // span texts, removes the spans from the body and emits extendSubmitted with the remaining
    // body and the joined instructions.
    void agentButtonCollectsAndSubmits()
    {
        ComposeForm form;
        form.populate({{QStringLiteral("body"), QStringLiteral("Draft text\nmore")}});
        QSignalSpy submitted(&form, &ComposeForm::extendSubmitted);
        form.setBodySelection(0, 0);
        form.agentButton();
        QVERIFY(form.extendMode());
        type(form.document(), form.document()->characterCount() - 1, QStringLiteral("  shorter  "));
        form.setBodySelection(6, 10);   // a second span in place of "text"
        form.insertExtendSpan();
        // The span begins at 6 with its zero-width space, so typing starts at 7. At 6 the text
        // would take the format of the character before the span and stay outside it.
        type(form.document(), 7, QStringLiteral("friendlier\nplease"));
        // Span texts come trimmed and in document order, not in the order they were added. The
        // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(compose::agentSpanTexts(form.document()), (QStringList{"friendlier\nplease", "shorter"}));

        form.agentButton();
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("Draft \nmore"));
        QCOMPARE(submitted.at(0).at(1).toString(), QStringLiteral("friendlier\nplease shorter"));
        QVERIFY(form.extendLoading());
        QVERIFY(!form.extendMode());
        // The span continued over two lines went with its line break; the user's text stayed.
        QCOMPARE(compose::bodyText(form.document()), QStringLiteral("Draft \nmore"));

        // Nothing more goes out while the agent works.
        form.setExtendMode(true);
        // This span is typed while the agent is still working. The refused press leaves it in
        // place, so once loading is cleared the next press submits it and the count goes from 1 to
        // 2.
        form.insertExtendSpan();
        type(form.document(), form.document()->characterCount() - 1, QStringLiteral("again"));
        form.agentButton();
        QCOMPARE(submitted.count(), 1);
        form.setExtendLoading(false);
        form.agentButton();
        QCOMPARE(submitted.count(), 2);
    }

    // A span holding only blanks yields no instruction. The second press then submits nothing,
    // removes the span and leaves agent mode.
    void agentButtonWithEmptySpansLeavesAgentMode()
    {
        ComposeForm form;
        form.populate({{QStringLiteral("body"), QStringLiteral("Keep me")}});
        QSignalSpy submitted(&form, &ComposeForm::extendSubmitted);
        form.agentButton();
        type(form.document(), form.document()->characterCount() - 1, QStringLiteral("   "));
        QCOMPARE(compose::agentSpanTexts(form.document()), QStringList());
        form.agentButton();
        QVERIFY(!form.extendMode());
        QCOMPARE(submitted.count(), 0);
        // Compared as raw plain text, so a zero-width space left behind by the span would fail the
        // test.
        QCOMPARE(form.document()->toPlainText(), QStringLiteral("Keep me"));
    }

    // A key missing from the map leaves its field alone: the second populate carries only Cc, and
    // everything from the first is still there afterwards.
    void populateReplacesOnlyWhatIsGiven()
    {
        ComposeForm form;
        FormModelTesters testers(form);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        // Closing flushes the five bytes to disk before addFiles looks at the file; the size is
        // compared further down.
        file.close();
        // Of the four URLs two are taken: the same file counts twice, while the missing path and
        // the web address are skipped.
        form.addFiles({QUrl::fromLocalFile(file.fileName()), QUrl::fromLocalFile(file.fileName()),
                       QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing"))),
                       QUrl(QStringLiteral("https://example.com/x.txt"))});
        QCOMPARE(form.files()->count(), 2);
        form.to()->setPendingText(QStringLiteral("half-typed"));
        // Giving To also drops the half-typed text. The size arrives as a string and must come out
        // as the number 2048. In the body the tags act as markup, yet the plain line feed still
        // ends a line.
        form.populate({{QStringLiteral("to"), QStringList{"Ann@Example.com"}},
                       {QStringLiteral("subject"), QStringLiteral("Re: Hi")},
                       {QStringLiteral("showBcc"), true},
                       {QStringLiteral("attachmentRefs"),
                        QVariantList{QVariantMap{{"provider_message_id", "pm1"}, {"attachment_id", "a1"},
                                                 {"filename", "plan.pdf"}, {"mime_type", "application/pdf"},
                                                 {"size", "2048"}}}},
                       {QStringLiteral("body"), QStringLiteral("line one\nline <b>two</b>")}});
        form.populate({{QStringLiteral("cc"), QStringList{"cc@example.com"}}});
        const compose::ComposeFormData data = form.formData();
        QCOMPARE(data.to, QStringList{"ann@example.com"});
        QCOMPARE(data.cc, QStringList{"cc@example.com"});
        QCOMPARE(form.to()->pendingText(), QString());
        QCOMPARE(data.subject, QStringLiteral("Re: Hi"));
        QVERIFY(form.showBcc());
        QCOMPARE(data.bodyText, QStringLiteral("line one\nline two"));
        QCOMPARE(data.refs.size(), 1);
        QCOMPARE(data.refs.at(0), (compose::AttachmentRef{"pm1", "a1", "plan.pdf", "application/pdf", 2048}));
        QCOMPARE(data.files.size(), 2);
        QCOMPARE(data.files.at(0).name, QStringLiteral("notes.txt"));
        QCOMPARE(data.files.at(0).size, 5);
        QCOMPARE(data.files.at(0).mediaType, QStringLiteral("text/plain"));

        form.removeFile(0);
        form.removeRef(0);
        QCOMPARE(form.files()->count(), 1);
        QCOMPARE(form.refs()->count(), 0);

        // Switches on the flags that reset has to clear, since they start out off; showBcc is
        // still on from the first populate.
        form.setDragOver(true);
        form.agentButton();
        form.setExtendLoading(true);
        form.triggerCloseConfirm();
        form.reset();
        const compose::ComposeFormData empty = form.formData();
        QVERIFY(empty.to.isEmpty() && empty.cc.isEmpty() && empty.bcc.isEmpty());
        QVERIFY(empty.subject.isEmpty() && empty.bodyText.isEmpty());
        QVERIFY(empty.files.isEmpty() && empty.refs.isEmpty());
        QVERIFY(!form.showBcc() && !form.dragOver() && !form.extendMode() && !form.extendLoading()
                && !form.confirmShown());
    }

    // In the document the quote is a table cell with a left border, which is why the test looks
    // for a table around the cursor.
    void quoteStaysAQuoteAndKeepsItsLines()
    {
        ComposeForm form;
        form.populate({{QStringLiteral("body"), kQuote}});
        QTextCursor cursor(form.document());
        // Two block steps lead from the start of the body into the quote. Another block added
        // above the quote by quotedReplyBody would make this count wrong.
        QVERIFY(cursor.movePosition(QTextCursor::NextBlock));
        QVERIFY(cursor.movePosition(QTextCursor::NextBlock));
        QTextTable *table = cursor.currentTable();
        QVERIFY(table);
        const QTextTableCellFormat cell = table->cellAt(cursor).format().toTableCellFormat();
        QCOMPARE(cell.leftBorder(), 1.0);
        QCOMPARE(cell.leftBorderBrush().color(), QColor(QStringLiteral("#cccccc")));
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(QStringLiteral("#666666")));
        // The attribution line is followed directly by the quoted text: the table must add no
        // blank line when the body is turned into plain text.
        QVERIFY(form.formData().bodyText.contains(QStringLiteral("wrote:\nfirst line\nsecond line")));
    }
};

// Text documents need the fonts of a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestComposeForm)
#include "test_compose_form.moc"
