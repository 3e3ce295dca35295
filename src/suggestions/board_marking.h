#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace tarvexa {

class BoardAccess;
class SuggestionHighlight;

namespace data {
class TableClient;
}

// The board's side of a suggestion: raises the suggestion's cards in its target colour, and
// lets a click take a card out of the suggestion or put it back, written to the suggestion's
// e-mails at once and undone on the board when the write fails.
class BoardMarking : public QObject
{
    Q_OBJECT
public:
    // The tables' client is shared: a write still running when the chat goes keeps it.
    BoardMarking(SuggestionHighlight &highlight, BoardAccess &board, std::shared_ptr<data::TableClient> tables,
                 std::function<QString()> userId, QObject *parent = nullptr);

    QCoro::Task<void> toggle(QString emailId);
    bool toggling() const { return m_toggling; }

Q_SIGNALS:
    // The first marked card, for the view to bring into sight.
    void scrollToCardRequested(const QString &emailId);
    // A toggle's write has finished or failed and the flag is down again.
    void toggleSettled();

private:
    void follow();
    void show();
    QString color() const;

    SuggestionHighlight &m_highlight;
    BoardAccess &m_board;
    std::shared_ptr<data::TableClient> m_tables;
    std::function<QString()> m_userId;
    QString m_lastKeys;
    QSet<QString> m_emailIds;
    QSet<QString> m_threadIds;
    bool m_on = false;
    // A toggle changes the board before the backend may answer with a new highlight; while its
    // write runs, an incoming highlight must not reset the user's click.
    bool m_toggling = false;
};

} // namespace tarvexa
