#include "core/http_faults.h"

#include <QJsonDocument>

#include <algorithm>
#include <limits>

namespace tarvexa::sandbox {

namespace {

constexpr int kMaxDelayMs = 120000;

// Read in both directions, by fromJson and toJson. Real has no entry, so it cannot be requested by
// name and toJson leaves "body" out for it.
const QList<QPair<QString, HttpFault::Body>> kBodyKinds = {
    {QStringLiteral("truncate"), HttpFault::Body::Truncate},
    {QStringLiteral("garble"), HttpFault::Body::Garble},
    {QStringLiteral("wrong_types"), HttpFault::Body::WrongTypes},
};

const QStringList kMethods = {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                              QStringLiteral("PATCH"), QStringLiteral("DELETE"), QStringLiteral("HEAD"),
                              QStringLiteral("OPTIONS")};

QRegularExpression globExpression(const QString &glob)
{
    QString regex;
    for (const QChar c : glob) {
        if (c == u'*')
            regex += QStringLiteral(".*");
        else if (c == u'?')
            regex += u'.';
        else
            regex += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(regex));
}

// Fractions fail because they do not survive the trip through an integer. Once the value lies
// within int bounds, callers can cast it without loss.
bool isWholeNumber(const QJsonValue &v, int min, int max)
{
    return v.isDouble() && v.toDouble() == double(v.toInteger()) && v.toInteger() >= min && v.toInteger() <= max;
}

// Every scalar turns into another JSON type: numbers into their text, text into a number (its
// value when it reads as one, else its length), booleans into 1 or 0. Null stays null.
QJsonValue wrongTypes(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // The number is written by the JSON writer inside a one-element array, and the brackets
        // are then cut off: 12.5 becomes "[12.5]" and then the text "12.5".
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    case QJsonValue::String: {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        // "42" becomes 42, while "hello" becomes its length, 5.
        return ok ? number : double(value.toString().size());
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(wrongTypes(item));
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), wrongTypes(it.value()));
        return out;
    }
    default:
        return value;
    }
}

// The brackets let a bare scalar such as 12 be tested too, since QJsonDocument takes only an
// object or array at the top level.
bool parsesAsJson(const QByteArray &text)
{
    QJsonParseError error;
    QJsonDocument::fromJson("[" + text + "]", &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

std::optional<HttpFault> HttpFault::fromJson(const QJsonObject &json, QString *error)
{
    auto fail = [error](const QString &message) -> std::optional<HttpFault> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    static const QStringList known = {QStringLiteral("path"), QStringLiteral("method"), QStringLiteral("delay_ms"),
                                      QStringLiteral("status"), QStringLiteral("code"), QStringLiteral("message"),
                                      QStringLiteral("body"), QStringLiteral("times"),
                                      QStringLiteral("rate"), QStringLiteral("seed")};
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!known.contains(it.key()))
            return fail(QStringLiteral("unknown fault field \"%1\"").arg(it.key()));
    }
    HttpFault fault;
    fault.path = json.value(QStringLiteral("path")).toString();
    if (!fault.path.startsWith(u'/') && !fault.path.startsWith(u'*'))
        return fail(QStringLiteral("\"path\" must be a path or glob starting with / or *"));
    fault.m_pattern = globExpression(fault.path);

    if (json.contains(QStringLiteral("method"))) {
        const QString method = json.value(QStringLiteral("method")).toString().toUpper();
        if (!kMethods.contains(method))
            return fail(QStringLiteral("\"method\" must be one of %1").arg(kMethods.join(QStringLiteral(", "))));
        fault.method = method.toLatin1();
    }
    if (json.contains(QStringLiteral("delay_ms"))) {
        if (!isWholeNumber(json.value(QStringLiteral("delay_ms")), 0, kMaxDelayMs))
            return fail(QStringLiteral("\"delay_ms\" must be a whole number from 0 to %1").arg(kMaxDelayMs));
        fault.delayMs = int(json.value(QStringLiteral("delay_ms")).toInteger());
    }
    if (json.contains(QStringLiteral("status"))) {
        if (!isWholeNumber(json.value(QStringLiteral("status")), 400, 599))
            return fail(QStringLiteral("\"status\" must be an error status from 400 to 599"));
        fault.status = int(json.value(QStringLiteral("status")).toInteger());
    }
    for (const auto &[key, target] : {std::pair{QStringLiteral("code"), &fault.code},
                                      std::pair{QStringLiteral("message"), &fault.message}}) {
        if (!json.contains(key))
            continue;
        if (!json.value(key).isString() || fault.status == 0)
            return fail(QStringLiteral("\"%1\" must be text and comes with \"status\"").arg(key));
        *target = json.value(key).toString();
    }
    if (json.contains(QStringLiteral("body"))) {
        const QString kind = json.value(QStringLiteral("body")).toString();
        const auto found = std::find_if(kBodyKinds.cbegin(), kBodyKinds.cend(), [&kind](const auto &k) { return k.first == kind; });
        if (found == kBodyKinds.cend())
            return fail(QStringLiteral("\"body\" must be truncate, garble or wrong_types"));
        if (fault.status != 0)
            return fail(QStringLiteral("\"body\" mangles the real answer and cannot come with \"status\""));
        fault.body = found->second;
    }
    if (json.contains(QStringLiteral("times"))) {
        if (!isWholeNumber(json.value(QStringLiteral("times")), 1, std::numeric_limits<int>::max()))
            return fail(QStringLiteral("\"times\" must be a whole number of at least 1"));
        fault.times = int(json.value(QStringLiteral("times")).toInteger());
    }
    if (json.contains(QStringLiteral("rate"))) {
        const QJsonValue rate = json.value(QStringLiteral("rate"));
        if (!rate.isDouble() || !(rate.toDouble() > 0) || rate.toDouble() > 1)
            return fail(QStringLiteral("\"rate\" must be a number above 0 and at most 1"));
        fault.rate = rate.toDouble();
    }
    if (json.contains(QStringLiteral("seed"))) {
        if (!isWholeNumber(json.value(QStringLiteral("seed")), 0, std::numeric_limits<int>::max()))
            return fail(QStringLiteral("\"seed\" must be a whole number of at least 0"));
        fault.seed = quint32(json.value(QStringLiteral("seed")).toInteger());
    }
    fault.m_draws.seed(fault.seed);
    if (fault.delayMs == 0 && fault.status == 0 && fault.body == Body::Real)
        return fail(QStringLiteral("a fault needs \"delay_ms\", \"status\" or \"body\""));
    return fault;
}

QJsonObject HttpFault::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("path"), path}};
    if (!method.isEmpty())
        json.insert(QStringLiteral("method"), QString::fromLatin1(method));
    if (delayMs > 0)
        json.insert(QStringLiteral("delay_ms"), delayMs);
    if (status != 0)
        json.insert(QStringLiteral("status"), status);
    if (!code.isEmpty())
        json.insert(QStringLiteral("code"), code);
    if (!message.isEmpty())
        json.insert(QStringLiteral("message"), message);
    for (const auto &kind : kBodyKinds) {
        if (kind.second == body)
            json.insert(QStringLiteral("body"), kind.first);
    }
    json.insert(QStringLiteral("times"), times < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(times));
    if (rate < 1) {
        json.insert(QStringLiteral("rate"), rate);
        json.insert(QStringLiteral("seed"), qint64(seed));
    }
    return json;
}

bool HttpFault::draw()
{
    return rate >= 1 || m_draws.generateDouble() < rate;
}

bool HttpFault::matches(const QByteArray &requestMethod, const QString &requestPath) const
{
    return (method.isEmpty() || method == requestMethod) && m_pattern.match(requestPath).hasMatch();
}

// Overwrites whatever id the fault carried. The counter only moves forward, so the id of a removed
// fault is not handed out again.
int HttpFaults::add(HttpFault fault)
{
    fault.id = m_nextId++;
    m_faults.append(fault);
    return fault.id;
}

bool HttpFaults::remove(int id)
{
    return m_faults.removeIf([id](const HttpFault &f) { return f.id == id; }) > 0;
}

int HttpFaults::clear()
{
    const int count = int(m_faults.size());
    m_faults.clear();
    return count;
}

QJsonArray HttpFaults::toJson() const
{
    QJsonArray list;
    for (const HttpFault &fault : m_faults)
        list.append(fault.toJson());
    return list;
}

// Looks without using up a run, unlike take().
bool HttpFaults::hits(const QByteArray &method, const QString &path) const
{
    return std::any_of(m_faults.cbegin(), m_faults.cend(), [&](const HttpFault &f) { return f.matches(method, path); });
}

std::optional<HttpFault> HttpFaults::take(const QByteArray &method, const QString &path)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        HttpFault &fault = m_faults[i];
        if (!fault.matches(method, path) || !fault.draw())
            continue;
        const HttpFault hit = fault;
        if (fault.times > 0 && --fault.times == 0)
            m_faults.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

QByteArray mangleBody(const QByteArray &body, HttpFault::Body how)
{
    switch (how) {
    case HttpFault::Body::Real:
        return body;
    // Half the bytes are kept: the 8 bytes of {"ok":1} become {"ok.
    case HttpFault::Body::Truncate:
        // Any strict prefix of an object or array leaves it unterminated.
        return body.left(body.size() / 2);
    case HttpFault::Body::Garble: {
        // Reversing keeps the length, but a scalar such as 121 reads the same backwards and is
        // still valid JSON, so it becomes <121.
        QByteArray garbled = body;
        std::reverse(garbled.begin(), garbled.end());
        // A reversed object or array starts with a closing bracket; a reversed scalar may not.
        return parsesAsJson(garbled) ? QByteArrayLiteral("<") + garbled : garbled;
    }
    case HttpFault::Body::WrongTypes: {
        QJsonParseError error;
        // Wrapped in an array so that scalar bodies parse as well; a body that is not JSON goes
        // back unchanged.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
        if (error.error != QJsonParseError::NoError)
            return body;
        const QByteArray wrapped = QJsonDocument(wrongTypes(doc.array()).toArray()).toJson(QJsonDocument::Compact);
        // Cuts the added brackets off again: {"id":7} leaves as {"id":"7"}.
        return wrapped.mid(1).chopped(1);
    }
    }
    return body;
}

// Splits a raw HTTP answer at the first blank line and mangles only what follows. An answer
// without a complete head or without a body is returned as it is.
QByteArray mangleAnswer(const QByteArray &answer, HttpFault::Body how)
{
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0 || how == HttpFault::Body::Real)
        return answer;
    const QByteArray body = answer.mid(headEnd + 4);
    if (body.isEmpty())
        return answer;
    // The new size has to reach the length header: after a truncation, a client trusting the old
    // value would wait for bytes that never come.
    const QByteArray mangled = mangleBody(body, how);
    QList<QByteArray> lines = answer.left(headEnd).split('\n');
    for (QByteArray &line : lines) {
        if (line.toLower().startsWith("content-length:"))
            line = "Content-Length: " + QByteArray::number(mangled.size()) + '\r';
    }
    return lines.join('\n') + "\r\n\r\n" + mangled;
}

} // namespace tarvexa::sandbox
