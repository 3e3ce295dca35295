/*
 * Cuts a multipart/form-data body into its parts. parseMultipartForm takes the boundary from the
 * content type, finds the first delimiter and then walks from delimiter to delimiter until the
 * closing one, reading each part's headers on the way. The result is all or nothing: a body that
 * breaks off midway gives nullopt, not the parts read so far. `error` is written without a null
 * check, so callers have to pass a valid pointer.
 */
#include "core/multipart_form.h"

namespace tarvexa::sandbox::http {

namespace {

// The value of `key` among the `;`-separated parameters of a header, unquoted; nullopt if absent.
std::optional<QByteArray> parameter(const QByteArray &header, const QByteArray &key)
{
    const QList<QByteArray> items = header.split(';');
    // Item 0 is the media type itself. Parameter names are lowered before the comparison, so `key`
    // has to be given in lower case.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray item = items.at(i).trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq < 0 || item.left(eq).trimmed().toLower() != key)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        return value;
    }
    return std::nullopt;
}

// A quoted parameter may hold ';' (a file name "a;b.txt"), so Content-Disposition is split by hand.
std::optional<QByteArray> dispositionParameter(const QByteArray &header, const QByteArray &key)
{
    qsizetype pos = header.indexOf(';');
    while (pos >= 0 && pos < header.size()) {
        qsizetype start = pos + 1;
        while (start < header.size() && header.at(start) == ' ')
            ++start;
        const qsizetype eq = header.indexOf('=', start);
        if (eq < 0)
            return std::nullopt;
        const QByteArray name = header.mid(start, eq - start).trimmed().toLower();
        QByteArray value;
        qsizetype next = eq + 1;
        if (next < header.size() && header.at(next) == '"') {
            ++next;
            while (next < header.size() && header.at(next) != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (header.at(next) == '\\' && next + 1 < header.size())
                    ++next;
                value.append(header.at(next++));
            }
            // Continues at the ';' after the closing quote, so one inside the quotes is never
            // taken for a separator. Without a further ';' this is -1, which ends the outer loop.
            next = header.indexOf(';', next);
        } else {
            const qsizetype end = header.indexOf(';', next);
            value = header.mid(next, end < 0 ? -1 : end - next).trimmed();
            next = end;
        }
        if (name == key)
            return value;
        pos = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &contentType, const QByteArray &body,
                                                  QString *error)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        *error = QStringLiteral("Content-Type must be multipart/form-data");
        return std::nullopt;
    }
    const auto boundary = parameter(contentType, "boundary");
    // An empty boundary would leave "--" as the delimiter, the same text that marks the end of the
    // form.
    if (!boundary || boundary->isEmpty() || boundary->size() > 200) {
        *error = QStringLiteral("Missing boundary in multipart");
        return std::nullopt;
    }
    const QByteArray delimiter = "--" + *boundary;
    // The line break before a delimiter belongs to the delimiter, so it is not counted into the
    // part's body, and the delimiter text in the middle of a line does not end a part.
    const QByteArray separator = "\r\n" + delimiter;
    // The first delimiter may open the body with no line break before it, or follow a preamble,
    // which is skipped.
    qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf(separator);
    if (pos < 0) {
        *error = QStringLiteral("There was an error parsing the body");
        return std::nullopt;
    }
    pos = body.indexOf(delimiter, pos) + delimiter.size();
    QList<FormPart> parts;
    while (true) {
        // At the top of each round `pos` is just behind a delimiter: "--" closes the form, a line
        // break opens another part, and anything else is malformed.
        if (body.mid(pos, 2) == "--")
            return parts;
        if (body.mid(pos, 2) != "\r\n")
            break;
        pos += 2;
        const qsizetype end = body.indexOf(separator, pos);
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // A blank line found only behind the next delimiter belongs to a later part, so this one
        // has no end to its headers.
        if (end < 0 || headerEnd < 0 || headerEnd > end)
            break;
        FormPart part;
        // Splitting at '\n' leaves a '\r' on the lines, which the trimming below removes.
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type") {
                part.contentType = value;
            } else if (name == "content-disposition") {
                // Leaves only the header loop; with no name set, the check after it rejects the
                // whole form.
                if (!value.toLower().startsWith("form-data"))
                    break;
                part.name = QString::fromUtf8(dispositionParameter(value, "name").value_or(QByteArray()));
                // The presence of the parameter decides, not its text: filename="" still makes a
                // file part.
                if (const auto filename = dispositionParameter(value, "filename")) {
                    part.isFile = true;
                    part.filename = QString::fromUtf8(*filename);
                }
            }
        }
        if (part.name.isEmpty())
            break;
        // The 4 skips the blank line's "\r\n\r\n": with headerEnd 50 and end 60 the body is the 6
        // bytes from 54.
        part.body = body.mid(headerEnd + 4, end - headerEnd - 4);
        parts.append(part);
        pos = end + separator.size();
    }
    *error = QStringLiteral("There was an error parsing the body");
    return std::nullopt;
}

} // namespace tarvexa::sandbox::http
