#pragma once

// Icons named by symbol ("camera.viewfinder"), as the interface asks for them: one table maps each
// symbol to the icon of the desktop's theme (with Breeze behind it) that shows the same thing, or,
// where Breeze has none, to an outline drawn in code (SymbolDrawings). A colour, where one is asked,
// replaces every colour of the icon and keeps its shape (source-in composition), so a monochrome
// symbol takes on the colour of its context; a drawn symbol without one takes the palette's text
// colour, as the theme's symbols show in it. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QString>

namespace SymbolIcon {

// The symbol's icon; a null icon for a symbol the table lacks.
QIcon icon(const QString& symbol);
// The symbol's icon painted in one colour at every size.
QIcon icon(const QString& symbol, const QColor& colour);
// Any icon painted in one colour at every size, its shape kept.
QIcon tinted(const QIcon& icon, const QColor& colour);

} // namespace SymbolIcon
