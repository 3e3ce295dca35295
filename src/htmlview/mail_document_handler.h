#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace tarvexa {

class MailDocumentReply;

// Serves each view's document on the mail document scheme under an unguessable name, for as
// long as the view shows it. Unlike a data: URL this has no size limit, and the view's address
// stays its own. A long document goes out first screen first (see MailDocumentReply).
class MailDocumentHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The first firstPart bytes go out first, the rest with releaseRest() or a little later.
    QUrl publish(const QByteArray &document, qsizetype firstPart);
    void withdraw(const QUrl &url);
    // The view has painted the document's first part: hand over the rest.
    void releaseRest(const QUrl &url);
    qsizetype publishedCount() const { return m_documents.size(); }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    struct Published
    {
        QByteArray document;
        qsizetype firstPart = 0;
        QPointer<MailDocumentReply> reply;
    };
    QHash<QString, Published> m_documents;
};

} // namespace tarvexa
