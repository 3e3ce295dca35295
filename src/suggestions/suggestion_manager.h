#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

Q_MOC_INCLUDE("suggestions/suggestion_highlight.h")

namespace tarvexa {

class BackendClient;
class PendingAgentMessage;
class SuggestionHighlight;

namespace data {
class TableClient;
}

// Follows the suggestion the backend put in the user's focus while the chat is open: reads the
// focus and the answer buttons from the user's state row, loads the focused suggestion while it
// is pending, publishes its e-mails for the board to mark, and turns a button press into a
// hidden message for the agent.
class SuggestionManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat panel")
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString userLanguage READ userLanguage WRITE setUserLanguage NOTIFY userLanguageChanged)
    Q_PROPERTY(bool isChatOpen READ isChatOpen WRITE setChatOpen NOTIFY chatOpenChanged)
    Q_PROPERTY(qint64 userStateVersion READ userStateVersion WRITE setUserStateVersion NOTIFY userStateVersionChanged)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY buttonsChanged)
    Q_PROPERTY(bool buttonsShown READ buttonsShown NOTIFY buttonsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString suggestionId READ suggestionId NOTIFY suggestionChanged)
    Q_PROPERTY(tarvexa::SuggestionHighlight *highlight READ highlight CONSTANT)
public:
    // The tables' client is shared: a read or write still running when the chat goes keeps it.
    SuggestionManager(std::shared_ptr<data::TableClient> tables, BackendClient &backend, PendingAgentMessage &messages,
                      SuggestionHighlight &highlight, QObject *parent = nullptr);
    ~SuggestionManager() override;

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);
    QString userLanguage() const { return m_userLanguage; }
    void setUserLanguage(const QString &language);
    bool isChatOpen() const { return m_chatOpen; }
    // Opening starts following the focus; closing forgets the suggestion, its buttons and
    // every mark on the board.
    void setChatOpen(bool open);
    qint64 userStateVersion() const { return m_userStateVersion; }
    void setUserStateVersion(qint64 version);
    QVariantList buttons() const;
    bool buttonsShown() const { return m_chatOpen && !m_buttons.isEmpty(); }
    bool busy() const { return m_busy; }
    QString suggestionId() const;
    SuggestionHighlight *highlight() const { return &m_highlight; }

    // Re-reads the focus and the buttons.
    Q_INVOKABLE void refreshUserState();
    QCoro::Task<void> poll();
    QCoro::Task<void> initialCheck();
    Q_INVOKABLE void press(const QString &buttonId);
    QCoro::Task<void> pressTask(QString buttonId);

Q_SIGNALS:
    void userIdChanged();
    void userLanguageChanged();
    void chatOpenChanged();
    void userStateVersionChanged();
    void buttonsChanged();
    void busyChanged();
    void suggestionChanged();

private:
    QCoro::Task<void> load(QString suggestionId);
    void setSuggestion(const QJsonObject &row, const QStringList &emailIds, const QStringList &threadIds);
    void clearSuggestion();
    void setButtons(const QJsonArray &buttons);
    void setBusy(bool busy);
    void startFollowing();
    bool following() const { return m_chatOpen && !m_userId.isEmpty(); }
    QString text(const char *english, const char *swedish) const;

    std::shared_ptr<data::TableClient> m_tables;
    BackendClient &m_backend;
    PendingAgentMessage &m_messages;
    SuggestionHighlight &m_highlight;
    QString m_userId;
    QString m_userLanguage = QStringLiteral("en");
    bool m_chatOpen = false;
    qint64 m_userStateVersion = 0;
    QJsonArray m_buttons;
    QJsonObject m_suggestion;
    bool m_busy = false;
    QString m_lastFocusedId;
    // Loads answer in any order; only the latest one started may set the suggestion. Closing
    // the chat also moves it on, so a load still running then sets nothing.
    quint64 m_loadTicket = 0;
};

} // namespace tarvexa
