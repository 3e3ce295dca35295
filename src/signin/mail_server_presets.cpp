#include "signin/mail_server_presets.h"

namespace tarvexa {

const QList<MailServerPreset> &mailServerPresets()
{
    // Implicit TLS for IMAP and STARTTLS submission for SMTP are what all four publish.
    static const QList<MailServerPreset> presets = {
        {QStringLiteral("Gmail"), QStringLiteral("Gmail"), QStringLiteral("imap.gmail.com"), QStringLiteral("smtp.gmail.com")},
        {QStringLiteral("Outlook/Hotmail"), QStringLiteral("Outlook"), QStringLiteral("outlook.office365.com"),
         QStringLiteral("smtp.office365.com")},
        {QStringLiteral("Yahoo"), QStringLiteral("Yahoo"), QStringLiteral("imap.mail.yahoo.com"),
         QStringLiteral("smtp.mail.yahoo.com")},
        {QStringLiteral("iCloud"), QStringLiteral("iCloud"), QStringLiteral("imap.mail.me.com"), QStringLiteral("smtp.mail.me.com")},
    };
    return presets;
}

const MailServerPreset *findMailServerPreset(PresetLabels labels, const QString &label)
{
    for (const MailServerPreset &preset : mailServerPresets()) {
        if (preset.label(labels) == label)
            return &preset;
    }
    return nullptr;
}

} // namespace tarvexa
