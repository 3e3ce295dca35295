/*
 * Finds interface texts by key in the current language, then in the fallback language, and fills
 * in their placeholders. Tables are read on first use and kept in m_tables. t() goes through
 * translate(), which warns about a missing key, whereas phrases() and contains() ask lookup()
 * directly and do not. setLocale() changes m_locale before it signals, so a listener such as
 * DisplayFormats reads the new language.
 */
#include "i18n/message_catalog.h"

#include "i18n/catalog_table.h"
#include "i18n/display_formats.h"
#include "i18n/placeholder_text.h"

#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcI18n, "tarvexa.i18n", QtWarningMsg)

namespace tarvexa {

MessageCatalog::TableFiles MessageCatalog::builtInTables()
{
    return {
        {QStringLiteral("en"), QStringLiteral(":/tarvexa/i18n/en.json")},
        {QStringLiteral("sv"), QStringLiteral(":/tarvexa/i18n/sv.json")},
    };
}

QString MessageCatalog::localeFromLanguageTags(const QStringList &tags)
{
    if (tags.isEmpty())
        return fallbackLocale();
    // Only the first tag counts: "sv-SE" gives "sv", while "C" is too short and gives the
    // fallback.
    const QString code = tags.constFirst().left(2).toLower();
    const bool usable = code.size() == 2 && code.at(0).isLetter() && code.at(1).isLetter();
    return usable ? code : fallbackLocale();
}

MessageCatalog::MessageCatalog(QObject *parent)
    : MessageCatalog(QLocale::system().uiLanguages(), builtInTables(), parent)
{
}

MessageCatalog::MessageCatalog(const QStringList &languageTags, const TableFiles &tables,
                               QObject *parent)
    : QObject(parent)
    // A language without a table is kept as it is: every lookup then falls through to English,
    // and the chat panel still learns what the system asked for.
    , m_locale(localeFromLanguageTags(languageTags))
    , m_tableFiles(tables)
{
    m_formats = new DisplayFormats(this);
}

void MessageCatalog::setLocale(const QString &code)
{
    if (code == m_locale)
        return;
    // Stricter than the constructor: a language without a table is refused here and the current
    // one stays.
    if (!m_tableFiles.contains(code)) {
        qCInfo(lcI18n) << "Ignoring unsupported locale" << code;
        return;
    }
    m_locale = code;
    Q_EMIT localeChanged();
}

const MessageCatalog::Table &MessageCatalog::table(const QString &locale) const
{
    auto loaded = m_tables.constFind(locale);
    if (loaded != m_tables.constEnd())
        return *loaded;

    Table texts;
    const QString file = m_tableFiles.value(locale);
    if (!file.isEmpty()) {
        QString error;
        texts = readCatalogTable(file, &error);
        if (!error.isEmpty())
            qCWarning(lcI18n).noquote()
                << "Cannot load the" << locale << "texts from" << file << "-" << error;
    }
    // Stored even when empty, after a failed read or for a language without a file, so the next
    // lookup does not try the file again.
    return *m_tables.insert(locale, texts);
}

QVariant MessageCatalog::lookup(const QString &key, const QString &locale) const
{
    const Table &active = table(locale);
    const auto found = active.constFind(key);
    if (found != active.constEnd())
        return *found;
    if (locale == fallbackLocale())
        return {};
    // The fallback's first load inserts into m_tables, so active and found are left alone from
    // here on.
    return table(fallbackLocale()).value(key);
}

QVariant MessageCatalog::translate(const QString &key, const QVariantMap &values,
                                   const QVariant &defaultText) const
{
    const QVariant value = lookup(key, m_locale);
    if (!value.isValid()) {
        // A caller's default replaces both the key and the warning. It is returned as given,
        // without filling in values.
        if (defaultText.isValid())
            return defaultText;
        // No key is no text: a binding asks before what names its text is set (a controller
        // that has no error yet, a row not filled in), which is not a missing translation.
        if (key.isEmpty())
            return QString();
        // A missing key is logged once, however often bindings ask for it.
        if (!m_warnedKeys.contains(key)) {
            m_warnedKeys.insert(key);
            qCWarning(lcI18n).noquote() << "Missing text for key" << key;
        }
        return key;
    }
    // Without values the text goes out as stored, its placeholders neither filled nor checked.
    if (values.isEmpty())
        return value;

    auto fill = [&](const QString &text) {
        if (placeholderSyntax(text) == PlaceholderSyntax::Faulty) {
            qCWarning(lcI18n).noquote() << "Faulty placeholder in" << key << "-" << text;
            return text;
        }
        return fillPlaceholders(text, values);
    };
    if (value.userType() == QMetaType::QStringList) {
        QStringList phrases = value.toStringList();
        // Each phrase is checked by itself, so a faulty one stays unfilled while the others in the
        // list are still filled.
        for (QString &phrase : phrases)
            phrase = fill(phrase);
        return phrases;
    }
    return fill(value.toString());
}

QString MessageCatalog::t(const QString &key, const QVariantMap &values) const
{
    const QVariant value = translate(key, values);
    if (value.userType() == QMetaType::QStringList) {
        // A list of alternatives is reduced to its first phrase, and an empty list to an empty
        // text.
        const QStringList phrases = value.toStringList();
        return phrases.isEmpty() ? QString() : phrases.constFirst();
    }
    return value.toString();
}

QStringList MessageCatalog::phrases(const QString &key, const QString &locale) const
{
    const QVariant value = lookup(key, locale.isEmpty() ? m_locale : locale);
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    // A missing key gives an invalid QVariant, whose string is empty, so it ends as an empty list
    // just as an empty text does.
    const QString text = value.toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

bool MessageCatalog::contains(const QString &key, const QString &locale) const
{
    // True also when only the fallback language has the key.
    return lookup(key, locale.isEmpty() ? m_locale : locale).isValid();
}

} // namespace tarvexa
