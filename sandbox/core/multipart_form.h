#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarvexa::sandbox::http {

// One part of a multipart/form-data body (RFC 7578).
struct FormPart
{
    QString name;
    QString filename;    // set for file parts
    bool isFile = false; // the part's Content-Disposition has a filename
    QByteArray contentType;
    QByteArray body;
};

// Splits a multipart/form-data body by the boundary of `contentType`. nullopt with a reason when
// the type is another one, the boundary is missing, or the body is cut or malformed.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &contentType, const QByteArray &body,
                                                  QString *error);

} // namespace tarvexa::sandbox::http
