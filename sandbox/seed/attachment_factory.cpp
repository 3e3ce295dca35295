/*
 * Builds small files byte by byte in PDF, PNG, WAV and iCalendar form, so that seeded mail can
 * carry attachments that open in ordinary programs. Each public function stands alone and returns
 * the whole file in memory; the helpers above them cover checksums, chunk framing, escaping and
 * time text. The content depends on the arguments alone, with no clock or outside random source.
 */
#include "seed/attachment_factory.h"

#include <QDateTime>
#include <QStringList>

#include <array>

namespace tarvexa::sandbox::attachments {

namespace {

// Table-driven CRC-32 as PNG chunks need it, with the table built on the first call. Empty input
// gives 0, since the start value and the final inversion cancel out.
quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<quint8>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk is thus 12
// bytes: 4 each for length, type and CRC.
void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    appendBigEndian(out, crc32(typed));
}

QString pdfEscape(QString s)
{
    // Backslashes come first; done last, this step would double the ones just added before the
    // parentheses.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('('), QLatin1String("\\("));
    s.replace(QLatin1Char(')'), QLatin1String("\\)"));
    return s;
}

QString icsTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

QByteArray pdf(const QStringList &lines)
{
    QString stream = QStringLiteral("BT /F1 12 Tf 72 760 Td 16 TL\n");
    for (const QString &line : lines)
        stream += QStringLiteral("(%1) Tj T*\n").arg(pdfEscape(line));
    stream += QStringLiteral("ET\n");
    const QByteArray content = stream.toLatin1();

    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the xref table needs the byte position
        // where each object starts. Objects are numbered by list position, on which references
        // such as "4 0 R" depend.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An xref entry has to be exactly 20 bytes, hence the ten padded digits and the space before
    // the newline.
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray png(int width, int height, quint32 rgbFrom, quint32 rgbTo)
{
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    auto channel = [](quint32 rgb, int shift) { return int((rgb >> shift) & 0xFF); };
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // filter type: none
        for (int x = 0; x < width; ++x) {
            // Runs from 0 in the top left corner to 255 in the bottom right: at 48 × 32 the last
            // pixel has (47 + 31) * 255 / 78 = 255. qMax avoids dividing by zero for a single
            // pixel.
            const int t = (x + y) * 255 / qMax(1, width + height - 2);
            for (int shift : {16, 8, 0}) {
                const int a = channel(rgbFrom, shift);
                const int b = channel(rgbTo, shift);
                raw.append(char(a + (b - a) * t / 255));
            }
        }
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    appendBigEndian(ihdr, static_cast<quint32>(width));
    appendBigEndian(ihdr, static_cast<quint32>(height));
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    appendChunk(out, "IHDR", ihdr);
    appendChunk(out, "IDAT", qCompress(raw, 9).mid(4)); // qCompress prefixes a 4-byte length to the zlib stream
    appendChunk(out, "IEND", QByteArray());
    return out;
}

QByteArray wav(qsizetype bytes, quint32 seed)
{
    constexpr quint32 rate = 22050;
    // What the 44-byte header leaves, in 2-byte samples: 1001 gives 478 samples and a 1000-byte
    // file, and anything below 46 gives the bare header.
    const quint32 samples = quint32(qMax<qsizetype>(0, bytes - 44) / 2);
    QByteArray out;
    out.reserve(44 + samples * 2);
    auto le32 = [&out](quint32 v) { out.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24)); };
    auto le16 = [&out](quint16 v) { out.append(char(v)).append(char(v >> 8)); };
    out.append("RIFF");
    le32(36 + samples * 2);
    out.append("WAVEfmt ");
    le32(16);
    le16(1);            // PCM
    le16(1);            // mono
    le32(rate);
    le32(rate * 2);     // bytes per second
    le16(2);            // block align
    le16(16);           // bits per sample
    out.append("data");
    le32(samples * 2);
    // Integer triangle waves, a new pitch every half second: the same bytes on every platform.
    quint32 noise = seed | 1u;
    for (quint32 i = 0; i < samples; ++i) {
        // Between 40 and 99 samples long, which at this rate is a tone of about 551 down to 223
        // Hz.
        const quint32 period = 40 + ((i / (rate / 2)) * 7 + seed) % 60;
        const quint32 phase = i % period;
        // Swings between about -8000 and 8000. Odd periods peak a little higher, 41 at 21 * 16000
        // / 20 - 8000 = 8800, which still fits 16 bits with the noise of at most 128 added.
        const int level = int(phase < period / 2 ? phase : period - phase) * 16000 / int(period / 2) - 8000;
        // This xorshift would stay at 0 forever once there, so noise starts from seed | 1.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        le16(quint16(qint16(level + int(noise % 257) - 128)));
    }
    return out;
}

QByteArray ics(const QString &summary, const QString &location, qint64 startMs, int minutes, const QString &uid)
{
    const QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Tarvexa Sandbox//Seed//EN"),
        QStringLiteral("METHOD:REQUEST"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + uid,
        QStringLiteral("DTSTAMP:") + icsTime(startMs - 86400000),
        QStringLiteral("DTSTART:") + icsTime(startMs),
        QStringLiteral("DTEND:") + icsTime(startMs + qint64(minutes) * 60000),
        QStringLiteral("SUMMARY:") + summary,
        QStringLiteral("LOCATION:") + location,
        QStringLiteral("END:VEVENT"),
        QStringLiteral("END:VCALENDAR"),
    };
    // iCalendar lines end in CRLF, the last one included, which join() alone would leave out.
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace tarvexa::sandbox::attachments
