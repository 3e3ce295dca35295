/*
 * Turns typed or pasted text into lower-cased addresses and keeps them as model rows beside the
 * text still being typed. Typed and pasted text both go through parseAddresses and then append,
 * which drops repeats, while setAddresses swaps the whole list in one model reset. Validity is not
 * stored: isPlausibleAddress is asked again whenever a view reads ValidRole or firstInvalid scans
 * the rows.
 */
#include "compose/recipient_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>

namespace tarvexa {

namespace compose {

QStringList parseAddresses(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList addresses;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed().toLower();
        if (!address.isEmpty() && address.contains(u'@'))
            addresses << address;
    }
    return addresses;
}

bool isPlausibleAddress(const QString &address)
{
    if (address.count(u'@') != 1)
        return false;
    for (const QChar c : address) {
        if (c.isSpace())
            return false;
    }
    const qsizetype at = address.indexOf(u'@');
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty() || !domain.contains(u'.'))
        return false;
    const QStringList labels = domain.split(u'.');
    return std::none_of(labels.cbegin(), labels.cend(), [](const QString &l) { return l.isEmpty(); });
}

} // namespace compose

int RecipientField::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant RecipientField::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range and indexes of another model, so at() below stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &address = m_addresses.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case AddressRole:
        return address;
    case ValidRole:
        return compose::isPlausibleAddress(address);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecipientField::roleNames() const
{
    return {{AddressRole, "address"}, {ValidRole, "valid"}};
}

void RecipientField::setPendingText(const QString &text)
{
    if (text == m_pending)
        return;
    m_pending = text;
    Q_EMIT pendingTextChanged();
}

QString RecipientField::firstInvalid() const
{
    for (const QString &address : m_addresses) {
        if (!compose::isPlausibleAddress(address))
            return address;
    }
    return {};
}

void RecipientField::setAddresses(const QStringList &list)
{
    QStringList unique;
    for (const QString &address : compose::parseAddresses(list.join(u' '))) {
        if (!unique.contains(address))
            unique << address;
    }
    if (unique == m_addresses)
        return;
    beginResetModel();
    m_addresses = unique;
    endResetModel();
    Q_EMIT addressesChanged();
}

void RecipientField::clear()
{
    setAddresses({});
    setPendingText({});
}

bool RecipientField::commitPending()
{
    const QStringList parsed = compose::parseAddresses(m_pending);
    // Tests what was parsed, not what append() added: an address already present adds no chip but
    // still clears the text.
    if (!parsed.isEmpty()) {
        append(parsed);
        setPendingText({});
    }
    return true;
}

bool RecipientField::backspace()
{
    if (!m_pending.isEmpty() || m_addresses.isEmpty())
        return false;
    remove(count() - 1);
    return true;
}

void RecipientField::paste(const QString &text)
{
    append(compose::parseAddresses(text));
}

void RecipientField::pasteClipboard()
{
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        paste(clipboard->text());
}

void RecipientField::remove(int index)
{
    // beginRemoveRows must be given a row that exists.
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_addresses.removeAt(index);
    endRemoveRows();
    Q_EMIT addressesChanged();
}

bool RecipientField::append(const QStringList &list)
{
    QStringList fresh;
    for (const QString &address : list) {
        if (!m_addresses.contains(address) && !fresh.contains(address))
            fresh << address;
    }
    // An empty range cannot be announced to views, and nothing has changed, so no signal is sent.
    if (fresh.isEmpty())
        return false;
    // The range is inclusive and must be known before the list grows: 3 new addresses after 2
    // existing ones are rows 2 to 4.
    beginInsertRows({}, count(), count() + int(fresh.size()) - 1);
    m_addresses << fresh;
    endInsertRows();
    Q_EMIT addressesChanged();
    return true;
}

} // namespace tarvexa
