#pragma once

#include <QList>
#include <QString>

namespace tarvexa {

// A known provider's public mail servers, for the quick-setup buttons.
struct MailServerPreset
{
    QString name;
    QString imapHost;
    QString smtpHost;
    int imapPort = 993;
    int smtpPort = 587;
};

const QList<MailServerPreset> &mailServerPresets();

} // namespace tarvexa
