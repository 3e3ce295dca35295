/*
 * Turns a column's e-mails into the values its cards draw, and tells listeners when the number of
 * cards changes. KeyedRows holds the rows, keyed here by e-mail id; this class supplies the role
 * values and decides which differences count as a changed card. Values come from two places, the
 * row itself and the card context shared with other columns, which is looked up at the moment of
 * reading. A change in that context therefore needs contextChanged() before views read it again.
 */
#include "inbox/board_column_model.h"

#include "board/card_context.h"
#include "board/email_date_format.h"
#include "core/peer_text.h"

#include <QColor>
#include <QVariantMap>

namespace tarvexa {

namespace {

// A tag's name on its own colour: dark on the light colours (yellow, lime, sky), white on
// the rest, so that every chip reads.
QString tagInk(const QString &color)
{
    // Luma weighs green most and blue least: yellow #ffff00 gives 0.2126 + 0.7152 = 0.9278 and
    // gets dark ink, pure red gives 0.2126 and gets white. A colour that cannot be parsed gets
    // white too.
    const QColor fill = QColor::fromString(color);
    if (!fill.isValid())
        return QStringLiteral("#ffffff");
    const double luma = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
    return luma > 0.6 ? QStringLiteral("#1e293b") : QStringLiteral("#ffffff");
}

// A card shows two lines of its snippet.
constexpr qsizetype kSnippetChars = 400;

} // namespace

BoardColumnModel::BoardColumnModel(const CardContext *context, QObject *parent)
    : KeyedRows<data::Email>(parent)
    , m_context(context)
{
}

QVariant BoardColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const data::Email &email = m_rows.at(index.row());
    const QString &thread = email.threadKey();
    switch (role) {
    case EmailIdRole:
        return email.id;
    case ThreadKeyRole:
        return thread;
    // What a sender wrote reaches the card's labels capped: a label lays out all it is given
    // before it elides, and a megabyte subject would hold every frame that draws the card.
    case SenderRole:
        return peerTextLine(!email.fromName.isEmpty()    ? email.fromName
                            : !email.fromEmail.isEmpty() ? email.fromEmail
                                                         : m_context->unknownSender);
    case FromEmailRole:
        return email.fromEmail;
    case SubjectRole:
        return email.subject.isEmpty() ? m_context->noSubject : peerTextLine(email.subject);
    case SnippetRole:
        // The ellipsis counts towards the limit: 400 characters pass unchanged, 401 become 399
        // plus the ellipsis.
        return email.snippet.size() > kSnippetChars ? email.snippet.left(kSnippetChars - 1) + u'…' : email.snippet;
    case DateRole:
        return email.date;
    case DateTextRole:
        return formatEmailDate(email.date, false, m_context->display);
    case HasAttachmentsRole:
        return email.hasAttachments;
    case UnreadRole:
        return !email.isReadInternal;
    case IsDraftRole:
        return email.isDraft;
    case RepliedRole:
        return m_context->repliedThreads.contains(email.threadId);
    case HasDraftRole:
        return m_context->draftThreads.contains(email.threadId);
    case ThreadCountRole:
        // Reading this role is what reports the card as shown. The callback may come again for the
        // same card, since contextChanged() has this role redrawn, and it must leave this model's
        // rows alone: `email` refers into them and is used again right after. The value returned
        // is what the context holds by then, and a count that arrives later shows after the next
        // contextChanged().
        if (m_cardShown)
            m_cardShown(email.id, email.threadId);
        return m_context->threadCounts.value(email.threadId, 0);
    case TagsRole: {
        QVariantList tags;
        for (const data::Tag &tag : m_context->tagsByEmail.value(email.id)) {
            QVariantMap entry;
            entry.insert(QStringLiteral("name"), tag.name);
            entry.insert(QStringLiteral("color"), tag.color);
            entry.insert(QStringLiteral("ink"), tagInk(tag.color));
            tags.append(entry);
        }
        return tags;
    }
    case OwnerRole:
        return m_context->emailOwners.value(email.id);
    case OpenedRole:
        // Without the first test, an e-mail with an empty id would show as opened while the viewer
        // holds none.
        return !m_context->openedEmailId.isEmpty() && m_context->openedEmailId == email.id;
    case MarkedRole:
        return m_context->isMarked(email.id, thread);
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardColumnModel::roleNames() const
{
    return {
        {EmailIdRole, "emailId"},
        {ThreadKeyRole, "threadKey"},
        {SenderRole, "sender"},
        {FromEmailRole, "fromEmail"},
        {SubjectRole, "subject"},
        {SnippetRole, "snippet"},
        {DateRole, "date"},
        {DateTextRole, "dateText"},
        {HasAttachmentsRole, "hasAttachments"},
        {UnreadRole, "unread"},
        {IsDraftRole, "isDraft"},
        {RepliedRole, "replied"},
        {HasDraftRole, "hasDraft"},
        {ThreadCountRole, "threadCount"},
        {TagsRole, "tags"},
        {OwnerRole, "owner"},
        {OpenedRole, "opened"},
        {MarkedRole, "marked"},
    };
}

bool BoardColumnModel::rowChanged(const data::Email &before, const data::Email &after) const
{
    // These are the e-mail fields data() draws from, apart from the id, which is the row's key. A
    // role that reads a further field needs that field here too, or a refresh would not see the
    // card as changed.
    return before.subject != after.subject || before.snippet != after.snippet
           || before.fromName != after.fromName || before.fromEmail != after.fromEmail
           || before.date != after.date || before.isReadInternal != after.isReadInternal
           || before.hasAttachments != after.hasAttachments || before.threadId != after.threadId
           || before.isDraft != after.isDraft;
}

void BoardColumnModel::setEmails(QList<data::Email> emails)
{
    // The count is taken before the sync so that afterChange can compare: 20 cards replaced by 20
    // others emit no countChanged, 20 replaced by 18 do.
    const int before = rowCount();
    syncRows(std::move(emails));
    afterChange(before);
}

void BoardColumnModel::appendEmails(const QList<data::Email> &emails)
{
    const int before = rowCount();
    appendRows(emails);
    afterChange(before);
}

void BoardColumnModel::removeEmails(const QSet<QString> &ids)
{
    const int before = rowCount();
    removeKeys(ids);
    afterChange(before);
}

QStringList BoardColumnModel::emailIds() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (const data::Email &email : m_rows)
        ids.append(email.id);
    return ids;
}

void BoardColumnModel::markRead(const QString &emailId)
{
    const int row = rowOf(emailId);
    // A card already read emits nothing, so repeated calls cost views no redraw.
    if (row < 0 || m_rows.at(row).isReadInternal)
        return;
    m_rows[row].isReadInternal = true;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {UnreadRole});
}

void BoardColumnModel::contextChanged()
{
    // DateTextRole belongs here although the date is the e-mail's own, because its format comes
    // from the context's display settings.
    rowsRedrawn({DateTextRole, RepliedRole, HasDraftRole, ThreadCountRole, TagsRole, OwnerRole,
                 OpenedRole, MarkedRole});
}

int BoardColumnModel::rowOf(const QString &emailId) const
{
    // Searches row by row, so the cost grows with the column. Callers rely on -1 for an e-mail
    // that is not here.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == emailId)
            return i;
    }
    return -1;
}

void BoardColumnModel::moveEmail(int from, int to)
{
    // The number of cards stays the same, so countChanged is not emitted, unlike in takeEmail and
    // insertEmail.
    moveRowTo(from, to);
}

std::optional<data::Email> BoardColumnModel::takeEmail(const QString &emailId)
{
    const int row = rowOf(emailId);
    if (row < 0)
        return std::nullopt;
    // Hands the e-mail itself to the caller, who can put it into another column with insertEmail;
    // until then this model no longer finds it. A row has certainly left at this point, so
    // countChanged needs no comparison.
    data::Email email = takeRowAt(row);
    Q_EMIT countChanged();
    return email;
}

void BoardColumnModel::insertEmail(int at, const data::Email &email)
{
    insertRowAt(at, email);
    Q_EMIT countChanged();
}

void BoardColumnModel::afterChange(int before)
{
    if (rowCount() != before)
        Q_EMIT countChanged();
}

} // namespace tarvexa
