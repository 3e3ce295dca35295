/*
 * Exercises the autosave of a compose form against real files in a temporary folder: a snapshot
 * saved for a user is read back, cleared and checked for permissions. Two tests attach the
 * autosave to a live form and let the event loop run, so its timers decide when a save happens.
 * Another starts this same program again as a separate writer process, kills it at chosen moments
 * and reads what it left. The entry point therefore picks its role, test run or writer, from an
 * environment variable.
 */
#include "compose/compose_autosave.h"
#include "compose/compose_form.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace tarvexa;
using compose::ComposeSnapshot;

namespace {

// Its presence turns the program into the writer and its value is the folder to write in. The
// parent puts it in the child's environment alone, so its own role stays the test run.
const char *kWriterVariable = "TARVEXA_AUTOSAVE_WRITER_DIR";
const QString kWriterUser = QStringLiteral("writer@example.com");
constexpr int kWriterBodySize = 2 * 1024 * 1024;

// Write number `n` of the writer: big enough that a kill lands inside the write.
ComposeSnapshot writerSnapshot(int n)
{
    ComposeSnapshot snapshot;
    snapshot.subject = QStringLiteral("write %1").arg(n);
    // The letter follows the number, 0 giving a and 27 giving b, so a body left over from a
    // neighbouring write does not match the subject beside it.
    snapshot.bodyHtml = QString(kWriterBodySize, QChar(u'a' + n % 26));
    return snapshot;
}

// The child process of killBetweenWritesLeavesAWholeFile: saves for ever, announcing each write
// before it starts.
int runWriter(const QString &directory)
{
    ComposeAutosave autosave(directory);
    for (int n = 0;; ++n) {
        std::printf("begin %d\n", n);
        // Stdout is a pipe here and would be buffered in large blocks; without the flush the lines
        // would arrive late and in bunches, and the parent could not time a write by them.
        std::fflush(stdout);
        if (!autosave.save(kWriterUser, writerSnapshot(n)))
            return 1;
    }
}

// Mask of the group and other bits. And-ing it with a file's permissions must leave nothing: mode
// 0600 passes, 0640 leaves ReadGroup and fails. The owner's own bits are not looked at.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                             | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// The local copy of the open form: complete, private, atomic, gone when it is no longer needed.
class TestComposeAutosave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives a path under the temporary directory without creating anything. Each test uses a name
    // of its own, so files saved by one do not show up as pending in another.
    QString folder(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void roundTrip()
    {
        ComposeAutosave autosave(folder(QStringLiteral("round")));
        // The fields hold values that differ from one another, so two of them swapped on the way
        // through the file would be noticed.
        const ComposeSnapshot snapshot{{"a@x.se", "b@x.se"}, {"c@x.se"}, {"d@x.se"},
                                       QStringLiteral("Räksmörgås \"quoted\""),
                                       QStringLiteral("<p>Hej<br>då</p>"), QStringLiteral("reply-all"),
                                       QStringLiteral("draft-1"), QStringLiteral("email-9"),
                                       QStringLiteral("thread-3"), {"/tmp/a b.pdf", "/tmp/c.png"}};
        QVERIFY(autosave.save(QStringLiteral("user-1"), snapshot));
        QCOMPARE(autosave.pending(QStringLiteral("user-1")), std::optional(snapshot));
        QCOMPARE(autosave.pending(QStringLiteral("user-2")), std::nullopt);

        const QString path = autosave.filePath(QStringLiteral("user-1"));
        QVERIFY(!path.contains(QStringLiteral("user-1")));
        QVERIFY(path != autosave.filePath(QStringLiteral("user-2")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList keys = QJsonDocument::fromJson(file.readAll()).object().keys();
        keys.sort();
        // The file holds exactly these ten keys. They are the stored format: a key renamed, added
        // or dropped in the writer fails here even if reading back still works.
        QCOMPARE(keys, (QStringList{"bcc", "body_html", "cc", "editing_draft_id", "file_paths",
                                    "in_reply_to_email_id", "mode", "subject", "thread_id", "to"}));
    }

    void onlyTheOwnerCanReadIt()
    {
        const QString directory = folder(QStringLiteral("private/compose"));
        ComposeAutosave autosave(directory);
        QVERIFY(autosave.save(QStringLiteral("user-1"), ComposeSnapshot{}));
        QCOMPARE(QFileInfo(autosave.filePath(QStringLiteral("user-1"))).permissions() & kOthers,
                 QFileDevice::Permissions());
        QCOMPARE(QFileInfo(directory).permissions() & kOthers, QFileDevice::Permissions());
        // A second write replaces the file and keeps it private.
        QVERIFY(autosave.save(QStringLiteral("user-1"), ComposeSnapshot{}));
        QCOMPARE(QFileInfo(autosave.filePath(QStringLiteral("user-1"))).permissions() & kOthers,
                 QFileDevice::Permissions());
    }

    void clearRemovesTheFile()
    {
        ComposeAutosave autosave(folder(QStringLiteral("clear")));
        ComposeSnapshot snapshot;
        snapshot.subject = QStringLiteral("x");
        QVERIFY(autosave.save(QStringLiteral("user-1"), snapshot));
        QVERIFY(autosave.save(QStringLiteral("user-2"), snapshot));
        QVERIFY(autosave.clear(QStringLiteral("user-1")));
        QVERIFY(!QFile::exists(autosave.filePath(QStringLiteral("user-1"))));
        QCOMPARE(autosave.pending(QStringLiteral("user-1")), std::nullopt);
        QVERIFY(autosave.pending(QStringLiteral("user-2")).has_value());
        QVERIFY(autosave.clear(QStringLiteral("user-1")));   // nothing left to clear is fine
    }

    void killBetweenWritesLeavesAWholeFile()
    {
        const QString directory = folder(QStringLiteral("killed"));
        ComposeAutosave reader(directory);
        constexpr int rounds = 12;
        for (int round = 0; round < rounds; ++round) {
            // A failed check below returns from the test; the QProcess destructor then kills the
            // child, which would otherwise go on writing.
            QProcess writer;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterVariable), directory);
            writer.setProcessEnvironment(environment);
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("test_compose_autosave")});
            QVERIFY(writer.waitForStarted());
            QElapsedTimer clock;
            clock.start();
            // The next write the writer announces, and when it did.
            const auto nextBegin = [&writer, &clock]() -> std::pair<int, qint64> {
                // A chunk from the pipe may end in the middle of a line, so the wait goes on until
                // a whole one is there. Twenty seconds without data, or a child that has ended,
                // gives -1 and fails the round.
                while (!writer.canReadLine()) {
                    if (!writer.waitForReadyRead(20000))
                        return {-1, 0};
                }
                const QByteArray line = writer.readLine().trimmed();
                return {line.startsWith("begin ") ? line.mid(6).toInt() : -1, clock.nsecsElapsed()};
            };
            std::pair<int, qint64> begin;
            std::pair<int, qint64> previous;
            // Waiting for begin 2 means writes 0 and 1 of this round are finished, so the file is
            // no longer the previous round's. It also gives the time between begin 1 and begin 2,
            // which is what one write takes.
            do {
                previous = begin;
                begin = nextBegin();
                QVERIFY2(begin.first >= 0, "the writer stopped announcing writes");
            } while (begin.first < 2);
            // The kill lands at a different point of the next write each round, from its
            // start to its end, so that some land inside the write itself.
            const qint64 period = begin.second - previous.second;
            // With 12 rounds the delay grows from 0 through half a write in round 6 to eleven
            // twelfths in round 11.
            std::this_thread::sleep_for(std::chrono::nanoseconds(period * round / rounds));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            const int started = begin.first;

            const std::optional<ComposeSnapshot> left = reader.pending(kWriterUser);
            QVERIFY2(left.has_value(), qPrintable(QStringLiteral("round %1: the file was left half-written").arg(round)));
            const int n = left->subject.mid(6).toInt();
            // Begin 2 is announced after write 1 has returned, so at least number 1 must be on
            // disk. A higher number is fine, since the writer may have got further before the
            // kill.
            QVERIFY2(n >= started - 1, qPrintable(left->subject));
            QVERIFY(left->bodyHtml == writerSnapshot(n).bodyHtml);
        }
    }

    void watchingAFormSavesItsChangesAndForgetsAnEmptyOne()
    {
        ComposeForm form;
        form.setMode(QStringLiteral("reply"));
        ComposeAutosave autosave(folder(QStringLiteral("watch")));
        autosave.setInterval(50);
        QSignalSpy saved(&autosave, &ComposeAutosave::saved);
        const compose::ComposeContext context{QStringLiteral("user-1"), QStringLiteral("email-7"),
                                              QStringLiteral("thread-7")};
        autosave.start(&form, context);
        form.populate({{QStringLiteral("to"), QStringList{"ann@example.com"}},
                       {QStringLiteral("body"), QStringLiteral("Thanks, see you\non Friday")}});
        QVERIFY(saved.wait());
        std::optional<ComposeSnapshot> stored = autosave.pending(QStringLiteral("user-1"));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->to, QStringList{"ann@example.com"});
        QCOMPARE(stored->mode, QStringLiteral("reply"));
        QCOMPARE(stored->inReplyToEmailId, QStringLiteral("email-7"));
        QCOMPARE(stored->threadId, QStringLiteral("thread-7"));
        // The snapshot brings the form back as it was.
        ComposeForm restored;
        compose::restoreSnapshot(restored, *stored);
        QCOMPARE(restored.formData().to, QStringList{"ann@example.com"});
        QCOMPARE(restored.formData().bodyText, QStringLiteral("Thanks, see you\non Friday"));

        // Nothing changed: nothing written.
        QVERIFY(!saved.wait(200));

        // The subject and the files change without a return to the event loop in between, so the
        // one save awaited below holds both.
        form.setSubject(QStringLiteral("Friday"));
        const QString attached = folder(QStringLiteral("agenda.txt"));
        QFile agenda(attached);
        QVERIFY(agenda.open(QIODevice::WriteOnly));
        agenda.write("1. lunch");
        agenda.close();
        form.addFiles({QUrl::fromLocalFile(attached)});
        QVERIFY(saved.wait());
        stored = autosave.pending(QStringLiteral("user-1"));
        QCOMPARE(stored->subject, QStringLiteral("Friday"));
        QCOMPARE(stored->filePaths, QStringList{QFileInfo(attached).absoluteFilePath()});
        ComposeForm again;
        compose::restoreSnapshot(again, *stored);
        QCOMPARE(again.formData().files, form.formData().files);
        QCOMPARE(again.subject(), QStringLiteral("Friday"));

        form.reset();
        QTRY_VERIFY(!QFile::exists(autosave.filePath(QStringLiteral("user-1"))));

        // Stopping writes what the timer had not yet written.
        autosave.setInterval(60000);
        form.setSubject(QStringLiteral("last words"));
        form.populate({{QStringLiteral("body"), QStringLiteral("typed just before closing")}});
        // No timer can fire between the edits and this call, as the event loop does not run, so
        // the stored subject can come only from stop() itself.
        autosave.stop();
        QCOMPARE(autosave.pending(QStringLiteral("user-1"))->subject, QStringLiteral("last words"));
        form.setSubject(QStringLiteral("after stop"));
        QCOMPARE(autosave.pending(QStringLiteral("user-1"))->subject, QStringLiteral("last words"));

        autosave.start(&form, context);
        // Called without a user, clear() acts on the one from the context given to start(), whose
        // file was left by the stop above.
        autosave.clear();
        QVERIFY(!QFile::exists(autosave.filePath(QStringLiteral("user-1"))));
    }

    // While typing goes on a save still comes within the longest wait, so a crash loses a few
    // seconds at most; once it pauses, the last change is written one pause later; and what
    // is unsaved when the autosave goes (the program quitting) is written then.
    void typingIsSavedAsItGoesAndWhenItPauses()
    {
        ComposeForm form;
        // Declared after the form, so destroyed before it: the form is still there when the
        // autosave goes and writes what is unsaved.
        ComposeAutosave autosave(folder(QStringLiteral("typing")));
        QCOMPARE(autosave.interval(), 1000);
        QCOMPARE(autosave.longestWait(), 3000);
        autosave.setInterval(300);
        autosave.setLongestWait(900);
        form.setMode(QStringLiteral("new"));
        QSignalSpy saved(&autosave, &ComposeAutosave::saved);
        autosave.start(&form, {QStringLiteral("user-2"), {}, {}});

        // A key every 50 ms: the pause never comes, the longest wait does.
        QString typed;
        QTimer typist;
        typist.setInterval(50);
        connect(&typist, &QTimer::timeout, &form, [&] {
            typed += u'k';
            form.setSubject(typed);
        });
        typist.start();
        QVERIFY(saved.wait(5000));
        QVERIFY(typist.isActive());
        const QString whileTyping = autosave.pending(QStringLiteral("user-2"))->subject;
        // The first save is due about 900 ms after the first key, which at one letter each 50 ms
        // is some 18 letters. The bound of 40, two seconds of typing, leaves slack for a slow
        // machine.
        QVERIFY(!whileTyping.isEmpty() && whileTyping.size() < 40);
        QVERIFY(saved.wait(5000));
        QVERIFY(autosave.pending(QStringLiteral("user-2"))->subject.size() > whileTyping.size());

        typist.stop();
        QElapsedTimer sinceLast;
        sinceLast.start();
        const QString last = typed;
        QTRY_COMPARE_WITH_TIMEOUT(autosave.pending(QStringLiteral("user-2"))->subject, last, 5000);
        QVERIFY2(sinceLast.elapsed() >= 250, qPrintable(QString::number(sinceLast.elapsed())));

        // Works in the same folder as the first autosave but for another user; both watch the form
        // now, and the file of one can be read through the other.
        auto going = std::make_unique<ComposeAutosave>(folder(QStringLiteral("typing")));
        going->setInterval(60000);
        going->start(&form, {QStringLiteral("user-3"), {}, {}});
        form.setSubject(QStringLiteral("typed as the program quit"));
        // Nothing is written yet: start() has not saved and the event loop has not run since the
        // change.
        QVERIFY(!going->pending(QStringLiteral("user-3")).has_value());
        going.reset();
        QCOMPARE(autosave.pending(QStringLiteral("user-3"))->subject, QStringLiteral("typed as the program quit"));
    }
};

static int runTests(int argc, char **argv)
{
    // Must come before the tests: a child that ran them would reach the kill test and start
    // children of its own.
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        QCoreApplication app(argc, argv);
        return runWriter(qEnvironmentVariable(kWriterVariable));
    }
    QGuiApplication app(argc, argv);
    TestComposeAutosave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runTests)

#include "test_compose_autosave.moc"
