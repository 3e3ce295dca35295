#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The fields of a team's create or edit form: the name and the seven company fields, as typed.
class TeamForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the teams page")
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString companyName MEMBER m_companyName NOTIFY changed)
    Q_PROPERTY(QString invoiceEmail MEMBER m_invoiceEmail NOTIFY changed)
    Q_PROPERTY(QString companyAddress MEMBER m_companyAddress NOTIFY changed)
    Q_PROPERTY(QString companyPostalCode MEMBER m_companyPostalCode NOTIFY changed)
    Q_PROPERTY(QString companyCity MEMBER m_companyCity NOTIFY changed)
    Q_PROPERTY(QString companyCountry MEMBER m_companyCountry NOTIFY changed)
    Q_PROPERTY(QString companyVatNumber MEMBER m_companyVatNumber NOTIFY changed)
    // The field the form check stops at ("name", "invoiceEmail"), empty when it may be sent.
    Q_PROPERTY(QString invalidField READ invalidField NOTIFY changed)
public:
    using QObject::QObject;

    QString invalidField() const;
    bool nameIsBlank() const { return m_name.trimmed().isEmpty(); }

    // POST /teams: the trimmed name and each company field that is not blank, trimmed.
    QJsonObject createBody() const;
    // PATCH /teams/{id}: the trimmed name and every company field, a blank one as "", so that a
    // field the user emptied is cleared rather than left as it was.
    QJsonObject updateBody() const;

    // Fills the fields from a team record (missing values as empty texts).
    void fill(const QJsonObject &team);
    void reset();
    // Asks the view to put the focus on the first field the check stops at, as a browser does
    // with a form that may not be sent.
    void pointAtInvalid() { Q_EMIT pointAt(invalidField()); }

Q_SIGNALS:
    void changed();
    void pointAt(const QString &field);

private:
    QList<QPair<QString, QString>> companyFields() const;

    QString m_name;
    QString m_companyName;
    QString m_invoiceEmail;
    QString m_companyAddress;
    QString m_companyPostalCode;
    QString m_companyCity;
    QString m_companyCountry;
    QString m_companyVatNumber;
};

// A plausible e-mail address, as a form's e-mail field accepts it.
bool looksLikeEmailAddress(const QString &text);

} // namespace tarvexa
