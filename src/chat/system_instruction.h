#pragma once

#include <QDateTime>
#include <QString>

namespace tarvexa::chat {

struct InstructionContext
{
    QDateTime now;           // the local time, with its offset from UTC
    QString userId;
    QString userTimezone;
    QString userLanguage;    // "sv" or anything else for English
    bool hasPendingSuggestions = false;
};

// The model's standing instruction for one conversation: who the user is, today's date, time
// and the next two weeks (the model has no calendar of its own), the language to answer in,
// and, when suggestions wait, to start with them.
QString systemInstruction(const InstructionContext &context);

// "+01:00", "-05:00", "+00:00": the sign is "+" when local time is ahead of UTC or equal to it.
QString utcOffsetText(int offsetSeconds);

} // namespace tarvexa::chat
