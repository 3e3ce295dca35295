#include "rest/json_text.h"

namespace tarvexa::sandbox {

namespace {

const char kHex[] = "0123456789abcdef";

void appendEscapedUtf8(QByteArray &out, const QByteArray &utf8)
{
    out.append('"');
    for (const char raw : utf8) {
        const auto c = static_cast<unsigned char>(raw);
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default:
            if (c < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
                out.append(escape, sizeof escape);
            } else {
                out.append(raw);
            }
        }
    }
    out.append('"');
}

// Stored JSON is written compactly by the catalog; anything else (hand-edited seeds) is served
// as a string rather than breaking the whole answer.
bool looksLikeJson(const QByteArray &text)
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

void appendJsonString(QByteArray &out, QStringView text)
{
    appendEscapedUtf8(out, text.toUtf8());
}

void appendJsonValue(QByteArray &out, ColumnKind kind, const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        out.append("null", 4);
        return;
    }
    switch (kind) {
    case ColumnKind::Integer:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case ColumnKind::Boolean:
        if (value.toLongLong() != 0)
            out.append("true", 4);
        else
            out.append("false", 5);
        return;
    case ColumnKind::Json: {
        const QByteArray text = value.toByteArray().trimmed();
        if (looksLikeJson(text))
            out.append(text);
        else
            appendEscapedUtf8(out, text);
        return;
    }
    case ColumnKind::Blob:
        appendEscapedUtf8(out, value.toByteArray().toBase64());
        return;
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        break;
    }
    appendEscapedUtf8(out, value.toString().toUtf8());
}

} // namespace tarvexa::sandbox
