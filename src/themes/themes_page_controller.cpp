/*
 * Serves the theme page: it lists the cards as plain maps, learns the user's id in the background
 * and passes a pick on to the store together with that id. A pick made before the id has arrived
 * goes out with an empty one, so choosing does not wait for the user to be read.
 */
#include "themes/themes_page_controller.h"

#include "themes/theme_cards.h"
#include "themes/theme_log.h"
#include "themes/theme_store.h"
#include "themes/theme_texts.h"

#include <QVariantMap>

namespace tarvexa {

ThemesPageController::ThemesPageController(QObject *parent)
    : QObject(parent)
{
}

void ThemesPageController::setStore(ThemeStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

QVariantList ThemesPageController::cards() const
{
    QVariantList list;
    for (const ThemeCard &card : themeCards()) {
        QVariantList swatches;
        for (const QColor &color : card.swatches)
            swatches << color;
        list << QVariantMap{{QStringLiteral("id"), card.id},
                            {QStringLiteral("nameKey"), card.nameKey},
                            {QStringLiteral("descriptionKey"), card.descriptionKey},
                            {QStringLiteral("swatches"), swatches}};
    }
    return list;
}

void ThemesPageController::load()
{
    // The page's own reader wins; otherwise the store must be set before this call, or there is
    // nothing to ask and the id stays as it is.
    UserIdReader reader = m_reader;
    if (!reader && m_store)
        reader = m_store->userIdReader();
    if (reader)
        readUser(std::move(reader));
}

QCoro::Task<void> ThemesPageController::readUser(UserIdReader reader)
{
    // The page can be destroyed while the reader is awaited, so members are touched only after
    // this pointer is checked.
    QPointer<ThemesPageController> self(this);
    try {
        const QString userId = co_await reader();
        if (!self || userId == m_userId)
            co_return;
        m_userId = userId;
        Q_EMIT userIdChanged();
    } catch (const std::exception &error) {
        // Without a user the page still applies choices; it only cannot store them.
        qCWarning(lcThemes).noquote() << "Failed to load user:" << error.what();
    }
}

void ThemesPageController::choose(const QString &theme)
{
    if (m_store)
        m_store->chooseTheme(theme, m_userId);
}

bool ThemesPageController::isNarrow(qreal windowWidth) const
{
    // The limit itself counts as narrow: 480 gives 2 columns, 481 gives 5.
    return windowWidth <= kNarrowWindowWidth;
}

int ThemesPageController::columnsFor(qreal windowWidth) const
{
    return isNarrow(windowWidth) ? kNarrowColumns : kColumns;
}

QString ThemesPageController::englishText(const QString &key) const
{
    return englishThemeText(key);
}

} // namespace tarvexa
