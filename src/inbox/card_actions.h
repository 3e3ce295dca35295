#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa {

class BackendClient;
class BoardContents;
struct BoardData;

// The card's quick actions: to the trash (a draft is deleted instead) and to Complete. The
// whole conversation moves and its cards leave every column at once.
class CardActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
public:
    explicit CardActions(BoardContents &contents, QObject *parent = nullptr);

    void setServices(std::shared_ptr<BoardData> data, BackendClient *backend);

    Q_INVOKABLE void trash(const QString &emailId);
    // True when the conversation left the board (moved, or a draft deleted).
    QCoro::Task<bool> trashTask(QString emailId);
    Q_INVOKABLE void complete(const QString &emailId);
    QCoro::Task<bool> completeTask(QString emailId);

private:
    BoardContents &m_contents;
    std::shared_ptr<BoardData> m_data;
    QPointer<BackendClient> m_backend;
};

} // namespace tarvexa
