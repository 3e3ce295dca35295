#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {


// What the focused suggestion marks on the board: its e-mails and threads and the column its
// action would move them to. Written by SuggestionManager, read by the board's marking.
class SuggestionHighlight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the suggestions of a board")
    Q_PROPERTY(QString activeSuggestionId READ activeSuggestionId NOTIFY changed)
    Q_PROPERTY(QStringList highlightedEmailIds READ highlightedEmailIds NOTIFY changed)
    Q_PROPERTY(QStringList highlightedThreadIds READ highlightedThreadIds NOTIFY changed)
    Q_PROPERTY(QString targetBoardSlug READ targetBoardSlug NOTIFY changed)
public:
    using QObject::QObject;

    QString activeSuggestionId() const { return m_activeSuggestionId; }
    QStringList highlightedEmailIds() const { return m_emailIds; }
    QStringList highlightedThreadIds() const { return m_threadIds; }
    QString targetBoardSlug() const { return m_targetBoardSlug; }

    void publish(const QString &suggestionId, const QStringList &emailIds, const QStringList &threadIds,
                 const QString &targetBoardSlug);
    void clear();

    // The column a suggestion's action aims at: a move's `board_slug`, "complete" for a forward
    // (the forwarded mail is done), none for anything else.
    static QString targetSlugOf(const QJsonArray &toolCalls);
    // The marking colour: the target column's, "#666" for a column without one, the default
    // red without a target.
    static QString targetColor(const QString &slug, const QVariantMap &boardColors);

Q_SIGNALS:
    void changed();

private:
    QString m_activeSuggestionId;
    QStringList m_emailIds;
    QStringList m_threadIds;
    QString m_targetBoardSlug;
};

} // namespace tarvexa
