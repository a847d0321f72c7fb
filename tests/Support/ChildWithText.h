#pragma once

#include <QString>
#include <QWidget>

// The first child of that type whose text is the given one, or null.
template <typename Widget> Widget* childWithText(const QWidget& parent, const QString& text)
{
    for (Widget* child : parent.findChildren<Widget*>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}
