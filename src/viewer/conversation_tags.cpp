/*
 * Links the tags held by the board with the open thread. Reading goes from the board's card
 * context into the entry model, or out to the views as variant maps. Changes go the other way: the
 * tag service is awaited first, and the board is updated only once that succeeded.
 */
#include "viewer/conversation_tags.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/card_context.h"
#include "compose/conversation_access.h"
#include "core/logging.h"
#include "viewer/thread_entry_model.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace tarvexa {

namespace {

QVariantMap tagValue(const data::Tag &tag)
{
    return {{QStringLiteral("id"), tag.id}, {QStringLiteral("name"), tag.name}, {QStringLiteral("color"), tag.color}};
}

} // namespace

ConversationTags::ConversationTags(BoardAccess &board, const compose::ConversationAccess &conversation,
                                   ThreadEntryModel &entries, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_conversation(conversation)
    , m_entries(entries)
{
    // Any change of the card context republishes the whole thread's tags, not just those of the
    // message concerned.
    connect(&m_board, &BoardAccess::cardContextChanged, this, &ConversationTags::publish);
}

QVariantList ConversationTags::allTags() const
{
    QVariantList list;
    for (const data::Tag &tag : m_board.allTags())
        list.append(tagValue(tag));
    return list;
}

// Tags whose name contains the query in any letter case, minus those the message already has. An
// empty query matches every name, and an e-mail the context doesn't know excludes nothing.
QVariantList ConversationTags::suggestions(const QString &emailId, const QString &query) const
{
    const QList<data::Tag> carried = m_board.cardContext().tagsByEmail.value(emailId);
    QVariantList list;
    for (const data::Tag &tag : m_board.allTags()) {
        if (!tag.name.contains(query, Qt::CaseInsensitive))
            continue;
        // Compared by id, so a different tag that shares its name with a carried one is still
        // offered.
        if (std::any_of(carried.cbegin(), carried.cend(), [&](const data::Tag &t) { return t.id == tag.id; }))
            continue;
        list.append(tagValue(tag));
    }
    return list;
}

void ConversationTags::publish()
{
    const QList<data::Email> &thread = m_conversation.threadEmails();
    // With no thread open the model keeps its tags and changed() is not emitted.
    if (thread.isEmpty())
        return;
    const auto &all = m_board.cardContext().tagsByEmail;
    QHash<QString, QList<data::Tag>> tags;
    // A message without tags still gets an entry with an empty list, so the map covers the whole
    // thread.
    for (const data::Email &entry : thread)
        tags.insert(entry.id, all.value(entry.id));
    m_entries.setTags(tags);
    Q_EMIT changed();
}

void ConversationTags::add(const QString &tagId, const QString &emailId)
{
    addTask(tagId, emailId);
}

void ConversationTags::remove(const QString &tagId, const QString &emailId)
{
    removeTask(tagId, emailId);
}

QCoro::Task<void> ConversationTags::addTask(QString tagId, QString emailId)
{
    QPointer<ConversationTags> self(this);
    // The shared pointer keeps the board data alive while the request is pending, even if the
    // board lets go of it.
    const std::shared_ptr<BoardData> data = m_board.data();
    const QList<data::Tag> all = m_board.allTags();
    const auto tag = std::find_if(all.cbegin(), all.cend(), [&](const data::Tag &t) { return t.id == tagId; });
    // An id that is not among the board's tags ends here, before any request, since the board
    // update below needs the full tag and not just its id.
    if (!data || tag == all.cend())
        co_return;
    const data::Tag added = *tag;
    try {
        co_await data->tags.addTagToEmail(emailId, tagId);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to add tag:" << error.what();
        // Leaving here keeps the board unchanged, so it never gains a tag that failed to be
        // stored.
        co_return;
    }
    // The board is reached through this object, which may have been destroyed during the request.
    if (!self)
        co_return;
    m_board.addEmailTag(emailId, added);
}

// Works like addTask but skips the lookup: the id alone is enough, so a tag that has left the
// board's list can still be taken off a message.
QCoro::Task<void> ConversationTags::removeTask(QString tagId, QString emailId)
{
    QPointer<ConversationTags> self(this);
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!data)
        co_return;
    try {
        co_await data->tags.removeTagFromEmail(emailId, tagId);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to remove tag:" << error.what();
        co_return;
    }
    if (!self)
        co_return;
    m_board.removeEmailTag(emailId, tagId);
}

} // namespace tarvexa
