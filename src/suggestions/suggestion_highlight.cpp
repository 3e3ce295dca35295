/*
 * Holds which e-mails and threads are marked and tells listeners when that changes. Writers
 * replace the whole state in one step, and clearing is the same step with empty values. Static
 * helpers turn a suggestion's tool calls into a target column, and that column into a colour.
 */
#include "suggestions/suggestion_highlight.h"

#include <QJsonObject>

namespace tarvexa {

void SuggestionHighlight::publish(const QString &suggestionId, const QStringList &emailIds,
                                  const QStringList &threadIds, const QString &targetBoardSlug)
{
    // Repeating the same state emits nothing. Order counts here, so a reordered list does emit.
    if (m_activeSuggestionId == suggestionId && m_emailIds == emailIds && m_threadIds == threadIds
        && m_targetBoardSlug == targetBoardSlug)
        return;
    m_activeSuggestionId = suggestionId;
    m_emailIds = emailIds;
    m_threadIds = threadIds;
    m_targetBoardSlug = targetBoardSlug;
    Q_EMIT changed();
}

void SuggestionHighlight::clear()
{
    publish({}, {}, {}, {});
}

QString SuggestionHighlight::targetSlugOf(const QJsonArray &toolCalls)
{
    // Only the first call decides; an entry that is no object reads as an empty one and gives no
    // target.
    const QJsonObject first = toolCalls.isEmpty() ? QJsonObject() : toolCalls.at(0).toObject();
    const QString tool = first.value(QStringLiteral("tool")).toString();
    if (tool == QLatin1String("move_emails"))
        return first.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("board_slug")).toString();
    if (tool == QLatin1String("forward_email"))
        return QStringLiteral("complete");
    return {};
}

QString SuggestionHighlight::targetColor(const QString &slug, const QVariantMap &boardColors)
{
    if (slug.isEmpty())
        return QStringLiteral("#f44336");
    const QString color = boardColors.value(slug).toString();
    return color.isEmpty() ? QStringLiteral("#666") : color;
}

} // namespace tarvexa
