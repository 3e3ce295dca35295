#pragma once

#include <QList>
#include <QString>

namespace tarvexa::sandbox {

struct SelectField
{
    QString column;   // "*" for every column
    QString alias;    // output key; empty → the column name
    QString outputName() const { return alias.isEmpty() ? column : alias; }
};

struct SelectEmbed
{
    QString relation;   // the related table
    QString alias;      // output key; empty → the relation name
    QString hint;       // `!fk_name` disambiguation, empty when not given
    bool inner = false; // `!inner`: parents without a matching embedded row are dropped
    QList<SelectField> fields;
    QString outputName() const { return alias.isEmpty() ? relation : alias; }
};

// The `select=` parameter: plain columns plus one level of embedded resources.
struct SelectList
{
    QList<SelectField> fields;
    QList<SelectEmbed> embeds;

    bool selectsAll() const;

    // Throws RestError (PGRST100) on malformed text. An empty text means `*`.
    static SelectList parse(const QString &text);
};

} // namespace tarvexa::sandbox
