#pragma once

#include <QByteArray>
#include <QString>

namespace tarvexa::sandbox {

class SeedRandom;

// Real, openable file contents for seeded attachments (no Qt GUI needed).
struct GeneratedFile
{
    QString filename;
    QString mimeType;
    QByteArray content;
};

namespace attachments {

// A one-page PDF whose page shows the given lines of text.
QByteArray pdf(const QStringList &lines);
// A PNG image of width × height with a colour gradient.
QByteArray png(int width, int height, quint32 rgbFrom, quint32 rgbTo);
// A mono 16-bit PCM WAV of a few tones, `bytes` long give or take one sample (a recording, for a
// large binary attachment).
QByteArray wav(qsizetype bytes, quint32 seed);
// An iCalendar invitation.
QByteArray ics(const QString &summary, const QString &location, qint64 startMs, int minutes, const QString &uid);

} // namespace attachments
} // namespace tarvexa::sandbox
