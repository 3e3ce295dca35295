#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace tarvexa {

class ComposeForm;

namespace compose {

// What a crash or a kill must not take from the user: the open form as it stood.
struct ComposeSnapshot
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString bodyHtml;
    QString mode;
    QString editingDraftId;
    QString inReplyToEmailId;
    QString threadId;
    QStringList filePaths;

    bool operator==(const ComposeSnapshot &) const = default;
};

// Where the form came from, which the form itself does not know.
struct ComposeContext
{
    QString userId;
    QString inReplyToEmailId;
    QString threadId;
};

ComposeSnapshot snapshotOf(const ComposeForm &form, const ComposeContext &context);

// Puts a snapshot's recipients, subject, body and the files still on disk back into `form`.
// The body is the document's own HTML and goes in as it is (populate() would turn its line
// feeds into line breaks). Mode, draft and origin stay for the caller to apply.
void restoreSnapshot(ComposeForm &form, const ComposeSnapshot &snapshot);

} // namespace compose

// Keeps the open compose form on disk so that nothing typed is lost to a crash: one JSON file
// per signed-in user (the user id hashed into the name) in the user's data folder, readable by
// the owner only and replaced atomically, so a kill mid-write leaves the previous file whole.
// It holds the form's fields and where it came from, nothing else.
class ComposeAutosave : public QObject
{
    Q_OBJECT
public:
    // `directory` empty: the application's data folder.
    explicit ComposeAutosave(const QString &directory = {}, QObject *parent = nullptr);

    QString filePath(const QString &userId) const;

    bool save(const QString &userId, const compose::ComposeSnapshot &snapshot);
    // The snapshot left by an earlier run, to be offered back.
    std::optional<compose::ComposeSnapshot> pending(const QString &userId) const;
    // After a send, a saved draft or a discard.
    bool clear(const QString &userId);

    // Watches `form`: saves it once typing pauses (1 s after the last change), and at least
    // every 3 s while typing goes on, so a crash takes a few seconds of typing at most; saves
    // it while it has content and removes the file once it has none. What is not yet written
    // goes to disk when watching stops, when this goes and when the program quits.
    void start(ComposeForm *form, const compose::ComposeContext &context);
    // Stops watching; a change not yet written is written first.
    void stop();
    // Stops watching and removes the current user's file.
    void clear();

    ~ComposeAutosave() override;

    // How long typing must pause before a save.
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int interval() const { return m_timer.interval(); }
    // The longest an unsaved change waits while typing goes on.
    void setLongestWait(int ms) { m_longest.setInterval(ms); }
    int longestWait() const { return m_longest.interval(); }

Q_SIGNALS:
    void saved();
    void failed(const QString &reason);

private:
    void flush();

    QString m_directory;
    QTimer m_timer;
    QTimer m_longest;
    QPointer<ComposeForm> m_form;
    compose::ComposeContext m_context;
    QMetaObject::Connection m_watch;
    bool m_dirty = false;
};

} // namespace tarvexa
