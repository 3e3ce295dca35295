#pragma once

#include "compose/compose_form_data.h"

#include <QString>
#include <QStringList>

namespace tarvexa::compose {

// A draft the chat agent wrote, handed to compose to fill the form.
struct AgentDraft
{
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    bool isReply = false;
    QString replyToEmailId;
    QList<AttachmentRef> attachments;
    bool hasAttachments = false;   // given at all, even empty

    bool isEmpty() const
    {
        return body.isEmpty() && to.isEmpty() && cc.isEmpty() && bcc.isEmpty() && subject.isEmpty()
               && !hasAttachments;
    }
};

} // namespace tarvexa::compose
