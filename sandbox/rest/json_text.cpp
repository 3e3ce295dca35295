/*
 * Writes JSON text straight into a byte buffer from the current row of a SQLite result.
 * appendJsonValue() picks the form by column kind and passes strings to appendJsonString(), which
 * quotes and escapes them. Both only append, so the caller supplies the keys, commas and brackets
 * around the values.
 */
#include "rest/json_text.h"

#include "rest/sqlite_rows.h"

#include <array>

namespace tarvexa::sandbox {

namespace {

const char kHex[] = "0123456789abcdef";

// Bytes that JSON strings cannot hold as they are: quote, backslash and control characters.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

// Stored JSON is written compactly by the catalog; anything else (hand-edited seeds) is served
// as a string rather than breaking the whole answer.
bool looksLikeJson(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    const char first = text.front();
    const char last = text.back();
    return (first == '[' && last == ']') || (first == '{' && last == '}') || (first == '"' && last == '"')
           || first == '-' || (first >= '0' && first <= '9') || text == "true" || text == "false"
           || text == "null";
}

} // namespace

void appendJsonString(QByteArray &out, QByteArrayView utf8)
{
    out.append('"');
    const char *data = utf8.data();
    const qsizetype size = utf8.size();
    qsizetype plainStart = 0;
    // Plain bytes are copied in whole runs, each flushed when an escape interrupts it. Bytes from
    // 0x80 up need no escape, so multi-byte UTF-8 passes through unchanged.
    for (qsizetype i = 0; i < size; ++i) {
        // Where char is signed, such bytes would give a negative table index without this cast.
        const auto c = static_cast<unsigned char>(data[i]);
        if (!kNeedsEscape[c])
            continue;
        out.append(data + plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(data + plainStart, size - plainStart);
    out.append('"');
}

void appendJsonValue(QByteArray &out, ColumnKind kind, const SqliteRows &rows, int column)
{
    // Tested before the kind, so a null column is written as null and not as 0, false or an empty
    // string.
    if (rows.isNull(column)) {
        out.append("null", 4);
        return;
    }
    switch (kind) {
    case ColumnKind::Integer:
        out.append(QByteArray::number(rows.integer(column)));
        return;
    case ColumnKind::Boolean:
        if (rows.integer(column) != 0)
            out.append("true", 4);
        else
            out.append("false", 5);
        return;
    case ColumnKind::Json: {
        const QByteArrayView text = rows.text(column).trimmed();
        if (looksLikeJson(text))
            out.append(text);
        else
            appendJsonString(out, text);
        return;
    }
    case ColumnKind::Blob:
        appendJsonString(out, rows.blob(column).toByteArray().toBase64());
        return;
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        break;
    }
    appendJsonString(out, rows.text(column));
}

} // namespace tarvexa::sandbox
