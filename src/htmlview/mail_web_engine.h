#pragma once

#include <QByteArray>
#include <QUrl>

#include <memory>

class QObject;

namespace tarvexa {

// What the mail views need of Qt WebEngine: one off-the-record profile with the request filter
// and the mail document scheme, and the documents served on it. It lives in a library of its
// own that is loaded when the first mail view is made: the engine's libraries are the largest
// the program has, and mapping them took a tenth of every start, most of which show no mail.
class MailWebEngine
{
public:
    virtual ~MailWebEngine() = default;

    // The profile every view uses (a QQuickWebEngineProfile).
    virtual QObject *profile() = 0;
    // The first firstPart bytes go out first, the rest with releaseRest() or a little later.
    virtual QUrl publish(const QByteArray &document, qsizetype firstPart) = 0;
    virtual void withdraw(const QUrl &url) = 0;
    // The view has painted the document's first part: hand over the rest.
    virtual void releaseRest(const QUrl &url) = 0;
    virtual qsizetype publishedCount() const = 0;
};

// The name the library exports its factory under.
inline constexpr char mailWebEngineFactory[] = "tarvexa_createMailWebEngine";

// Loads the library and makes the engine; null, with the reason logged, when it cannot.
std::unique_ptr<MailWebEngine> loadMailWebEngine();

} // namespace tarvexa
