#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvexa {

class MessageCatalog;

// The line under the spinner while the agent works: a phrase from the running tool's list in the
// agent language, or from the generic list, moving on every few seconds so a long wait still
// looks alive.
class LoadingPhrase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat panel")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString tool READ tool NOTIFY textChanged)
public:
    static constexpr int kRotationMs = 3000;
    static constexpr int kPhrases = 10;

    explicit LoadingPhrase(MessageCatalog *catalog, QObject *parent = nullptr);

    void setLanguage(const QString &language) { m_language = language; }
    // Where a rotation starts; tests fix it, the program draws it at random.
    void setStartIndex(std::function<int()> pick) { m_pick = std::move(pick); }

    QString text() const;
    QString tool() const { return m_tool; }
    int index() const { return m_index; }
    bool rotating() const { return m_timer.isActive(); }

    // A turn starts: the generic list from a fresh index.
    void startTurn();
    // A tool call starts: its own list (when the catalog has one) from a fresh index.
    void startTool(const QString &tool);
    // The call ended: the generic list stays at the index it reached, without moving.
    void stopTool();
    // The turn ended.
    void stop();

Q_SIGNALS:
    void textChanged();

private:
    void restart();
    QStringList list() const;

    MessageCatalog *m_catalog;
    QString m_language = QStringLiteral("en");
    QString m_tool;
    int m_index = 0;
    QTimer m_timer;
    std::function<int()> m_pick;
};

} // namespace tarvexa
