#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// One entry of the conversation. Hidden user messages go to the model but are never shown;
// a completed action is a badge naming what a tool did.
struct ChatMessage
{
    QString role;        // "user", "assistant" or "completed-action"
    QString content;
    bool hidden = false;
    QString actionTool;

    bool operator==(const ChatMessage &) const = default;
};

// The conversation as the panel shows it: every entry, the hidden ones included (the view
// leaves them out), so what went to the model can be told from what the user saw.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat panel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY countChanged)
public:
    enum Role { RoleRole = Qt::UserRole + 1, ContentRole, HiddenRole, ActionToolRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatMessage> &messages() const { return m_messages; }
    int shownCount() const;
    void append(ChatMessage message);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<ChatMessage> m_messages;
};

} // namespace tarvexa
