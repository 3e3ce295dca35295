/*
 * Checks a team form's fields and turns them into request bodies, or fills them from a team
 * record. Both bodies walk the same companyFields() list, so a new company field needs an entry
 * there as well as in fill(). Trimming works on copies, so the form keeps the text as it was
 * typed.
 */
#include "settings/teams/team_form.h"

#include <QRegularExpression>

namespace tarvexa {

bool looksLikeEmailAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QString TeamForm::invalidField() const
{
    if (nameIsBlank())
        return QStringLiteral("name");
    // The invoice e-mail is optional, so it is checked only when filled in.
    if (!m_invoiceEmail.trimmed().isEmpty() && !looksLikeEmailAddress(m_invoiceEmail))
        return QStringLiteral("invoiceEmail");
    return {};
}

QList<QPair<QString, QString>> TeamForm::companyFields() const
{
    return {{QStringLiteral("company_name"), m_companyName},
            {QStringLiteral("company_address"), m_companyAddress},
            {QStringLiteral("company_city"), m_companyCity},
            {QStringLiteral("company_postal_code"), m_companyPostalCode},
            {QStringLiteral("company_country"), m_companyCountry},
            {QStringLiteral("company_vat_number"), m_companyVatNumber},
            {QStringLiteral("invoice_email"), m_invoiceEmail}};
}

QJsonObject TeamForm::createBody() const
{
    QJsonObject body{{QStringLiteral("name"), m_name.trimmed()}};
    for (const auto &[key, value] : companyFields()) {
        if (!value.trimmed().isEmpty())
            body.insert(key, value.trimmed());
    }
    return body;
}

QJsonObject TeamForm::updateBody() const
{
    QJsonObject body{{QStringLiteral("name"), m_name.trimmed()}};
    for (const auto &[key, value] : companyFields())
        body.insert(key, value.trimmed());
    return body;
}

void TeamForm::fill(const QJsonObject &team)
{
    const auto text = [&team](const char *key) { return team.value(QLatin1String(key)).toString(); };
    m_name = text("name");
    m_companyName = text("company_name");
    m_invoiceEmail = text("invoice_email");
    m_companyAddress = text("company_address");
    m_companyPostalCode = text("company_postal_code");
    m_companyCity = text("company_city");
    m_companyCountry = text("company_country");
    m_companyVatNumber = text("company_vat_number");
    // Sent once after all the assignments, so a listener finds the whole record in place.
    Q_EMIT changed();
}

void TeamForm::reset()
{
    // An empty object has no keys, so each field reads as an empty text.
    fill({});
}

} // namespace tarvexa
