#pragma once

#include "inbox/first_columns.h"
#include "services/backend/account_records.h"

#include <QObject>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tarvexa {

class AuthClient;
class BackendClient;
struct BoardData;

// The board's first reads, started by the program before its window is built: the session,
// then the backend's view of the user beside the boards and their first columns. The board
// page takes them over when it first needs them, so these round trips run while the views
// are being compiled rather than after.
class BoardReadAhead : public QObject
{
    Q_OBJECT
public:
    BoardReadAhead(AuthClient &auth, BackendClient &backend, QObject *parent = nullptr);

    // Once the session can be read (after a sign-in the program runs itself, if any).
    void start();

    // The column reads are on their way, or nothing will be read here (no session, the
    // boards could not be read, or the page took over first).
    bool isSettled() const { return m_settled; }

    // The table connections the reads use: the page reads on through the same ones.
    std::shared_ptr<BoardData> data() const { return m_data; }

    struct Reads
    {
        QCoro::Task<AuthStatus> status;
        QCoro::Task<FirstColumns> columns;
    };
    // What was started, handed over once. Empty when nothing was started by now (no session,
    // or not read yet); from then on nothing more starts here, and the page reads for itself.
    std::optional<Reads> take();

Q_SIGNALS:
    void settled();

private:
    QCoro::Task<void> run();
    void settle();

    AuthClient &m_auth;
    BackendClient &m_backend;
    std::shared_ptr<BoardData> m_data;
    std::optional<Reads> m_reads;
    bool m_started = false;
    bool m_taken = false;
    bool m_settled = false;
};

} // namespace tarvexa
