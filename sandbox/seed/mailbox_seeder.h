#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;

// A user's rows besides mail: users, user_notifications, user_states, autopilot_settings,
// user_plans, the eight system boards, three custom boards and the tags.
struct AccountProfile
{
    QString email;
    QString displayName;
    bool onboardingComplete = true;      // demo user: true; sign-up and first OAuth: false
    QString mailProvider = QStringLiteral("smtp");
    bool customBoards = true;            // the three custom boards "Clients", "Projects", "Receipts"
};

struct MailboxSummary
{
    int emails = 0;
    int threads = 0;
    int attachments = 0;
    QHash<QString, int> emailsPerBoard;  // by board slug
};

struct BoardSpec
{
    QString slug;
    QString name;
    QString color;
    int displayOrder = 0;
    bool isDefault = false;
    bool isPreprocessing = false;
    bool isHidden = false;
    QString description;
};

// The deterministic generator: the same user and count give the same ids, texts, senders,
// boards and relative times (absolute times hang from `anchorMs`, the newest receive time).
class MailboxSeeder
{
public:
    explicit MailboxSeeder(SandboxDatabase &database);

    // Creates what is missing of the account's rows (idempotent).
    void seedAccount(const AccountProfile &profile);

    // Adds `count` e-mails (threads of 1–6, drafts, sent mail, attachments, tags) to the user's
    // boards; "new" receives 40% of them. Runs in one transaction unless one is open. The account
    // must exist (seedAccount). `anchorMs` 0 means now.
    MailboxSummary seedMailbox(const QString &email, int count, qint64 anchorMs = 0);

    static const QList<BoardSpec> &systemBoards();
    static const QList<BoardSpec> &customBoards();
    static QString demoImapHost() { return QStringLiteral("imap.sandbox.tarvexa.test"); }
    static QString demoSmtpHost() { return QStringLiteral("smtp.sandbox.tarvexa.test"); }

private:
    SandboxDatabase &m_db;
};

} // namespace tarvexa::sandbox
