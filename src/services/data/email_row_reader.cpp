#include "services/data/email_row_reader.h"

#include "services/data/email_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace tarvexa::data {

namespace {

using email_fields::Field;
using lenient::Scalar;

bool isKey(Field field)
{
    using namespace email_fields;
    return field == Id || field == ThreadId || field == Date || field == InternalDate
        || field == BoardPosition || field == IsDraft;
}

// Events of one answer, turned into records as they come. Depth 1 is the array of rows,
// depth 2 a row, deeper a column's own array or object. The iterative reader calls the
// handler before it takes a bracket, so the stream stands on the bracket itself.
class RowHandler
{
public:
    RowHandler(const rapidjson::MemoryStream &stream, bool keysOnly, bool singleRow, const RowSink &sink)
        : m_stream(stream), m_keysOnly(keysOnly), m_single(singleRow), m_sink(sink)
    {
    }

    bool malformed = false;

    bool Null() { return value(Scalar{Scalar::Kind::Null}); }
    bool Bool(bool b)
    {
        Scalar s{Scalar::Kind::Bool};
        s.boolean = b;
        return value(s);
    }
    bool Int(int n) { return number(n); }
    bool Uint(unsigned n) { return number(n); }
    bool Int64(int64_t n) { return number(double(n)); }
    bool Uint64(uint64_t n) { return number(double(n)); }
    bool Double(double n) { return number(n); }
    bool RawNumber(const char *, rapidjson::SizeType, bool) { return false; }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        if (!wanted())
            return value(Scalar{Scalar::Kind::Container});
        Scalar s{Scalar::Kind::String};
        s.string = QString::fromUtf8(text, qsizetype(length));
        return value(s);
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        if (m_depth != rowDepth())
            return true; // a key inside a column's own object
        m_field = email_fields::find(QLatin1StringView(text, qsizetype(length)), m_hint);
        if (m_field != email_fields::Count)
            m_hint = m_field + 1;
        else if (!m_keysOnly)
            m_extraKey = QString::fromUtf8(text, qsizetype(length));
        return true;
    }
    bool StartObject()
    {
        if (m_depth == (m_single ? 0 : 1)) {
            m_row = Email();
            m_hint = 0;
            m_rowBegin = qsizetype(m_stream.Tell());
        } else if (!container(false)) {
            return false;
        }
        ++m_depth;
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        if (m_depth == (m_single ? 0 : 1)) {
            email_fields::finish(m_row);
            m_sink(std::move(m_row), RowSpan{m_rowBegin, qsizetype(m_stream.Tell()) + 1});
        } else {
            endContainer();
        }
        return true;
    }
    bool StartArray()
    {
        if (m_depth == 0 && !m_single) {
            ++m_depth;
            return true;
        }
        if (!container(true))
            return false;
        ++m_depth;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        if (m_depth > 0)
            endContainer();
        return true;
    }

private:
    int rowDepth() const { return m_single ? 1 : 2; }

    bool wanted() const
    {
        if (m_depth == rowDepth())
            return m_field == email_fields::Count ? !m_keysOnly : !m_keysOnly || isKey(m_field);
        return !m_keysOnly && m_inList && m_depth == rowDepth() + 1;
    }

    bool number(double n)
    {
        Scalar s{Scalar::Kind::Number};
        s.number = n;
        return value(s);
    }

    // A scalar: a column of the row, an item of a column's list, or part of something deeper.
    bool value(const Scalar &s)
    {
        if (m_depth == rowDepth()) {
            if (m_field != email_fields::Count)
                email_fields::set(m_row, m_field, s);
            else if (!m_keysOnly)
                m_row.raw.insert(m_extraKey, jsonOf(s));
            return true;
        }
        if (m_depth < rowDepth()) {
            // Something other than an object where a row belongs.
            malformed = true;
            return false;
        }
        if (m_inList && m_depth == rowDepth() + 1 && !m_keysOnly && s.kind != Scalar::Kind::Null)
            email_fields::textList(m_row, m_field)->append(lenient::text(s));
        return true;
    }

    // A column's value opens an array or object; it is read whole from its bytes when Email
    // keeps it as it is (attachments, columns Email does not name).
    bool container(bool array)
    {
        if (m_depth < rowDepth()) {
            malformed = true;
            return false;
        }
        if (m_depth == rowDepth()) {
            m_valueBegin = qsizetype(m_stream.Tell());
            QStringList *list = email_fields::textList(m_row, m_field);
            if (list)
                list->clear();
            m_inList = array && list;
        } else if (m_inList && m_depth == rowDepth() + 1 && !m_keysOnly) {
            // An array or object inside a list of texts is no text: an empty one, as in a document.
            email_fields::textList(m_row, m_field)->append(QString());
        }
        return true;
    }

    void endContainer()
    {
        if (m_depth != rowDepth())
            return;
        m_inList = false;
        if (m_keysOnly)
            return;
        const bool attachments = m_field == email_fields::Attachments;
        if (!attachments && m_field != email_fields::Count) {
            // Lists were filled item by item; any other column takes no container.
            if (!email_fields::textList(m_row, m_field))
                email_fields::set(m_row, m_field, Scalar{Scalar::Kind::Container});
            return;
        }
        // Bytes the reader has just taken as one array or object: a small document of their own.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(
            m_stream.begin_ + m_valueBegin, qsizetype(m_stream.Tell()) + 1 - m_valueBegin));
        const QJsonValue whole = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        if (attachments)
            m_row.attachments = whole.toArray();
        else
            m_row.raw.insert(m_extraKey, whole);
    }

    static QJsonValue jsonOf(const Scalar &s)
    {
        switch (s.kind) {
        case Scalar::Kind::Bool: return s.boolean;
        case Scalar::Kind::Number: return s.number;
        case Scalar::Kind::String: return s.string;
        default: return QJsonValue::Null;
        }
    }

    const rapidjson::MemoryStream &m_stream;
    const bool m_keysOnly;
    const bool m_single;
    const RowSink &m_sink;
    int m_depth = 0;
    Email m_row;
    Field m_field = email_fields::Count;
    int m_hint = 0;
    bool m_inList = false; // inside a column's array of texts
    QString m_extraKey;
    qsizetype m_rowBegin = 0;
    qsizetype m_valueBegin = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool onlySpaceFrom(const char *json, qsizetype from, qsizetype size)
{
    return std::all_of(json + from, json + size, isSpace);
}

bool read(const char *json, qsizetype size, bool single, bool keysOnly, const RowSink &onRow)
{
    qsizetype start = 0;
    while (start < size && isSpace(json[start]))
        ++start;
    if (start == size || json[start] != (single ? '{' : '['))
        return false;
    rapidjson::MemoryStream stream(json, size_t(size));
    RowHandler handler(stream, keysOnly, single, onRow);
    rapidjson::Reader reader;
    // Iterative: a deeply nested answer must not run the reading thread out of stack.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag
        | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, handler);
    return result && !handler.malformed && onlySpaceFrom(json, qsizetype(stream.Tell()), size);
}

} // namespace

bool readEmailRows(const char *json, qsizetype size, bool keysOnly, const RowSink &onRow)
{
    return read(json, size, false, keysOnly, onRow);
}

std::optional<Email> readEmailRow(const char *json, qsizetype size)
{
    std::optional<Email> row;
    const bool clean = read(json, size, true, false, [&row](Email &&e, RowSpan) { row = std::move(e); });
    return clean ? row : std::nullopt;
}

} // namespace tarvexa::data
