#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

// One fault of POST /__sandbox/faults: which requests it hits (a path glob, optionally one
// method) and what happens to their answer (a delay, an error status instead of the real answer,
// or the real answer with its body mangled), for the next `times` hits or until cleared.
struct HttpFault
{
    enum class Body { Real, Truncate, Garble, WrongTypes };

    int id = 0;
    QString path;                 // glob over the URL path: `*` any run of characters, `?` one
    QByteArray method;            // upper case; empty for every method
    int delayMs = 0;
    int status = 0;               // 0: the real route answers
    QString code;                 // error code in the body (PostgREST / GoTrue); empty for the default
    QString message;              // error text; empty for the status's reason phrase
    Body body = Body::Real;
    int times = -1;               // hits left; -1 until cleared
    double rate = 1;              // the share of matching requests hit, drawn in turn
    quint32 seed = 1;             // starts the draws, so that a test sees the same sequence each run

    // Nullopt with one line in `error` for a malformed description.
    static std::optional<HttpFault> fromJson(const QJsonObject &json, QString *error);
    QJsonObject toJson() const;
    bool matches(const QByteArray &requestMethod, const QString &requestPath) const;

    // Draws whether this matching request is hit (always, at rate 1).
    bool draw();

private:
    QRegularExpression m_pattern;
    QRandomGenerator m_draws;
};

// The faults in force, matched in the order they were added.
class HttpFaults
{
public:
    int add(HttpFault fault);
    bool remove(int id);
    int clear();
    bool isEmpty() const { return m_faults.isEmpty(); }
    QJsonArray toJson() const;

    bool hits(const QByteArray &method, const QString &path) const;
    // The first fault that matches and whose draw hits, counting one hit against its `times`
    // (a used-up fault goes).
    std::optional<HttpFault> take(const QByteArray &method, const QString &path);

private:
    QList<HttpFault> m_faults;
    int m_nextId = 1;
};

// A whole HTTP/1.1 answer as written on the socket, with its body mangled the way `how` says and
// Content-Length made to fit. Answers without a body pass unchanged.
QByteArray mangleAnswer(const QByteArray &answer, HttpFault::Body how);
QByteArray mangleBody(const QByteArray &body, HttpFault::Body how);

} // namespace tarvexa::sandbox
