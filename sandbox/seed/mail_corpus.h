#pragma once

#include "seed/attachment_factory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

class SeedRandom;

struct Contact
{
    QString name;
    QString email;
};

// One message of a generated conversation, before ids, dates and boards are assigned.
struct DraftMessage
{
    bool fromUser = false;
    Contact from;
    QList<Contact> to;
    QList<Contact> cc;
    QString subject;
    QString bodyText;
    QString bodyHtml;
    QList<GeneratedFile> files;
};

struct DraftThread
{
    QString category;      // "meeting", "invoice", "newsletter", … (also used for tags)
    QList<DraftMessage> messages;
};

// Realistic conversation text: senders, subjects, bodies, replies and attachments.
class MailCorpus
{
public:
    MailCorpus(SeedRandom &random, const Contact &user);

    // A conversation of `size` messages (1–6). `userStarts` makes the user the first sender
    // (sent mail); otherwise a contact writes first and the user answers every other message.
    DraftThread thread(int size, bool userStarts = false);
    // A lone message the user is still writing.
    DraftMessage draft();

    static QStringList categories();

private:
    Contact contact();
    DraftMessage opening(const QString &category, const Contact &sender, const Contact &recipient, bool fromUser);
    DraftMessage reply(const DraftMessage &previous, const Contact &sender, const Contact &recipient, bool fromUser);
    static QString toHtml(const QString &text, const QString &category, const QString &accent);

    SeedRandom &m_random;
    Contact m_user;
    int m_counter = 1000;
};

} // namespace tarvexa::sandbox
