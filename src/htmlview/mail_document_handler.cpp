/*
 * Keeps published documents in a hash and answers the web engine's requests for them. The random
 * name made in publish() is both the hash key and the path of the returned URL, which is how later
 * calls find the entry. A document longer than its first part is served through a
 * MailDocumentReply, a shorter one from a plain buffer.
 */
#include "htmlview/mail_document_handler.h"

#include "htmlview/html_view_engine.h"
#include "htmlview/mail_document_reply.h"

#include <QBuffer>
#include <QUuid>
#include <QWebEngineUrlRequestJob>

namespace tarvexa {

QUrl MailDocumentHandler::publish(const QByteArray &document, qsizetype firstPart)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_documents.insert(name, {document, firstPart, {}});
    return QUrl(QLatin1String(mailDocumentScheme) + u':' + name);
}

// Stops new requests only: a reply already under way holds its own implicitly shared copy of the
// bytes.
void MailDocumentHandler::withdraw(const QUrl &url)
{
    m_documents.remove(url.path());
}

void MailDocumentHandler::releaseRest(const QUrl &url)
{
    const auto found = m_documents.constFind(url.path());
    if (found != m_documents.constEnd() && found->reply)
        found->reply->releaseRest();
}

void MailDocumentHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const auto found = m_documents.find(job->requestUrl().path());
    if (found == m_documents.end() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (found->firstPart < found->document.size()) {
        // The job is the parent, so the reply goes with it and the QPointer then reads null. A
        // repeated request replaces the pointer, and releaseRest() reaches the newest reply.
        found->reply = new MailDocumentReply(found->document, found->firstPart, job);
        job->reply(QByteArrayLiteral("text/html"), found->reply);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(found->document);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html"), buffer);
}

} // namespace tarvexa
