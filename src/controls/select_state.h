#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// What a dropdown knows: its options, the chosen value and whether the list is open, with the
// keyboard and pointer rules. The view only lays this out.
//
// Moving with the arrow keys changes `value` without `change`; a pick with the pointer or Enter
// announces the value with `change`, so a caller can keep writes to the deliberate picks.
class SelectState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    // Each entry a map with "value" and "label".
    Q_PROPERTY(QVariantList options READ options WRITE setOptions NOTIFY optionsChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    // The selected option's label, else the placeholder.
    Q_PROPERTY(QString triggerText READ triggerText NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)

public:
    explicit SelectState(QObject *parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString &value);
    QVariantList options() const { return m_options; }
    void setOptions(const QVariantList &options);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    bool isOpen() const { return m_open; }

    int selectedIndex() const;
    bool hasSelection() const { return selectedIndex() >= 0; }
    QString triggerText() const;

    // A click on the trigger.
    Q_INVOKABLE void toggle();
    // A click on the option at `index`.
    Q_INVOKABLE void choose(int index);
    // A press outside both the trigger and the list: closes without a change.
    Q_INVOKABLE void dismiss();
    // A key pressed on the trigger (a Qt::Key); true when the control used it.
    Q_INVOKABLE bool pressKey(int key);

Q_SIGNALS:
    void valueChanged();
    void optionsChanged();
    void placeholderChanged();
    void disabledChanged();
    void openChanged();
    void selectionChanged();
    // A deliberate pick: a click on an option, or Enter on the open list.
    void change(const QString &value);
    // Escape: the trigger should hold the keyboard focus.
    void focusTrigger();

private:
    QString optionValue(int index) const;
    void setOpen(bool open);
    void step(int direction);

    QString m_value;
    QVariantList m_options;
    QString m_placeholder;
    bool m_disabled = false;
    bool m_open = false;
};

} // namespace tarvexa
