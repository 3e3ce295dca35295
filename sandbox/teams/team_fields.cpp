/*
 * Turns a JSON body into the set of team columns to write, or throws a 422 TeamError at the first
 * bad field. A key that is absent leaves its column out of the result, while null or blank text
 * clears a company field.
 */
#include "teams/team_fields.h"

#include "teams/team_access.h"

#include <QRegularExpression>

namespace tarvexa::sandbox {

const QStringList &teamCompanyFields()
{
    // Each entry is both the key read from the body and the column written, so the two names must
    // stay the same.
    static const QStringList fields = {
        QStringLiteral("company_name"),    QStringLiteral("company_address"),    QStringLiteral("company_city"),
        QStringLiteral("company_postal_code"), QStringLiteral("company_country"), QStringLiteral("company_vat_number"),
        QStringLiteral("invoice_email"),
    };
    return fields;
}

bool isEmailAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text).hasMatch();
}

namespace {

// nullopt-like: an undefined value means "not asked for"; returns the trimmed text or throws.
QString textOf(const QJsonValue &value, const QString &field)
{
    // Null counts as empty text: the name is then refused, a company field cleared. Callers must
    // sort out undefined values first, since those would fail the string test below.
    if (value.isNull())
        return {};
    if (!value.isString())
        throw TeamError{422, QStringLiteral("%1: must be text").arg(field)};
    return value.toString().trimmed();
}

} // namespace

QJsonObject teamChanges(const QJsonObject &body, bool requireName)
{
    QJsonObject changes;
    const QJsonValue name = body.value(QStringLiteral("name"));
    if (name.isUndefined()) {
        if (requireName)
            throw TeamError{422, QStringLiteral("Field required: name")};
    } else {
        const QString text = textOf(name, QStringLiteral("name"));
        if (text.isEmpty())
            throw TeamError{422, QStringLiteral("Team name cannot be empty")};
        changes.insert(QStringLiteral("name"), text);
    }
    for (const QString &field : teamCompanyFields()) {
        const QJsonValue value = body.value(field);
        if (value.isUndefined())
            continue;
        const QString text = textOf(value, field);
        if (field == QLatin1String("invoice_email") && !text.isEmpty() && !isEmailAddress(text))
            throw TeamError{422, QStringLiteral("invoice_email: not a valid e-mail address: %1").arg(text)};
        // For example, "  Acme " is stored as "Acme", and "   " as null.
        changes.insert(field, text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    }
    return changes;
}

} // namespace tarvexa::sandbox
