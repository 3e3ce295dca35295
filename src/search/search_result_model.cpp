/*
 * Turns the backend's JSON rows into SearchResult values and serves them to the view as a flat
 * list. Rows are parsed by fromJson, swapped in as a whole by reset, then read role by role
 * through data. Fallback texts and date formatting are applied when a role is read, not when a row
 * is stored, so setConventions can change how cards look without a new search.
 */
#include "search/search_result_model.h"

#include "board/email_date_format.h"

#include <QJsonArray>
#include <QVariantMap>

namespace tarvexa {

namespace {

// A missing key, null or any non-string gives an empty string: an id sent as the number 7 comes
// out empty.
QString textOf(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

SearchResult SearchResult::fromJson(const QJsonObject &row)
{
    SearchResult r;
    r.id = textOf(row, "id");
    r.boardId = textOf(row, "board_id");
    r.threadId = textOf(row, "thread_id");
    r.subject = textOf(row, "subject");
    r.snippet = textOf(row, "snippet");
    r.fromEmail = textOf(row, "from_email");
    r.fromName = textOf(row, "from_name");
    r.date = textOf(row, "date");
    r.read = row.value(QLatin1String("is_read_internal")).toBool(false);
    r.hasAttachments = row.value(QLatin1String("has_attachments")).toBool(false);
    r.isShared = row.value(QLatin1String("is_shared")).toBool(false);
    r.owner = textOf(row, "email_owner");
    // A `tags` value that is no array yields no tags; an entry that is no object still adds one
    // with three empty texts.
    for (const QJsonValue &tag : row.value(QLatin1String("tags")).toArray()) {
        const QJsonObject t = tag.toObject();
        r.tags.append(QVariantMap{{QStringLiteral("id"), textOf(t, "id")},
                                  {QStringLiteral("name"), textOf(t, "name")},
                                  {QStringLiteral("color"), textOf(t, "color")}});
    }
    return r;
}

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const SearchResult &r = m_results.at(index.row());
    switch (role) {
    case EmailIdRole:
        return r.id;
    case SenderRole:
        return !r.fromName.isEmpty() ? r.fromName : !r.fromEmail.isEmpty() ? r.fromEmail : m_unknownSender;
    case OwnerRole:
        return r.isShared ? r.owner : QString();
    case UnreadRole:
        return !r.read;
    case TagsRole:
        return r.tags;
    case DateTextRole:
        return formatEmailDate(r.date, false, m_conventions);
    case HasAttachmentsRole:
        return r.hasAttachments;
    case SubjectRole:
        return r.subject.isEmpty() ? m_noSubject : r.subject;
    case SnippetRole:
        return r.snippet;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultModel::roleNames() const
{
    return {{EmailIdRole, "emailId"}, {SenderRole, "sender"},         {OwnerRole, "owner"},
            {UnreadRole, "unread"},   {TagsRole, "tags"},             {DateTextRole, "dateText"},
            {HasAttachmentsRole, "hasAttachments"}, {SubjectRole, "subject"}, {SnippetRole, "snippet"}};
}

void SearchResultModel::reset(QList<SearchResult> results)
{
    // Compared before the move, since m_results is replaced below; 50 results followed by 50
    // others reset the model without countChanged.
    const bool countChanges = results.size() != m_results.size();
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// The pointer leads into m_results, so it must not be kept across a reset; null when no row has
// the id.
const SearchResult *SearchResultModel::find(const QString &emailId) const
{
    for (const SearchResult &r : m_results) {
        if (r.id == emailId)
            return &r;
    }
    return nullptr;
}

void SearchResultModel::markRead(const QString &emailId)
{
    for (int row = 0; row < m_results.size(); ++row) {
        // No stop at the first match: each unread row with this id changes, and rows already read
        // emit nothing.
        if (m_results.at(row).id == emailId && !m_results.at(row).read) {
            m_results[row].read = true;
            Q_EMIT dataChanged(index(row), index(row), {UnreadRole});
        }
    }
}

void SearchResultModel::setConventions(const DisplayConventions &conventions, const QString &noSubject,
                                       const QString &unknownSender)
{
    m_conventions = conventions;
    m_noSubject = noSubject;
    m_unknownSender = unknownSender;
    // Without a role list the signal covers all roles; an empty model has no first row to name.
    if (!m_results.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_results.size()) - 1));
}

} // namespace tarvexa
