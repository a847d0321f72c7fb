#include "SecondaryLabel.h"

#include "Tarnel/Shared/InterfaceStyle.h"

SecondaryLabel::SecondaryLabel(const QString& text, const QFont& font, QWidget* parent) : QLabel(text, parent)
{
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, InterfaceStyle::secondary(colours));
    setPalette(colours);
    // Inside a button a label would take the button's text role instead.
    setForegroundRole(QPalette::WindowText);
}
