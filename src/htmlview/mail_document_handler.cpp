#include "htmlview/mail_document_handler.h"

#include "htmlview/html_view_engine.h"

#include <QBuffer>
#include <QUuid>
#include <QWebEngineUrlRequestJob>

namespace tarvexa {

QUrl MailDocumentHandler::publish(const QByteArray &document)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_documents.insert(name, document);
    return QUrl(QLatin1String(mailDocumentScheme) + u':' + name);
}

void MailDocumentHandler::withdraw(const QUrl &url)
{
    m_documents.remove(url.path());
}

void MailDocumentHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const auto found = m_documents.constFind(job->requestUrl().path());
    if (found == m_documents.constEnd() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(*found);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html"), buffer);
}

} // namespace tarvexa
