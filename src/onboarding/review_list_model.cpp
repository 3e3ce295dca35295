#include "onboarding/review_list_model.h"

#include "board/email_date_format.h"

namespace tarvexa {

ReviewListModel::ReviewListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ReviewListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children. The count property calls this with the
    // default, invalid parent.
    return parent.isValid() ? 0 : int(m_groups.size());
}

QHash<int, QByteArray> ReviewListModel::roleNames() const
{
    // QML delegates bind to these strings, so renaming one breaks them without a C++ compile
    // error.
    return {{KeyRole, "groupKey"},   {UnreadRole, "unread"},   {SenderRole, "sender"},
            {CountRole, "emailCount"}, {DateTextRole, "dateText"}, {SubjectRole, "subject"},
            {SnippetRole, "snippet"}, {MarkedRole, "marked"},   {ViewingRole, "viewing"}};
}

QVariant ReviewListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const onboarding::ReviewGroup &group = m_groups.at(index.row());
    const data::Email &latest = group.latest();
    switch (role) {
    case KeyRole:
        return group.key;
    case UnreadRole:
        return !latest.isReadServer;
    case SenderRole:
        return !latest.fromName.isEmpty()    ? latest.fromName
               : !latest.fromEmail.isEmpty() ? latest.fromEmail
                                             : m_unknownSender;
    case CountRole:
        return int(group.emails.size());
    case DateTextRole:
        return formatEmailDate(latest.date, false, m_display);
    case SubjectRole:
        return latest.subject.isEmpty() ? m_noSubject : latest.subject;
    case SnippetRole:
        return latest.snippet;
    case MarkedRole:
        return m_marked && onboarding::anyMarked(*m_marked, group);
    case ViewingRole:
        return (!m_viewingThread.isEmpty() && latest.threadId == m_viewingThread)
               || (!m_viewingEmail.isEmpty() && latest.id == m_viewingEmail);
    default:
        return {};
    }
}

void ReviewListModel::setGroups(QList<onboarding::ReviewGroup> groups)
{
    // The reset makes the view drop its rows, and pointers got earlier from group() must not be
    // used after it.
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
    Q_EMIT countChanged();
}

// The pointer leads into m_groups and lasts only until the next setGroups; a row out of range
// gives null.
const onboarding::ReviewGroup *ReviewListModel::group(int row) const
{
    return row >= 0 && row < m_groups.size() ? &m_groups.at(row) : nullptr;
}

// The set is not copied, so it must outlive its use here. Nothing is redrawn by this call.
void ReviewListModel::setMarked(const QSet<QString> *marked)
{
    m_marked = marked;
}

void ReviewListModel::setViewing(const QString &threadId, const QString &emailId)
{
    m_viewingThread = threadId;
    m_viewingEmail = emailId;
    redrawMarks();
}

void ReviewListModel::setFallbacks(const QString &unknownSender, const QString &noSubject)
{
    m_unknownSender = unknownSender;
    m_noSubject = noSubject;
    if (!m_groups.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_groups.size()) - 1), {SenderRole, SubjectRole});
}

void ReviewListModel::setDisplay(const DisplayConventions &display)
{
    m_display = display;
    if (!m_groups.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_groups.size()) - 1), {DateTextRole});
}

void ReviewListModel::redrawMarks()
{
    if (!m_groups.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_groups.size()) - 1), {MarkedRole, ViewingRole});
}

} // namespace tarvexa
