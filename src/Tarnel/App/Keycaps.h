#pragma once

// A keyboard shortcut shown as a row of key caps: one cap per modifier (Ctrl, Alt, Shift, Meta, in
// that order) and one for the key, named as the desktop names them. Splitting the shortcut's text
// would break on the plus key ("Ctrl++") and on names longer than one character.

#include <QKeySequence>
#include <QStringList>
#include <QWidget>

class Keycaps final : public QWidget
{
    Q_OBJECT

public:
    // The caps of the sequence's first key combination; none for an empty sequence.
    explicit Keycaps(const QKeySequence& shortcut, QWidget* parent = nullptr);

    // Shows the caps of another shortcut.
    void setShortcut(const QKeySequence& shortcut);

    static QStringList keys(const QKeySequence& shortcut);
    QStringList keys() const { return m_keys; }

private:
    QStringList m_keys;
};
