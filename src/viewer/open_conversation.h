#pragma once

#include "compose/conversation_access.h"
#include "services/data/email.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("viewer/thread_entry_model.h")
Q_MOC_INCLUDE("compose/compose_session.h")

namespace tarvexa {

class AttachmentDownloads;
class BoardAccess;
class ComposeSession;
class ConversationTags;
class ReadingTime;
class ThreadEntryModel;

// The conversation open in the detail pane: which e-mail, its thread with autopilot actions,
// the time spent reading it, and what the user does to it (mark read, trash, complete). Its
// tags (`ConversationTags`) and attachment downloads (`AttachmentDownloads`) are parts of
// their own; the views reach them through this object's properties and calls. It follows the
// panel state, so a card, the search or the agent opens an e-mail the same way, and it
// outlives the pane's view when the pane moves to another column.
class OpenConversation : public QObject, public compose::ConversationAccess
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board for its detail pane")
    Q_PROPERTY(bool open READ isOpen NOTIFY openedChanged)
    Q_PROPERTY(QString emailId READ emailId NOTIFY openedChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY openedChanged)
    Q_PROPERTY(QString fromEmail READ fromEmail NOTIFY openedChanged)
    Q_PROPERTY(QStringList ccEmails READ ccEmails NOTIFY openedChanged)
    Q_PROPERTY(QStringList bccEmails READ bccEmails NOTIFY openedChanged)
    Q_PROPERTY(bool loadingThread READ loadingThread NOTIFY loadingChanged)
    // The conversation could not be read: only the open e-mail shows, and the viewer says so.
    Q_PROPERTY(bool threadFailed READ threadFailed NOTIFY loadingChanged)
    Q_PROPERTY(tarvexa::ThreadEntryModel *entries READ entries CONSTANT)
    Q_PROPERTY(tarvexa::ComposeSession *compose READ compose CONSTANT)
    Q_PROPERTY(QVariantList allTags READ allTags NOTIFY tagsChanged)
    Q_PROPERTY(QStringList copiedAddresses READ copiedAddresses NOTIFY copiedChanged)
public:
    OpenConversation(BoardAccess &board, QObject *parent = nullptr);
    ~OpenConversation() override;

    bool isOpen() const { return m_opened.has_value(); }
    QString emailId() const { return m_opened ? m_opened->id : QString(); }
    QString subject() const;
    QString fromEmail() const { return m_opened ? m_opened->fromEmail : QString(); }
    QStringList ccEmails() const { return m_opened ? m_opened->ccEmails : QStringList(); }
    QStringList bccEmails() const { return m_opened ? m_opened->bccEmails : QStringList(); }
    bool loadingThread() const { return m_loading; }
    bool threadFailed() const { return m_threadFailed; }
    ThreadEntryModel *entries() const { return m_entries; }
    ComposeSession *compose() const { return m_compose; }
    QVariantList allTags() const;
    QStringList copiedAddresses() const { return m_copied; }
    ReadingTime &readingTime() const { return *m_reading; }
    ConversationTags &tags() const { return *m_tags; }
    AttachmentDownloads &downloads() const { return *m_downloads; }

    // compose::ConversationAccess
    const std::optional<data::Email> &openedEmail() const override { return m_opened; }
    QString openedBoardId() const override { return m_boardId; }
    const QList<data::Email> &threadEmails() const override { return m_thread; }
    QCoro::Task<void> closeEmail() override;
    QCoro::Task<void> openEmail(data::Email email, QString boardId, bool keepCompose) override;
    void showForDraft(std::optional<data::Email> repliedTo, QString boardId, QList<data::Email> thread) override;
    void leaveForNewMessage() override;

    // The ✕ of the viewer: asks first when an answer is being written.
    Q_INVOKABLE void requestClose();
    // "Try again" after the conversation could not be read.
    Q_INVOKABLE void retryThread();
    // An entry became half visible.
    Q_INVOKABLE void markRead(const QString &emailId);
    QCoro::Task<void> loadAutopilotExecutions(QString emailId);
    Q_INVOKABLE void trash();
    Q_INVOKABLE void complete();
    QCoro::Task<void> trashTask();
    QCoro::Task<void> completeTask();
    Q_INVOKABLE void addTag(const QString &tagId, const QString &emailId);
    Q_INVOKABLE void removeTag(const QString &tagId, const QString &emailId);
    // The user's tags matching the query that the entry does not carry yet.
    Q_INVOKABLE QVariantList tagSuggestions(const QString &emailId, const QString &query) const;
    Q_INVOKABLE void copyAddress(const QString &address);
    // Saves the attachment in the user's downloads folder; the notice says where it went or
    // why it did not.
    Q_INVOKABLE void saveAttachment(const QString &emailId, const QString &attachmentId);
    // The arrows: the next (+1) or previous (-1) conversation of the open e-mail's column.
    Q_INVOKABLE void openNeighbour(int step);

Q_SIGNALS:
    void openedChanged();
    void loadingChanged();
    void tagsChanged();
    void copiedChanged();
    void executionsChanged();
    void downloadFinished(const QString &path);
    void downloadFailed(const QString &message);

private:
    void followPanels();
    void endReadingNow();
    void clearState();

    BoardAccess &m_board;
    ComposeSession *m_compose;
    ThreadEntryModel *m_entries;
    ReadingTime *m_reading;
    ConversationTags *m_tags;
    AttachmentDownloads *m_downloads;
    std::optional<data::Email> m_opened;
    QString m_boardId;
    QList<data::Email> m_thread;
    QList<QJsonObject> m_executions;
    QStringList m_copied;
    bool m_loading = false;
    bool m_threadFailed = false;
    // Bumped by every open and close: a thread that arrives for an older open is dropped.
    quint64 m_generation = 0;
};

} // namespace tarvexa
