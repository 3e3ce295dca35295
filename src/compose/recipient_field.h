#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

namespace compose {

// The addresses in typed or pasted text: split at every run of commas, semicolons and white
// space, trimmed, lower-cased, pieces without "@" dropped. Repeats are kept.
QStringList parseAddresses(const QString &text);

// Whether `address` could be delivered to: one "@" with a non-empty local part before it and,
// after it, a domain of at least two non-empty dot-separated labels; no white space.
bool isPlausibleAddress(const QString &address);

} // namespace compose

// One recipient line of the form (To, Cc or Bcc): the committed addresses as chips and the
// text still being typed. A piece that looks like an address but cannot be one is kept as an
// invalid chip, so the user sees what to fix instead of losing it.
class RecipientField : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the compose form")
    Q_PROPERTY(QString pendingText READ pendingText WRITE setPendingText NOTIFY pendingTextChanged)
    Q_PROPERTY(int count READ count NOTIFY addressesChanged)
    Q_PROPERTY(QString firstInvalid READ firstInvalid NOTIFY addressesChanged)
public:
    enum Role { AddressRole = Qt::UserRole + 1, ValidRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString pendingText() const { return m_pending; }
    void setPendingText(const QString &text);
    int count() const { return int(m_addresses.size()); }
    QStringList addresses() const { return m_addresses; }
    // The first chip that is not a plausible address; empty when every chip is.
    QString firstInvalid() const;
    bool hasInvalid() const { return !firstInvalid().isEmpty(); }

    // Replaces the chips with the addresses in `list` (normalised like typed text).
    void setAddresses(const QStringList &list);
    void clear();

    // Space, ",", ";", Enter and leaving the input: the addresses in the pending text become
    // chips and the text is cleared; text without an address stays for the user to finish.
    // Returns whether the key is consumed, which it always is so that separators never
    // reach the input.
    Q_INVOKABLE bool commitPending();
    // Backspace: with nothing typed, removes the last chip. Returns whether it did.
    Q_INVOKABLE bool backspace();
    // Pasted text: its addresses are added, what is being typed stays.
    Q_INVOKABLE void paste(const QString &text);
    // The paste shortcut: the clipboard's text, as paste().
    Q_INVOKABLE void pasteClipboard();
    Q_INVOKABLE void remove(int index);

Q_SIGNALS:
    void pendingTextChanged();
    void addressesChanged();

private:
    // Appends the addresses not yet present, in order; true when any was added.
    bool append(const QStringList &list);

    QStringList m_addresses;
    QString m_pending;
};

} // namespace tarvexa
