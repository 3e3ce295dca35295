#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace tarvexa {

// Serves each view's document on the mail document scheme under an unguessable name, for as
// long as the view shows it. Unlike a data: URL this has no size limit, and the view's address
// stays its own.
class MailDocumentHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QUrl publish(const QByteArray &document);
    void withdraw(const QUrl &url);
    qsizetype publishedCount() const { return m_documents.size(); }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QString, QByteArray> m_documents;
};

} // namespace tarvexa
