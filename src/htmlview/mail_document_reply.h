#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QTimer>

namespace tarvexa {

// A mail document handed to the web engine in two parts: the first screen, and the rest once
// that screen is on show or after a short wait at the latest. The engine reads what is there,
// lays it out and paints before it is given more, as it would for a page arriving over a
// network.
class MailDocumentReply : public QIODevice
{
    Q_OBJECT
public:
    static constexpr int restDelayMs = 100;

    MailDocumentReply(const QByteArray &document, qsizetype firstPart, QObject *parent);

    void releaseRest();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_document;
    qsizetype m_available;
    qsizetype m_read = 0;
    QTimer m_restDelay;
};

} // namespace tarvexa
