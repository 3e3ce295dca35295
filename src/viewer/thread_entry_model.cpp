/*
 * Presents a thread to the views as a flat list, one row for each message that is not a draft,
 * newest first as the caller delivers it. setThread copies the messages in; tags, owners,
 * executions and display conventions arrive through their own setters, which redraw just the roles
 * they affect. data() works out the values on request from these copies and from two pieces of
 * view state, the expanded ids and the whole texts the user asked for. That state survives a new
 * thread for the same open e-mail and is dropped for another one.
 */
#include "viewer/thread_entry_model.h"

#include "board/email_date_format.h"
#include "htmlview/body_display.h"

#include <QJsonArray>
#include <QTextDocumentFragment>
#include <QVariantMap>

namespace tarvexa {

ThreadEntryModel::ThreadEntryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ThreadEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QHash<int, QByteArray> ThreadEntryModel::roleNames() const
{
    return {
        {IdRole, "emailId"},       {SenderRole, "sender"},       {AutopilotRole, "autopilot"},
        {PositionRole, "position"}, {OwnerRole, "owner"},         {DateTextRole, "dateText"},
        {ToTextRole, "toText"},    {IsHtmlRole, "isHtml"},       {HtmlRole, "html"},
        {TextRole, "text"},        {ExpandedRole, "expanded"},   {CanExpandRole, "canExpand"},
        {EmptyRole, "empty"},      {AttachmentsRole, "attachments"}, {TagsRole, "tags"},
        {CurrentRole, "current"},  {ExecutionsRole, "executions"}, {ReadRole, "read"},
        {PlainTextRole, "plainText"},
        {TextCutRole, "textCut"},
    };
}

QVariant ThreadEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const int row = index.row();
    const data::Email &email = m_shown.at(row);
    // A message alone in its thread counts as expanded without being in m_expanded.
    const bool lone = m_total == 1;
    const bool isExpanded = lone || m_expanded.contains(email.id);
    const bool htmlBody = isHtmlBody(email.bodyHtml, email.bodyText);
    // A whole text replaces the capped one only while the entry is expanded. Collapsing brings the
    // short text back but keeps the stored document for the next time.
    const bool wholeText = !htmlBody && isExpanded && m_wholeTexts.contains(email.id);
    switch (role) {
    case IdRole:
        return email.id;
    case SenderRole:
        return email.fromName.isEmpty() ? email.fromEmail : email.fromName;
    case AutopilotRole:
        return email.isAutopilot;
    case PositionRole:
        return m_total > 1 ? QStringLiteral("(%1/%2)").arg(row + 1).arg(m_total) : QString();
    case OwnerRole:
        return m_owners.value(email.id);
    case DateTextRole:
        return formatEmailDate(email.date, true, m_display);
    case ToTextRole:
        return email.toEmails.join(QStringLiteral(", "));
    case IsHtmlRole:
        // A whole text is delivered as an HTML document, so its entry reports HTML although the
        // message itself is plain.
        return htmlBody || wholeText;
    case HtmlRole:
        if (wholeText)
            return m_wholeTexts.value(email.id);
        return htmlBody ? bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet) : QString();
    case TextRole: {
        if (htmlBody || wholeText)
            return QString();
        const QString text = bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet);
        // Two limits apply in turn: a collapsed entry is first cut to kCollapsedLines, then
        // firstTextPart caps what is left, which also covers a collapsed text with very long
        // lines.
        return firstTextPart(isExpanded ? text : truncateLines(text, kCollapsedLines).text).text;
    }
    case PlainTextRole: {
        if (!isHtmlBody(email.bodyHtml, email.bodyText))
            return QString();
        // The text part when the sender wrote one; else the markup's text, taken without
        // loading anything it refers to.
        const QString text = email.bodyText.trimmed().isEmpty()
                                 ? QTextDocumentFragment::fromHtml(email.bodyHtml).toPlainText()
                                 : email.bodyText;
        // Shown in a text item, so capped like a text body.
        return firstTextPart(isExpanded ? text : truncateLines(text, kCollapsedLines).text).text;
    }
    // True only for an expanded plain body that exceeds the cap, which is when showWholeText has
    // something to add.
    case TextCutRole:
        return !htmlBody && !wholeText && isExpanded
               && firstTextPart(bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet)).cut;
    case ExpandedRole:
        return isExpanded;
    case CanExpandRole: {
        if (m_total <= 1)
            return false;
        // An HTML body is not measured, so in a longer thread it can always be expanded.
        if (htmlBody)
            return true;
        const QString text = bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet);
        // Few lines are not enough to rule out expanding: one very long line passes the line limit
        // and is still cut by the cap.
        return truncateLines(text, kCollapsedLines).cut || firstTextPart(text).cut;
    }
    case EmptyRole:
        return bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet).isEmpty();
    case AttachmentsRole: {
        QVariantList list;
        for (const QJsonValue &value : email.attachments) {
            const QJsonObject attachment = value.toObject();
            // The id goes through a variant so that a number and a string both become text. A
            // missing size counts as 0.
            list.append(QVariantMap{
                {QStringLiteral("attachmentId"), attachment.value(QStringLiteral("attachment_id")).toVariant().toString()},
                {QStringLiteral("filename"), attachment.value(QStringLiteral("filename")).toString()},
                {QStringLiteral("sizeText"), formatFileSize(qint64(attachment.value(QStringLiteral("size")).toDouble()), m_display)},
                {QStringLiteral("mimeType"), attachment.value(QStringLiteral("mime_type")).toString()},
            });
        }
        return list;
    }
    case TagsRole: {
        QVariantList list;
        for (const data::Tag &tag : m_tags.value(email.id))
            list.append(QVariantMap{{QStringLiteral("id"), tag.id},
                                    {QStringLiteral("name"), tag.name},
                                    {QStringLiteral("color"), tag.color}});
        return list;
    }
    case CurrentRole:
        return email.id == m_openedId;
    case ExecutionsRole: {
        // Newest first: an action sits just above the message it acted on, so after entry i
        // come those of entry i + 1; a lone entry shows its own.
        QString target;
        // With rows 0, 1 and 2, row 0 carries the actions on row 1, row 1 those on row 2, and row
        // 2 has no target and returns an empty list. The test for a lone entry counts shown rows,
        // so one message beside a draft still shows its own actions.
        if (row + 1 < m_shown.size())
            target = m_shown.at(row + 1).id;
        else if (m_shown.size() == 1)
            target = email.id;
        QVariantList list;
        if (!target.isEmpty()) {
            for (const QJsonObject &execution : m_executions) {
                if (execution.value(QStringLiteral("email_id")).toString() == target)
                    list.append(execution.toVariantMap());
            }
        }
        return list;
    }
    case ReadRole:
        return email.isReadInternal;
    default:
        return {};
    }
}

// A full reset, since rows may change in number and order. Tags, owners and executions are left
// alone; they are matched by e-mail id, not by row.
void ThreadEntryModel::setThread(const QList<data::Email> &thread, const QString &openedId)
{
    beginResetModel();
    m_shown.clear();
    for (const data::Email &email : thread) {
        if (!email.isDraft)
            m_shown.append(email);
    }
    // Counts the drafts too, unlike rowCount: two messages and one draft give two rows with the
    // positions (1/3) and (2/3).
    m_total = int(thread.size());
    // The same open e-mail keeps its expanded entries when its thread is set again. After clear()
    // the stored id is empty, so opening an e-mail starts collapsed.
    if (m_openedId != openedId) {
        m_expanded.clear();
        m_wholeTexts.clear();
    }
    m_openedId = openedId;
    endResetModel();
    Q_EMIT countChanged();
}

// Tags, owners and display conventions stay, as they do not belong to one thread; executions go
// with it.
void ThreadEntryModel::clear()
{
    beginResetModel();
    m_shown.clear();
    m_total = 0;
    m_openedId.clear();
    m_expanded.clear();
    m_wholeTexts.clear();
    m_executions.clear();
    endResetModel();
    Q_EMIT countChanged();
}

// Replaces the whole map, so a message missing from it loses its tags.
void ThreadEntryModel::setTags(const QHash<QString, QList<data::Tag>> &tags)
{
    m_tags = tags;
    redraw({TagsRole});
}

void ThreadEntryModel::setOwners(const QHash<QString, QString> &owners)
{
    m_owners = owners;
    redraw({OwnerRole});
}

void ThreadEntryModel::setExecutions(const QList<QJsonObject> &executions)
{
    m_executions = executions;
    redraw({ExecutionsRole});
}

// Attachments are redrawn along with the dates because their size text is formatted by the same
// conventions.
void ThreadEntryModel::setDisplay(const DisplayConventions &display)
{
    if (display == m_display)
        return;
    m_display = display;
    redraw({DateTextRole, AttachmentsRole});
}

// The rows are copies of the caller's messages, so a flag set in the caller's list does not show
// until it is set here as well.
void ThreadEntryModel::markRead(const QString &emailId)
{
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_shown.at(row).id == emailId) {
            m_shown[row].isReadInternal = true;
            Q_EMIT dataChanged(index(row), index(row), {ReadRole});
        }
    }
}

void ThreadEntryModel::toggleExpanded(const QString &emailId)
{
    // remove() returns false when the id was not there, which means the entry was collapsed and is
    // now to be expanded.
    if (!m_expanded.remove(emailId))
        m_expanded.insert(emailId);
    for (int row = 0; row < m_shown.size(); ++row) {
        // With a whole text stored, toggling also switches the entry between plain text and HTML,
        // so those two roles must be announced as well.
        if (m_shown.at(row).id == emailId)
            Q_EMIT dataChanged(index(row), index(row),
                               m_wholeTexts.contains(emailId)
                                   ? QList<int>{ExpandedRole, TextRole, TextCutRole, IsHtmlRole, HtmlRole}
                                   : QList<int>{ExpandedRole, TextRole, TextCutRole});
    }
}

void ThreadEntryModel::showWholeText(const QString &emailId)
{
    for (int row = 0; row < m_shown.size(); ++row) {
        const data::Email &email = m_shown.at(row);
        // HTML bodies have no capped text to replace, and a document built once is not built
        // again.
        if (email.id != emailId || isHtmlBody(email.bodyHtml, email.bodyText) || m_wholeTexts.contains(emailId))
            continue;
        // Stored rather than built in data(), which views call often.
        m_wholeTexts.insert(emailId, preformattedDocument(bodyForDisplay(email.bodyHtml, email.bodyText, email.snippet)));
        Q_EMIT dataChanged(index(row), index(row), {TextRole, TextCutRole, IsHtmlRole, HtmlRole});
    }
}

// Must agree with the rule in data(), including the message alone in its thread.
bool ThreadEntryModel::expanded(const QString &emailId) const
{
    return m_total == 1 || m_expanded.contains(emailId);
}

void ThreadEntryModel::redraw(const QList<int> &roles)
{
    // An empty model has no last row: the range would end at index(-1), which is invalid.
    if (!m_shown.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), roles);
}

} // namespace tarvexa
