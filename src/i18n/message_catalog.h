#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("i18n/display_formats.h")

namespace tarvexa {

class DisplayFormats;

// Every user-visible text of the interface, by key ("group.key", "chat.loading.tool"), in the
// active language, with English behind it for whatever the active table lacks.
//
// There is no global instance. The application creates one catalog and hands it to the root
// view inside its services object, from where every page reads it as `app.catalog`; controllers
// that need the active locale get the same pointer. Views read texts through `tr`, never
// through the catalog directly:
//
//     Label { text: app.catalog.tr.t("inbox.newEmail") }
//     Label { text: app.catalog.tr.t("time.minutesAgo", { minutes: 5 }) }
//     readonly property var tr: app.catalog.tr      // kept for brevity: `var`, not a typed
//     Label { text: tr.t("common.cancel") }         // property, which would miss the change
//
// `tr` is the catalog itself, but reading it makes the binding depend on the locale, so every
// shown text is evaluated again, all at once, when the locale changes.
class MessageCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application and handed to the views")
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(tarvexa::MessageCatalog *tr READ self NOTIFY localeChanged)
    // Dates, times and amounts in the interface language and the account's zone and clock.
    Q_PROPERTY(tarvexa::DisplayFormats *formats READ formats CONSTANT)
public:
    // Locale code → table file. Only codes listed here can be chosen with setLocale.
    using TableFiles = QMap<QString, QString>;

    static TableFiles builtInTables();
    static QString fallbackLocale() { return QStringLiteral("en"); }
    // The first two letters of the first tag, lower-cased; "en" without a usable tag.
    static QString localeFromLanguageTags(const QStringList &tags);

    // Starts in the system's preferred language.
    explicit MessageCatalog(QObject *parent = nullptr);
    MessageCatalog(const QStringList &languageTags, const TableFiles &tables,
                   QObject *parent = nullptr);

    QString locale() const { return m_locale; }
    // Codes without a table are ignored, so a stored preference from a newer version or a typo
    // cannot leave the interface without texts.
    void setLocale(const QString &code);
    QStringList supportedLocales() const { return m_tableFiles.keys(); }

    // The text (or, for `chat.loading.*`, the list of phrases) of `key` with its "{name}"
    // placeholders filled from `values`. A key found nowhere yields `defaultText` when one is
    // given, else the key itself.
    Q_INVOKABLE QVariant translate(const QString &key, const QVariantMap &values = {},
                                   const QVariant &defaultText = {}) const;
    // The text of `key` as a string: what views bind to. A phrase list gives its first phrase.
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;
    // The phrases of a list-valued key in `locale` (the active one when empty); the chat panel
    // speaks the agent language, which may differ from the interface language.
    Q_INVOKABLE QStringList phrases(const QString &key, const QString &locale = {}) const;
    // Whether `key` has a value in `locale` (the active one when empty) or in the fallback.
    Q_INVOKABLE bool contains(const QString &key, const QString &locale = {}) const;

    MessageCatalog *self() { return this; }
    DisplayFormats *formats() const { return m_formats; }

Q_SIGNALS:
    void localeChanged();

private:
    using Table = QHash<QString, QVariant>;

    const Table &table(const QString &locale) const;
    QVariant lookup(const QString &key, const QString &locale) const;

    QString m_locale;
    TableFiles m_tableFiles;
    // Loaded on first use; a table that failed to load stays empty so it is not read again.
    mutable QHash<QString, Table> m_tables;
    mutable QSet<QString> m_warnedKeys;
    DisplayFormats *m_formats = nullptr;
};

} // namespace tarvexa
