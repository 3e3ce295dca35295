/*
 * Writes the compose form to one JSON file per user and reads it back after a restart. A
 * contentChanged signal from the watched form marks it dirty and starts two timers; whichever
 * fires first runs flush(), which either saves a snapshot or removes the file when the form holds
 * nothing. snapshotOf() and restoreSnapshot() translate between form and snapshot, toJson() and
 * fromJson() between snapshot and file. The form, its context and the dirty flag are shared state,
 * so stop() and start() must write what is unsaved before they replace them.
 */
#include "compose/compose_autosave.h"

#include "compose/compose_form.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvexa {

namespace compose {

namespace {

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// A missing key or a value that is no array gives an empty list; an item that is no string becomes
// an empty string.
QStringList toStrings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

// The keys must stay the same as in fromJson(), or the field silently comes back empty.
QJsonObject toJson(const ComposeSnapshot &s)
{
    return {{QStringLiteral("to"), toArray(s.to)},
            {QStringLiteral("cc"), toArray(s.cc)},
            {QStringLiteral("bcc"), toArray(s.bcc)},
            {QStringLiteral("subject"), s.subject},
            {QStringLiteral("body_html"), s.bodyHtml},
            {QStringLiteral("mode"), s.mode},
            {QStringLiteral("editing_draft_id"), s.editingDraftId},
            {QStringLiteral("in_reply_to_email_id"), s.inReplyToEmailId},
            {QStringLiteral("thread_id"), s.threadId},
            {QStringLiteral("file_paths"), toArray(s.filePaths)}};
}

// The values are matched to ComposeSnapshot's fields by position. Most are plain strings, so a
// swapped pair would still compile; keep the order of the struct. Absent keys load as empty
// values, so a file lacking a field is still accepted.
ComposeSnapshot fromJson(const QJsonObject &o)
{
    return {toStrings(o.value(QStringLiteral("to"))),
            toStrings(o.value(QStringLiteral("cc"))),
            toStrings(o.value(QStringLiteral("bcc"))),
            o.value(QStringLiteral("subject")).toString(),
            o.value(QStringLiteral("body_html")).toString(),
            o.value(QStringLiteral("mode")).toString(),
            o.value(QStringLiteral("editing_draft_id")).toString(),
            o.value(QStringLiteral("in_reply_to_email_id")).toString(),
            o.value(QStringLiteral("thread_id")).toString(),
            toStrings(o.value(QStringLiteral("file_paths")))};
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

ComposeSnapshot snapshotOf(const ComposeForm &form, const ComposeContext &context)
{
    const ComposeFormData data = form.formData();
    QStringList paths;
    for (const LocalFile &file : data.files)
        paths << file.path;
    // The body comes from the document as HTML because the body in formData() is plain text and
    // would lose the formatting.
    return {data.to, data.cc, data.bcc, data.subject, form.document()->toHtml(), form.mode(),
            form.editingDraftId(), context.inReplyToEmailId, context.threadId, paths};
}

void restoreSnapshot(ComposeForm &form, const ComposeSnapshot &snapshot)
{
    // No "body" key is passed, so populate() leaves the body alone for setHtml() below. The Bcc
    // row opens only when there are Bcc addresses to show.
    form.populate({{QStringLiteral("to"), snapshot.to},
                   {QStringLiteral("cc"), snapshot.cc},
                   {QStringLiteral("bcc"), snapshot.bcc},
                   {QStringLiteral("subject"), snapshot.subject},
                   {QStringLiteral("showBcc"), !snapshot.bcc.isEmpty()}});
    form.document()->setHtml(snapshot.bodyHtml);
    // A file deleted since the snapshot is left out rather than sent empty.
    QList<QUrl> files;
    for (const QString &path : snapshot.filePaths) {
        if (QFileInfo::exists(path))
            files << QUrl::fromLocalFile(path);
    }
    if (!files.isEmpty())
        form.addFiles(files);
}

} // namespace compose

ComposeAutosave::ComposeAutosave(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            + QStringLiteral("/compose")
                      : directory)
{
    m_timer.setInterval(1000);
    m_timer.setSingleShot(true);
    // Both timers end in flush(), which stops the other one, so one burst of typing is not written
    // twice.
    connect(&m_timer, &QTimer::timeout, this, &ComposeAutosave::flush);
    m_longest.setInterval(3000);
    m_longest.setSingleShot(true);
    connect(&m_longest, &QTimer::timeout, this, &ComposeAutosave::flush);
    // Quitting (the window closed, a signal) must not take what was typed in the last second.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_dirty)
                flush();
        });
    }
}

ComposeAutosave::~ComposeAutosave()
{
    if (m_dirty)
        flush();
}

// Hashing keeps characters such as '/' in an id out of the path. The first 32 of the 64 hex digits
// are used, and ids differing only in case get different files.
QString ComposeAutosave::filePath(const QString &userId) const
{
    const QByteArray hash = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_directory + QStringLiteral("/autosave-") + QString::fromLatin1(hash.left(32))
           + QStringLiteral(".json");
}

bool ComposeAutosave::save(const QString &userId, const compose::ComposeSnapshot &snapshot)
{
    if (userId.isEmpty())
        return false;
    // Other users' mail never lands in a folder others can list.
    if (!QDir().mkpath(m_directory)
        || !QFile::setPermissions(m_directory, compose::kOwnerOnly | QFileDevice::ExeOwner)) {
        Q_EMIT failed(QStringLiteral("cannot create %1").arg(m_directory));
        return false;
    }
    QSaveFile file(filePath(userId));
    // Permissions are narrowed before the first byte is written. Returning without commit()
    // discards the temporary file and leaves the previous snapshot in place.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(compose::kOwnerOnly)) {
        Q_EMIT failed(file.errorString());
        return false;
    }
    file.write(QJsonDocument(compose::toJson(snapshot)).toJson(QJsonDocument::Compact));
    // A failed write() above also surfaces here, as commit() refuses to replace the file after a
    // write error.
    if (!file.commit()) {
        Q_EMIT failed(file.errorString());
        return false;
    }
    Q_EMIT saved();
    return true;
}

std::optional<compose::ComposeSnapshot> ComposeAutosave::pending(const QString &userId) const
{
    if (userId.isEmpty())
        return std::nullopt;
    QFile file(filePath(userId));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document, which is no object, so a damaged file counts
    // as no snapshot.
    if (!json.isObject())
        return std::nullopt;
    return compose::fromJson(json.object());
}

bool ComposeAutosave::clear(const QString &userId)
{
    if (userId.isEmpty())
        return false;
    QFile file(filePath(userId));
    // A file that is already absent counts as cleared.
    return !file.exists() || file.remove();
}

void ComposeAutosave::start(ComposeForm *form, const compose::ComposeContext &context)
{
    // Must come before the new form and context are stored: a pending change of the old form is
    // written under the old user.
    stop();
    m_form = form;
    m_context = context;
    m_dirty = false;
    if (!form)
        return;
    m_watch = connect(form, &ComposeForm::contentChanged, this, [this] {
        m_dirty = true;
        m_timer.start();
        // Not restarted while running. With a change every 0.5 s the 1 s timer never fires, but
        // this one fires 3 s after the first change.
        if (!m_longest.isActive())
            m_longest.start();
    });
}

void ComposeAutosave::stop()
{
    m_timer.stop();
    m_longest.stop();
    // Has to run before m_form is cleared, since flush() returns early without a form.
    if (m_dirty)
        flush();
    disconnect(m_watch);
    m_form.clear();
}

void ComposeAutosave::clear()
{
    m_timer.stop();
    m_longest.stop();
    // Dropping the flag first keeps a later stop() or the destructor from writing the file again.
    // m_context outlives stop(), so the right file is still found after watching has ended.
    m_dirty = false;
    disconnect(m_watch);
    m_form.clear();
    clear(m_context.userId);
}

void ComposeAutosave::flush()
{
    m_timer.stop();
    m_longest.stop();
    m_dirty = false;
    // The form may have been destroyed meanwhile; the file then stays as last written.
    if (!m_form)
        return;
    if (m_form->hasContent())
        save(m_context.userId, compose::snapshotOf(*m_form, m_context));
    else
        clear(m_context.userId);
}

} // namespace tarvexa
