/*
 * Picks the phrase shown while the agent works. A new turn or tool call draws a fresh index and
 * starts the timer; each timeout moves the index on and emits textChanged. The phrase itself is
 * looked up when text() is read, so tool, language and index combine there.
 */
#include "chat/loading_phrase.h"

#include "i18n/message_catalog.h"

#include <QRandomGenerator>

namespace tarvexa {

LoadingPhrase::LoadingPhrase(MessageCatalog *catalog, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_pick([] { return int(QRandomGenerator::global()->bounded(kPhrases)); })
{
    m_timer.setInterval(kRotationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_index = (m_index + 1) % kPhrases;
        Q_EMIT textChanged();
    });
}

QStringList LoadingPhrase::list() const
{
    if (!m_catalog)
        return {};
    // Any language other than "sv" falls back to English.
    const QString locale = m_language == QLatin1String("sv") ? QStringLiteral("sv") : QStringLiteral("en");
    if (!m_tool.isEmpty()) {
        const QStringList own = m_catalog->phrases(QStringLiteral("chat.loading.") + m_tool, locale);
        if (!own.isEmpty())
            return own;
    }
    return m_catalog->phrases(QStringLiteral("chat.loading.processing"), locale);
}

QString LoadingPhrase::text() const
{
    const QStringList phrases = list();
    if (phrases.isEmpty())
        return QStringLiteral("Processing...");
    // The index runs from 0 to 9 whatever the list's length, so it is wrapped again here: index 9
    // in a list of four gives phrase 1.
    return phrases.at(m_index % phrases.size());
}

void LoadingPhrase::restart()
{
    m_index = m_pick() % kPhrases;
    m_timer.start();
    Q_EMIT textChanged();
}

void LoadingPhrase::startTurn()
{
    // Cleared before restart(), whose signal makes readers fetch text() and tool() at once.
    m_tool.clear();
    restart();
}

void LoadingPhrase::startTool(const QString &tool)
{
    m_tool = tool;
    restart();
}

void LoadingPhrase::stopTool()
{
    m_tool.clear();
    m_timer.stop();
    Q_EMIT textChanged();
}

void LoadingPhrase::stop()
{
    m_tool.clear();
    m_timer.stop();
    Q_EMIT textChanged();
}

} // namespace tarvexa
