/*
 * Creates, stores and reloads the random secrets of one data folder. loadOrCreate() is the entry
 * point: a file that exists is parsed, checked and, where one of two optional fields is empty,
 * completed; a missing file leads to generate() and a first write. Both writes go through toJson()
 * and writeNew(), which refuses an existing target, so a replacement is written beside the old
 * file and renamed over it. The JSON keys in toJson() and loadOrCreate() must stay the same.
 */
#include "core/sandbox_secrets.h"

#include "core/http_util.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>

namespace tarvexa::sandbox {

namespace {
constexpr QStringView kAlnum = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr QStringView kUrlSafe = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
QString newChatModelApiKey()
{
    return QStringLiteral("AIza") + http::randomToken(35, kUrlSafe);
}

QJsonObject toJson(const SandboxSecrets &s)
{
    // The JWT secret is raw bytes, which a JSON string cannot hold as they are, so it is stored as
    // Base64: 48 bytes become 64 characters.
    return QJsonObject{{QStringLiteral("anon_key"), s.anonKey},
                       {QStringLiteral("jwt_secret"), QString::fromLatin1(s.jwtSecret.toBase64())},
                       {QStringLiteral("control_token"), s.controlToken},
                       {QStringLiteral("demo_password"), s.demoPassword},
                       {QStringLiteral("second_demo_password"), s.secondDemoPassword},
                       {QStringLiteral("chat_model_api_key"), s.chatModelApiKey}};
}

// Created with mode 0600 from the start (no window in which the file is world-readable).
bool writeNew(const QString &path, const QJsonObject &o, QString *error)
{
    QFile out(path);
    // NewOnly makes the open fail when the path exists, so this function cannot overwrite secrets
    // already in use.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    // The flush brings out errors, such as a full disk, that buffering would hide until close. A
    // partial secrets file must not stay behind: the next loadOrCreate() would find it and report
    // it as damaged.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        out.close();
        QFile::remove(path);
        return false;
    }
    out.close();
    return true;
}

} // namespace

SandboxSecrets SandboxSecrets::generate()
{
    SandboxSecrets s;
    // Same layout as hosted publishable keys: prefix, 22 random characters, "_", 8 more.
    s.anonKey = QStringLiteral("sb_publishable_") + http::randomToken(22, kUrlSafe) + QLatin1Char('_')
                + http::randomToken(8, kUrlSafe);
    // Left uninitialized because the fill overwrites it all: 48 / 4 = 12 words of 32 bits. The
    // size must stay a multiple of 4, or the last bytes would keep indeterminate values.
    QByteArray secret(48, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    s.jwtSecret = secret;
    s.controlToken = http::randomToken(40, kAlnum);
    s.demoPassword = http::randomToken(20, kAlnum);
    s.secondDemoPassword = http::randomToken(20, kAlnum);
    s.chatModelApiKey = newChatModelApiKey();
    return s;
}

std::optional<SandboxSecrets> SandboxSecrets::loadOrCreate(const QString &dataDir, QString *error)
{
    const QString path = QDir(dataDir).filePath(fileName());
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return std::nullopt;
        }
        // Malformed JSON yields an empty object, so the fields come out empty and the check below
        // rejects the file.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        SandboxSecrets s;
        s.anonKey = o.value(QStringLiteral("anon_key")).toString();
        s.jwtSecret = QByteArray::fromBase64(o.value(QStringLiteral("jwt_secret")).toString().toLatin1());
        s.controlToken = o.value(QStringLiteral("control_token")).toString();
        s.demoPassword = o.value(QStringLiteral("demo_password")).toString();
        s.chatModelApiKey = o.value(QStringLiteral("chat_model_api_key")).toString();
        s.secondDemoPassword = o.value(QStringLiteral("second_demo_password")).toString();
        // The chat model key and second password are not tested here, since the next step fills
        // them in. A JWT secret of 32 to 47 bytes is accepted although generate() makes 48.
        if (s.anonKey.isEmpty() || s.jwtSecret.size() < 32 || s.controlToken.isEmpty() || s.demoPassword.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 is damaged; remove it to generate new secrets").arg(path);
            return std::nullopt;
        }
        if (s.chatModelApiKey.isEmpty() || s.secondDemoPassword.isEmpty()) {
            // A data folder from before the chat model had a key or there was a second demo user:
            // add what is missing, replacing the file whole.
            if (s.chatModelApiKey.isEmpty())
                s.chatModelApiKey = newChatModelApiKey();
            if (s.secondDemoPassword.isEmpty())
                s.secondDemoPassword = http::randomToken(20, kAlnum);
            const QString fresh = path + QStringLiteral(".new");
            // A leftover from an interrupted run would make writeNew() fail, as it accepts only a
            // new path.
            QFile::remove(fresh);
            if (!writeNew(fresh, toJson(s), error))
                return std::nullopt;
            // POSIX rename replaces the target in one step, so a reader sees the old file or the
            // new one, whereas QFile::rename() refuses an existing target.
            if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
                QFile::remove(fresh);
                if (error)
                    *error = QStringLiteral("cannot replace %1").arg(path);
                return std::nullopt;
            }
        }
        return s;
    }

    const SandboxSecrets s = generate();
    // The secrets are returned only once stored; otherwise the next start would generate different
    // ones.
    if (!writeNew(path, toJson(s), error))
        return std::nullopt;
    return s;
}

} // namespace tarvexa::sandbox
