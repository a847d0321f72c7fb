/*
 * Supplies the wording and the symbol name for each inspector button through two independent
 * lookups that hold no state. Both switches list every enumerator and have no default, so a
 * compiler that warns about unhandled enumerators points here when a setting is added.
 */
#include "BeautifySetting.h"

QString title(BeautifySetting setting)
{
    switch (setting) {
    case BeautifySetting::Templates:
        return QStringLiteral("Templates");
    case BeautifySetting::Background:
        return QStringLiteral("Background");
    case BeautifySetting::Frame:
        return QStringLiteral("Frame");
    case BeautifySetting::Position:
        return QStringLiteral("Position");
    case BeautifySetting::Effects:
        return QStringLiteral("Effects");
    case BeautifySetting::Margin:
        return QStringLiteral("Margin");
    case BeautifySetting::Shadow:
        return QStringLiteral("Shadow");
    case BeautifySetting::Corners:
        return QStringLiteral("Corners");
    case BeautifySetting::Ratio:
        return QStringLiteral("Ratio");
    case BeautifySetting::Crop:
        return QStringLiteral("Crop");
    }
    // Reached only by a value that names no enumerator, such as a cast integer; the caller then
    // gets a null string.
    return QString();
}

// The strings are lookup names, not display text, so they have to stay exactly as SymbolIcon
// spells them.
QString icon(BeautifySetting setting)
{
    switch (setting) {
    case BeautifySetting::Templates:
        return QStringLiteral("square.grid.2x2");
    case BeautifySetting::Background:
        return QStringLiteral("paintpalette");
    case BeautifySetting::Frame:
        return QStringLiteral("macwindow");
    case BeautifySetting::Position:
        return QStringLiteral("arrow.up.and.down.and.arrow.left.and.right");
    case BeautifySetting::Effects:
        return QStringLiteral("wand.and.stars");
    case BeautifySetting::Margin:
        return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case BeautifySetting::Shadow:
        return QStringLiteral("circle.lefthalf.filled");
    case BeautifySetting::Corners:
        return QStringLiteral("button.roundedtop.horizontal");
    case BeautifySetting::Ratio:
        return QStringLiteral("aspectratio");
    case BeautifySetting::Crop:
        return QStringLiteral("crop.rotate");
    }
    return QString();
}
