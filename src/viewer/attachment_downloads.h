#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardAccess;

namespace compose {
class ConversationAccess;
}

// Saves the files of the open thread's messages, fetched through the backend, and says where
// each went or why it did not.
class AttachmentDownloads : public QObject
{
    Q_OBJECT
public:
    AttachmentDownloads(BoardAccess &board, const compose::ConversationAccess &conversation, QObject *parent = nullptr);

    // Saves the attachment in the user's downloads folder (made when missing) under its own
    // name reduced to a plain file name (a name from a mail never picks the folder), numbered
    // rather than replacing a file.
    void save(const QString &emailId, const QString &attachmentId);
    // The same to a chosen file; an empty target saves in the downloads folder. False when
    // nothing was saved.
    QCoro::Task<bool> download(QString emailId, QString attachmentId, QUrl target);
    // The user's downloads folder, else the home folder.
    QString folder() const;

Q_SIGNALS:
    void finished(const QString &path);
    void failed(const QString &message);

private:
    BoardAccess &m_board;
    const compose::ConversationAccess &m_conversation;
};

} // namespace tarvexa
