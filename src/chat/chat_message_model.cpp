/*
 * Keeps the conversation as a flat, append-only list that can otherwise only be emptied as a
 * whole. Both changes are wrapped in the model's begin and end calls, so attached views stay in
 * step, and then emit countChanged, which serves both count properties. With three entries, one of
 * them hidden, rowCount is 3 and shownCount is 2.
 */
#include "chat/chat_message_model.h"

#include <algorithm>

namespace tarvexa {

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case RoleRole:
        return message.role;
    case ContentRole:
        return message.content;
    case HiddenRole:
        return message.hidden;
    case ActionToolRole:
        return message.actionTool;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {{RoleRole, "role"}, {ContentRole, "content"}, {HiddenRole, "hidden"}, {ActionToolRole, "actionTool"}};
}

int ChatMessageModel::shownCount() const
{
    return int(std::count_if(m_messages.cbegin(), m_messages.cend(), [](const ChatMessage &m) { return !m.hidden; }));
}

void ChatMessageModel::append(ChatMessage message)
{
    // The old size is the new entry's row, so it must be read before appending.
    const int row = int(m_messages.size());
    beginInsertRows({}, row, row);
    m_messages.append(std::move(message));
    endInsertRows();
    Q_EMIT countChanged();
}

void ChatMessageModel::clear()
{
    // Clearing an empty list stays silent, sparing views a needless reset.
    if (m_messages.isEmpty())
        return;
    beginResetModel();
    m_messages.clear();
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace tarvexa
