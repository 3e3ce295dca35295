#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "themes/user_id_reader.h"

namespace tarvexa {

class ThemeStore;

// State of the theme page: the cards, the signed-in user the choice is stored for, and the
// width below which the grid narrows.
class ThemesPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::ThemeStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(QVariantList cards READ cards CONSTANT)
public:
    // A window this wide or narrower shows two cards per row instead of five.
    static constexpr int kNarrowWindowWidth = 480;
    static constexpr int kColumns = 5;
    static constexpr int kNarrowColumns = 2;

    explicit ThemesPageController(QObject *parent = nullptr);

    ThemeStore *store() const { return m_store; }
    void setStore(ThemeStore *store);
    QString userId() const { return m_userId; }
    QVariantList cards() const;
    // Without a reader of its own the page asks the store's.
    void setUserIdReader(UserIdReader reader) { m_reader = std::move(reader); }

    // Page entry: learns who to store the choice for.
    Q_INVOKABLE void load();
    // A click on a card.
    Q_INVOKABLE void choose(const QString &theme);
    Q_INVOKABLE bool isNarrow(qreal windowWidth) const;
    Q_INVOKABLE int columnsFor(qreal windowWidth) const;
    Q_INVOKABLE QString englishText(const QString &key) const;

Q_SIGNALS:
    void storeChanged();
    void userIdChanged();

private:
    QCoro::Task<void> readUser(UserIdReader reader);

    QPointer<ThemeStore> m_store;
    QString m_userId;
    UserIdReader m_reader;
};

} // namespace tarvexa
