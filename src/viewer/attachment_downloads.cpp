/*
 * Fetches one attachment of the open thread through the backend and writes it to disk. The lookup
 * in the thread comes first, then the awaited fetch, then the choice of path and the write. Errors
 * from the fetch and the write meet in one failure text, which decides between the two signals at
 * the end.
 */
#include "viewer/attachment_downloads.h"

#include "board/board_access.h"
#include "compose/conversation_access.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

namespace tarvexa {

namespace {

// A free file in the folder for an attachment: its name reduced to a plain file name, then
// "name (2).ext", "name (3).ext", … instead of replacing what is there.
QString freeDownloadPath(const QString &folder, const QString &filename)
{
    // Backslashes become slashes first, so "dir\a.pdf" is cut to "a.pdf" on every platform. A name
    // that ends in a slash leaves nothing, and the fallback name takes over.
    QString name = QFileInfo(QString(filename).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("attachment");
    const QDir dir(folder);
    const QFileInfo plain(name);
    // "a.tar.gz" splits into "a.tar" and ".gz", so its second copy is "a.tar (2).gz". A name like
    // ".env" has no base, so the whole name serves as base and the number goes at its end.
    const QString base = plain.completeBaseName().isEmpty() ? name : plain.completeBaseName();
    const QString suffix = plain.completeBaseName().isEmpty() || plain.suffix().isEmpty()
                               ? QString() : QStringLiteral(".") + plain.suffix();
    QString path = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

} // namespace

AttachmentDownloads::AttachmentDownloads(BoardAccess &board, const compose::ConversationAccess &conversation,
                                         QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_conversation(conversation)
{
}

void AttachmentDownloads::save(const QString &emailId, const QString &attachmentId)
{
    // The task is dropped, yet the coroutine runs on; its outcome reaches listeners through the
    // signals only.
    download(emailId, attachmentId, QUrl());
}

// The arguments are taken by value because the coroutine still reads them after the caller has
// returned.
QCoro::Task<bool> AttachmentDownloads::download(QString emailId, QString attachmentId, QUrl target)
{
    QPointer<AttachmentDownloads> self(this);
    AppServices *app = m_board.app();
    const QList<data::Email> &thread = m_conversation.threadEmails();
    const auto entry = std::find_if(thread.cbegin(), thread.cend(), [&](const data::Email &e) { return e.id == emailId; });
    // These exits come before any work and emit neither signal; only the result tells the caller.
    if (!app || !app->backend || entry == thread.cend() || (!target.isEmpty() && !target.isLocalFile()))
        co_return false;
    const QString messageId = entry->providerMessageId.isEmpty() ? entry->id : entry->providerMessageId;
    QString filename;
    // Going through QVariant lets a numeric id 7 match "7". With no match the name stays empty and
    // the file is called "attachment".
    for (const QJsonValue &value : entry->attachments) {
        if (value.toObject().value(QStringLiteral("attachment_id")).toVariant().toString() == attachmentId)
            filename = value.toObject().value(QStringLiteral("filename")).toString();
    }
    QString path = target.toLocalFile();
    QString failure;
    try {
        EmailsApi emails(*app->backend);
        const QByteArray bytes = co_await emails.downloadAttachment(messageId, attachmentId);
        // The object can be destroyed during the fetch, so no member may be touched before this
        // check. The thread may have changed as well, which is why the ids and the name were read
        // beforehand.
        if (!self)
            co_return false;
        if (target.isEmpty()) {
            // The name is picked once the bytes are in, so two saves of one file never meet.
            const QString downloads = folder();
            if (QDir().mkpath(downloads))
                path = freeDownloadPath(downloads, filename);
            else
                failure = tr("Could not make the folder %1").arg(QDir::toNativeSeparators(downloads));
        }
        if (failure.isEmpty()) {
            // The write itself is all or nothing.
            QSaveFile file(path);
            // The order matters: commit() runs only after every byte was written. Without it
            // QSaveFile discards its temporary file and an existing target stays as it was.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                failure = tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Needed a second time because an exception from the fetch skips the check inside the try
    // block.
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        qCWarning(lcInbox) << "Failed to download attachment:" << failure;
        Q_EMIT failed(failure);
        co_return false;
    }
    Q_EMIT finished(QDir::toNativeSeparators(path));
    co_return true;
}

QString AttachmentDownloads::folder() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

} // namespace tarvexa
