#pragma once

#include <QList>
#include <QString>

namespace tarvexa {

// Which page shows the quick-setup buttons: the two name Microsoft's servers differently.
enum class PresetLabels { SignIn, Setup };

// A known provider's public mail servers, for the quick-setup buttons.
struct MailServerPreset
{
    QString signInLabel;
    QString setupLabel;
    QString imapHost;
    QString smtpHost;
    int imapPort = 993;
    int smtpPort = 587;

    const QString &label(PresetLabels labels) const
    {
        return labels == PresetLabels::SignIn ? signInLabel : setupLabel;
    }
};

const QList<MailServerPreset> &mailServerPresets();
// The preset shown under `label` on that page; null when there is none.
const MailServerPreset *findMailServerPreset(PresetLabels labels, const QString &label);

} // namespace tarvexa
