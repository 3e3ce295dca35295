#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardOperations;

// The bottom sheet of the narrow layout that files a conversation in another column, where
// there is no dragging. It lists every board but the card's own; choosing one moves the
// whole thread there, and the card follows with the next refresh.
class MovePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString emailId READ emailId NOTIFY openChanged)
    Q_PROPERTY(QString sourceBoardId READ sourceBoardId NOTIFY openChanged)
    // {boardId, name, titleKey, color} in the order of the page's boards.
    Q_PROPERTY(QVariantList options READ options NOTIFY openChanged)
public:
    MovePicker(BoardOperations &board, QObject *parent = nullptr);

    bool isOpen() const { return !m_emailId.isEmpty(); }
    QString emailId() const { return m_emailId; }
    QString sourceBoardId() const { return m_sourceBoardId; }
    QVariantList options() const { return m_options; }

    Q_INVOKABLE void show(const QString &emailId, const QString &sourceBoardId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void choose(const QString &boardId);
    QCoro::Task<void> chooseTask(QString boardId);

Q_SIGNALS:
    void openChanged();
    // The move was stored (the ids moved) or failed.
    void moved(const QStringList &emailIds);
    void moveFailed();

private:
    BoardOperations &m_board;
    QString m_emailId;
    QString m_sourceBoardId;
    QVariantList m_options;
};

} // namespace tarvexa
