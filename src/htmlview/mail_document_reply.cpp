/*
 * Serves one document from memory as a sequential device whose readable end moves at most once,
 * from the first part to the full size. The delay timer or an outside call to releaseRest() moves
 * it, and m_read never passes m_available.
 */
#include "htmlview/mail_document_reply.h"

#include <algorithm>
#include <cstring>

namespace tarvexa {

MailDocumentReply::MailDocumentReply(const QByteArray &document, qsizetype firstPart, QObject *parent)
    : QIODevice(parent)
    , m_document(document)
    , m_available(std::clamp<qsizetype>(firstPart, 0, document.size()))
{
    open(QIODevice::ReadOnly);
    m_restDelay.setSingleShot(true);
    m_restDelay.setInterval(restDelayMs);
    connect(&m_restDelay, &QTimer::timeout, this, &MailDocumentReply::releaseRest);
    if (m_available < m_document.size())
        m_restDelay.start();
}

void MailDocumentReply::releaseRest()
{
    m_restDelay.stop();
    // A repeated call, or a document that fitted in the first part, emits nothing.
    if (m_available == m_document.size())
        return;
    m_available = m_document.size();
    Q_EMIT readyRead();
    Q_EMIT readChannelFinished();
}

qint64 MailDocumentReply::bytesAvailable() const
{
    return (m_available - m_read) + QIODevice::bytesAvailable();
}

bool MailDocumentReply::atEnd() const
{
    return m_read == m_document.size() && QIODevice::bytesAvailable() == 0;
}

qint64 MailDocumentReply::readData(char *data, qint64 maxSize)
{
    // Only the true end gives -1. While the rest is held back, count can be 0, which means wait
    // for readyRead().
    if (m_read == m_document.size())
        return -1;
    const qint64 count = std::min<qint64>(maxSize, m_available - m_read);
    std::memcpy(data, m_document.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

qint64 MailDocumentReply::writeData(const char *, qint64)
{
    return -1;
}

} // namespace tarvexa
