/*
 * Makes a wrapping caption label with no parent; the layout it is added to gives it one.
 */
#include "SettingsCaption.h"

#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"

QLabel* settingsCaption(const QString& text)
{
    auto* label = new SecondaryLabel(text, InterfaceStyle::font(InterfaceStyle::TextStyle::Caption));
    label->setWordWrap(true);
    return label;
}
