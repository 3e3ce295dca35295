#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// Turns of a conversation run one at a time: a message posted while a turn runs its tools
// waits here, so the model always gets a call's answer right after the call.
class ChatTurnQueue : public QObject
{
    Q_OBJECT
public:
    struct Turn
    {
        QString text;
        bool hidden = false;
    };
    // `run` carries one turn out; `ready` says whether turns can run at all (a model to talk
    // to). Waiting turns stay while it says no and go with the next one queued.
    ChatTurnQueue(std::function<QCoro::Task<void>(Turn)> run, std::function<bool()> ready,
                  QObject *parent = nullptr);

    void enqueue(Turn turn);
    // Drops the waiting turns; a turn under way ends as it will, and none starts after it.
    void clear();
    bool isEmpty() const { return m_waiting.isEmpty(); }

private:
    QCoro::Task<void> drain();

    std::function<QCoro::Task<void>(Turn)> m_run;
    std::function<bool()> m_ready;
    QList<Turn> m_waiting;
    bool m_draining = false;
    // Moves on at every clear; a drain begun before one stops there.
    quint64 m_generation = 0;
};

} // namespace tarvexa
