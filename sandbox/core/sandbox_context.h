#pragma once

#include <QJsonObject>
#include <QString>

class QHttpServer;

namespace tarvexa::sandbox {

class ChangeFeed;
class JwtCodec;
class SandboxDatabase;
class TokenClock;
class TrafficShaper;
class WebSocketRoutes;

// Behaviour switches that tests flip at run time through POST /__sandbox/settings.
struct SandboxSwitches
{
    bool requireEmailConfirmation = false;     // sign-up answers a bare user, no session
    qint64 accessTokenLifetimeSeconds = 3600;  // `exp` - `iat` of new access tokens
    bool oauthOmitEmail = false;               // the fake Microsoft ("azure") provider gives no e-mail
    qint64 refreshTokenReuseIntervalSeconds = 0; // replay window of a consumed refresh token
    QJsonObject realtimeFaults;                // free-form, read by the realtime module
    qint64 maxRows = 0;                        // rows one table read answers at most (0: all)

    QJsonObject toJson() const;
    // Applies the keys present in `patch`; false with a message on an unknown key or wrong type.
    bool apply(const QJsonObject &patch, QString *error);
};

// What every service module gets. Owned by SandboxServer; modules keep a reference.
struct SandboxContext
{
    SandboxDatabase *database = nullptr;
    JwtCodec *jwt = nullptr;
    ChangeFeed *changeFeed = nullptr;
    WebSocketRoutes *webSockets = nullptr;   // upgraded connections, split by path
    TrafficShaper *traffic = nullptr;        // latency and HTTP faults of the test controls
    TokenClock *tokenClock = nullptr;        // issues and checks access tokens; tests move it

    QString dataDir;
    QString anonKey;            // publishable key ("sb_publishable_…"), checked by the gateway
    QByteArray jwtSecret;       // HS256 secret of access tokens
    QString controlToken;       // value of X-Sandbox-Control for /__sandbox/*
    QString publicBaseUrl;      // "http://127.0.0.1:PORT", set once the server listens
    QString demoEmail;
    QString demoPassword;
    QString secondDemoEmail;    // a second demo account, for teams and invitations
    QString secondDemoPassword;
    QString chatModelApiKey;    // the key the scripted chat model accepts

    SandboxSwitches switches;

    QString authIssuer() const { return publicBaseUrl + QStringLiteral("/auth/v1"); }
};

// A service of the sandbox: installs its routes on the shared server.
class SandboxModule
{
public:
    virtual ~SandboxModule() = default;
    virtual void install(QHttpServer &server) = 0;
};

} // namespace tarvexa::sandbox
