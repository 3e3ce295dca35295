#pragma once

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// Writes of the user's preferences, one at a time: a pick made while a write is on its way
// stays on the page but is not stored.
class PreferenceWrites : public QObject
{
    Q_OBJECT
public:
    // Updates one column of the user's `users` row; throws on failure.
    using Writer = std::function<QCoro::Task<void>(QString userId, QString column, QString value)>;

    explicit PreferenceWrites(Writer writer, QObject *parent = nullptr);

    // The four columns the page may write; anything else is never sent.
    static bool isPreferenceColumn(const QString &column);

    bool inFlight() const { return m_inFlight; }
    // Starts the write unless no user is known, another write is in flight or the column is
    // not a preference; true when it started.
    bool write(const QString &userId, const QString &column, const QString &value);

Q_SIGNALS:
    void inFlightChanged();

private:
    QCoro::Task<void> run(QString userId, QString column, QString value);
    void setInFlight(bool inFlight);

    Writer m_writer;
    bool m_inFlight = false;
};

} // namespace tarvexa
