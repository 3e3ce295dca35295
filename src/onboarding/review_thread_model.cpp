/*
 * Turns a conversation into list rows: setThread copies the e-mails that are not drafts, keeping
 * the order given, and data works out each role on request. The answers depend on the copied
 * e-mails, the set of expanded ids, the display conventions and a set of marked ids owned
 * elsewhere. Since nothing derived is stored, the view learns of a change only through a signal: a
 * reset for a new thread, or dataChanged with the affected roles. The marked set is only pointed
 * at, so redrawMarks has to be called after its contents change.
 */
#include "onboarding/review_thread_model.h"

#include "board/email_date_format.h"
#include "htmlview/body_display.h"

namespace tarvexa {

ReviewThreadModel::ReviewThreadModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ReviewThreadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QHash<int, QByteArray> ReviewThreadModel::roleNames() const
{
    return {{IdRole, "emailId"},     {SenderRole, "sender"},       {PositionRole, "position"},
            {DateTextRole, "dateText"}, {ToTextRole, "toText"},     {IsHtmlRole, "isHtml"},
            {HtmlRole, "html"},       {TextRole, "text"},           {ExpandedRole, "expanded"},
            {CanExpandRole, "canExpand"}, {EmptyRole, "empty"},     {MarkedRole, "marked"}};
}

QVariant ReviewThreadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const data::Email &email = m_shown.at(index.row());
    const int total = int(m_shown.size());
    const bool lone = total == 1;
    // A lone e-mail counts as expanded without having its id in m_expanded, which is also why it
    // offers no expanding below.
    const bool isExpanded = lone || m_expanded.contains(email.id);
    const bool html = isHtmlBody(email.bodyHtml, email.bodyText);
    switch (role) {
    case IdRole:
        return email.id;
    case SenderRole:
        return email.fromName.isEmpty() ? email.fromEmail : email.fromName;
    case PositionRole:
        // Counts from 1 in the order held: the first of three rows gives "(1/3)".
        return total > 1 ? QStringLiteral("(%1/%2)").arg(index.row() + 1).arg(total) : QString();
    case DateTextRole:
        return formatEmailDate(email.date, true, m_display);
    case ToTextRole:
        return email.toEmails.isEmpty() ? QString() : QStringLiteral("To: ") + email.toEmails.join(QStringLiteral(", "));
    case IsHtmlRole:
        return html;
    case HtmlRole:
        return html ? bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet) : QString();
    case TextRole: {
        if (html)
            return QString();
        const QString text = bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet);
        // The review shows a first part only: a text item lays out all it holds at once.
        return firstTextPart(isExpanded ? text : truncateLines(text, kCollapsedLines).text).text;
    }
    case ExpandedRole:
        return isExpanded;
    case CanExpandRole:
        if (lone)
            return false;
        // HTML is not measured in lines here, so it can always be expanded; plain text only when
        // the cut at kCollapsedLines drops something.
        return html || truncateLines(bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet), kCollapsedLines).cut;
    case EmptyRole:
        return bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet).isEmpty();
    case MarkedRole:
        return m_marked && m_marked->contains(email.id);
    default:
        return {};
    }
}

void ReviewThreadModel::setThread(const QList<data::Email> &thread)
{
    beginResetModel();
    m_shown.clear();
    for (const data::Email &email : thread) {
        if (!email.isDraft)
            m_shown.append(email);
    }
    // Each new thread starts collapsed, even when it is the same conversation read again.
    m_expanded.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void ReviewThreadModel::clear()
{
    setThread({});
}

void ReviewThreadModel::setMarked(const QSet<QString> *marked)
{
    m_marked = marked;
}

void ReviewThreadModel::setDisplay(const DisplayConventions &display)
{
    m_display = display;
    if (!m_shown.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {DateTextRole});
}

void ReviewThreadModel::redrawMarks()
{
    if (!m_shown.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {MarkedRole});
}

void ReviewThreadModel::toggleExpanded(const QString &emailId)
{
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_shown.at(row).id != emailId)
            continue;
        // remove() returns false for an id that was not in the set, so one call both tests for and
        // undoes the expansion.
        if (!m_expanded.remove(emailId))
            m_expanded.insert(emailId);
        // HtmlRole and CanExpandRole do not depend on the expansion, so they are not announced.
        Q_EMIT dataChanged(index(row), index(row), {ExpandedRole, TextRole});
        return;
    }
}

} // namespace tarvexa
