/*
 * Turns the form's content into an outgoing mail and sends it by one of three routes: for a shared
 * board's owner, with attachments, or plain. sendEmailTask takes what it needs from the form and
 * the opened conversation before its first co_await, so later edits don't alter a mail under way.
 * Success closes the form; a failure leaves it filled and sets m_sendFailure, from which retrySend
 * can start again. The two helpers that run after the mail has gone log their own errors, so these
 * don't count as a failed send.
 */
#include "compose/compose_session.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/column_kind.h"
#include "compose/compose_form.h"
#include "compose/conversation_access.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"
#include "services/backend/service_error.h"
#include "board/shared_column.h"
#include "services/backend/shared_boards_api.h"

#include <QFile>
#include <QJsonArray>

#include <exception>

// Sending: plain, with files and stored attachments, or on behalf of a shared board's owner;
// Send & Complete; the alert of a failed send that keeps the form as it was.
namespace tarvexa {

using compose::ComposeFormData;

// The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself,
// reporting through the session's members and signals.
void ComposeSession::sendEmail(bool complete)
{
    sendEmailTask(complete);
}

// Repeats the last choice between Send and Send & Complete from m_lastSendComplete. The fields are
// read from the form afresh, so corrections made since the failure are included.
void ComposeSession::retrySend()
{
    dismissSendFailure();
    sendEmail(m_lastSendComplete);
}

// Emits only when there was a failure to clear, so calling it twice notifies once.
void ComposeSession::dismissSendFailure()
{
    if (m_sendFailure.isEmpty())
        return;
    m_sendFailure.clear();
    m_sendRetryable = false;
    Q_EMIT sendFailureChanged();
}

QCoro::Task<void> ComposeSession::sendEmailTask(bool complete)
{
    // The session may be deleted while a request is pending. The pointer then turns null, and
    // after each wait it has to be tested before a member is touched.
    QPointer<ComposeSession> self(this);
    AppServices *app = m_board.app();
    const ComposeFormData form = m_form->formData();
    // There is no wait between this test and setting m_sending below, so a second click during a
    // send ends here. Only To counts: a mail with nothing but Cc or Bcc recipients isn't sent.
    if (m_sending || form.to.isEmpty() || !app || !app->backend)
        co_return;
    if (!m_form->invalidAddress().isEmpty())
        co_return;   // the form says which address to fix; nothing leaves with it
    m_sending = true;
    m_lastSendComplete = complete;
    syncForm();

    OutgoingEmail email;
    email.to = form.to;
    email.cc = form.cc;
    email.bcc = form.bcc;
    email.subject = form.subject;
    email.bodyText = form.bodyText;
    const auto &opened = m_conversation.openedEmail();
    const QString openedBoardId = m_conversation.openedBoardId();
    QString threadId;
    // Forwards take this branch too, as only "new" is left out. The local threadId outlives the
    // closing of the form and decides later whether Send & Complete has a thread to move; for a
    // new message it stays empty and nothing moves.
    if (m_mode != QLatin1String("new") && opened) {
        email.inReplyToEmailId = opened->providerMessageId;
        if (!opened->threadId.isEmpty()) {
            email.threadId = opened->threadId;
            threadId = opened->threadId;
        }
    }
    if (m_editingDraft)
        email.draftId = m_editingDraft->id;
    const QString sendAs = sendAsUser();

    try {
        EmailsApi emails(*app->backend);
        if (!sendAs.isEmpty()) {
            // On behalf of the shared board's owner: files and the draft stay behind, the
            // conversation stays open.
            SendAsEmail shared{openedBoardId, sendAs, email};
            const QJsonValue result = co_await emails.sendAs(std::move(shared));
            qCInfo(lcInbox) << "Email sent as" << sendAs;
            qCDebug(lcInbox) << "Email sent as" << sendAs << result;
            if (!self)
                co_return;
            // Handles its own exceptions; one escaping from here would land in the catch below and
            // report a mail that has gone as failed.
            co_await reloadSharedBoard(openedBoardId);
            if (!self)
                co_return;
            closeCompose();
            m_sending = false;
            syncForm();
            co_return;
        }
        QJsonValue result;
        if (!form.files.isEmpty() || !form.refs.isEmpty()) {
            QList<AttachmentFile> parts;
            for (const compose::LocalFile &local : form.files) {
                QFile file(local.path);
                // A local file that can't be opened throws to the outer catch before anything is
                // sent, and the form stays open with its content.
                if (!file.open(QIODevice::ReadOnly))
                    throw ServiceError(tr("Could not read %1: %2").arg(local.name, file.errorString()));
                parts.append({local.name, local.mediaType, file.readAll()});
            }
            for (const compose::AttachmentRef &ref : form.refs) {
                try {
                    const QByteArray bytes = co_await emails.downloadAttachment(ref.providerMessageId, ref.attachmentId);
                    parts.append({ref.filename, ref.mimeType, bytes});
                } catch (const ServiceError &error) {
                    qCWarning(lcInbox) << "Failed to download attachment ref:" << error.what();
                } catch (const std::exception &error) {
                    qCWarning(lcInbox) << "Error downloading attachment ref:" << error.what();
                }
                // Placed after the inner try so that it covers both a finished and a failed
                // download.
                if (!self)
                    co_return;
            }
            result = co_await emails.sendWithAttachments(email, std::move(parts));
        } else {
            result = co_await emails.send(email);
        }
        // The answer lists the recipients it reached: debug only.
        qCInfo(lcInbox) << "Email sent";
        qCDebug(lcInbox) << "Email sent:" << result;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Null for an exception that isn't a ServiceError, which makes the failure non-retryable.
        // A timeout, for example, offers a retry, while an error with another code only shows its
        // message.
        const auto *service = dynamic_cast<const ServiceError *>(&error);
        QString message = QString::fromUtf8(error.what());
        if (message.isEmpty())
            message = QStringLiteral("Failed to send email");
        qCWarning(lcInbox) << "Failed to send email:" << message;
        m_sending = false;
        m_sendFailure = QStringLiteral("Failed to send email: %1").arg(message);
        m_sendRetryable = service
                          && (service->code() == QLatin1String(ServiceError::kNetworkCode)
                              || service->code() == QLatin1String(ServiceError::kTimeoutCode));
        syncForm();
        Q_EMIT sendFailureChanged();
        co_return;
    }
    if (!self)
        co_return;
    // closeCompose doesn't touch m_sending, so it stays true through the move and the closing of
    // the conversation, holding back another send until the end.
    closeCompose();
    if (complete && !threadId.isEmpty())
        co_await moveThreadToComplete(threadId);
    if (!self)
        co_return;
    if (m_conversation.openedEmail())
        co_await m_conversation.closeEmail();
    if (!self)
        co_return;
    m_sending = false;
    syncForm();
}

// Takes the id by value because the coroutine's frame must own it across the wait. Without a
// complete column or board data it ends quietly.
QCoro::Task<void> ComposeSession::moveThreadToComplete(QString threadId)
{
    QPointer<ComposeSession> self(this);
    const std::optional<data::Board> completeColumn = m_board.columnBySlug(column_kind::kComplete);
    // The shared pointer keeps the board data alive until the request returns, even if the board
    // lets go of it meanwhile.
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!completeColumn || !data)
        co_return;
    try {
        const QStringList moved =
            co_await data->emails.moveUserThreadToBoard(threadId, m_board.userId(), completeColumn->id);
        qCInfo(lcInbox) << "Moved thread to complete board";
        // Removes just the cards whose ids the request returned, so the board follows what was
        // really moved.
        if (self)
            m_board.removeCards(QSet<QString>(moved.cbegin(), moved.cend()));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move thread to complete:" << error.what();
    }
}

// Fetches the shared column again after a mail was sent from it. On an error the column keeps its
// present cards and a warning is logged.
QCoro::Task<void> ComposeSession::reloadSharedBoard(QString boardId)
{
    QPointer<ComposeSession> self(this);
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return;
    try {
        SharedBoardsApi shared(*app->backend);
        const QJsonValue answer = co_await shared.emails(boardId);
        if (!self)
            co_return;
        // The column as every read of a share shapes it: one card per conversation, in order.
        const shared_column::Cards cards =
            shared_column::normalizeSharedBoardEmails(answer.toObject().value(QStringLiteral("emails")).toArray(), boardId);
        m_board.showSharedColumn(boardId, cards.emails, cards.owners);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to reload shared board after send-as:" << error.what();
    }
}

} // namespace tarvexa
