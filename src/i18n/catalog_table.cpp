/*
 * Turns a JSON file into one flat table of dotted keys. The reader opens and parses the file, then
 * a recursive walk goes down the nested objects, carrying the path so far as a prefix and writing
 * every leaf into one shared table. The first failure at any depth ends the walk and leaves its
 * message in the caller's error string.
 */
#include "i18n/catalog_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace tarvexa {

namespace {

// The joined key becomes the prefix one level down, so "tool" inside "loading" inside "chat" is
// stored as "chat.loading.tool". After a false return the table may still hold entries from before
// the failure.
bool flatten(const QJsonObject &object, const QString &prefix, CatalogTable &table, QString *error)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        const QJsonValue value = it.value();
        if (value.isString()) {
            if (prefix.isEmpty()) {
                *error = QStringLiteral("text outside a group: %1").arg(key);
                return false;
            }
            table.insert(key, value.toString());
        } else if (value.isObject()) {
            if (!flatten(value.toObject(), key, table, error))
                return false;
        } else if (value.isArray()) {
            QStringList phrases;
            for (const QJsonValue &phrase : value.toArray()) {
                if (!phrase.isString()) {
                    *error = QStringLiteral("non-text phrase in %1").arg(key);
                    return false;
                }
                phrases << phrase.toString();
            }
            table.insert(key, phrases);
        } else {
            *error = QStringLiteral("neither text nor group: %1").arg(key);
            return false;
        }
    }
    return true;
}

} // namespace

CatalogTable readCatalogTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return {};
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not an object of groups");
        return {};
    }
    CatalogTable table;
    if (!flatten(document.object(), QString(), table, error))
        return {};
    // An empty message is the sign of success: a file holding {} also gives an empty table, so the
    // table alone cannot tell.
    error->clear();
    return table;
}

} // namespace tarvexa
