#include "SymbolIcon.h"

#include "Tarnel/Platform/SymbolDrawings.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>
#include <QTransform>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

using Drawing = QPainterPath (*)(qreal lineWidth);

// A symbol is shown by the Breeze icon named `themeName`, or else drawn by `drawing`.
struct Entry
{
    const char* symbol;
    const char* themeName;
    Drawing drawing;
};

constexpr std::array entries = {
    Entry{"aqi.medium", "blurfx", nullptr},
    Entry{"arrow.down.to.line", "align-vertical-bottom", nullptr},
    Entry{"arrow.left.to.line", "align-horizontal-left", nullptr},
    Entry{"arrow.right.to.line", "align-horizontal-right", nullptr},
    Entry{"arrow.triangle.2.circlepath", "view-refresh", nullptr},
    Entry{"arrow.up.and.down.and.arrow.left.and.right", "transform-move", nullptr},
    Entry{"arrow.up.left.and.arrow.down.right", nullptr, SymbolDrawings::diagonalArrowsOut},
    Entry{"arrow.up.right", nullptr, SymbolDrawings::arrowUpRight},
    Entry{"arrow.up.to.line", "align-vertical-top", nullptr},
    Entry{"arrow.uturn.backward", "edit-undo", nullptr},
    Entry{"arrow.uturn.forward", "edit-redo", nullptr},
    Entry{"aspectratio", nullptr, SymbolDrawings::aspectRatio},
    Entry{"button.roundedtop.horizontal", nullptr, SymbolDrawings::buttonRoundedTop},
    Entry{"camera.viewfinder", nullptr, SymbolDrawings::cameraViewfinder},
    Entry{"checkerboard.rectangle", nullptr, SymbolDrawings::checkerboardRectangle},
    Entry{"checkmark.circle", nullptr, SymbolDrawings::checkmarkInCircle},
    Entry{"checkmark.circle.fill", "emblem-success", nullptr},
    Entry{"checkmark.shield.fill", "security-high", nullptr},
    Entry{"circle.circle", "align-horizontal-center", nullptr},
    Entry{"circle.lefthalf.filled", nullptr, SymbolDrawings::circleLeftHalfFilled},
    Entry{"circle.slash", "edit-none", nullptr},
    Entry{"clock", "clock", nullptr},
    Entry{"crop", "image-crop-symbolic", nullptr},
    Entry{"crop.rotate", "transform-crop-and-resize", nullptr},
    Entry{"display", nullptr, SymbolDrawings::display},
    Entry{"doc.on.clipboard", "edit-paste", nullptr},
    Entry{"doc.on.doc", "edit-copy", nullptr},
    Entry{"doc.text", nullptr, SymbolDrawings::documentWithText},
    Entry{"drop.fill", "blurfx", nullptr},
    Entry{"drop.halffull", "edit-opacity", nullptr},
    Entry{"envelope", "mail-message", nullptr},
    Entry{"eraser", "draw-eraser", nullptr},
    Entry{"exclamationmark.triangle", "dialog-warning-symbolic", nullptr},
    Entry{"exclamationmark.triangle.fill", "dialog-warning", nullptr},
    Entry{"gearshape", "configure", nullptr},
    Entry{"hand.raised", nullptr, SymbolDrawings::raisedHand},
    Entry{"highlighter", "draw-highlight", nullptr},
    Entry{"lock.shield", "object-locked", nullptr},
    Entry{"macwindow", "window", nullptr},
    Entry{"magnifyingglass", "edit-find", nullptr},
    Entry{"menubar.rectangle", nullptr, SymbolDrawings::menuBarRectangle},
    Entry{"paintpalette", nullptr, SymbolDrawings::paintPalette},
    Entry{"pencil", "draw-freehand", nullptr},
    Entry{"pencil.and.outline", "document-edit", nullptr},
    Entry{"pencil.circle", nullptr, SymbolDrawings::pencilInCircle},
    Entry{"pencil.tip.crop.circle", "document-edit", nullptr},
    Entry{"photo.badge.plus", "insert-image", nullptr},
    Entry{"photo.on.rectangle", "folder-pictures", nullptr},
    Entry{"plus", "list-add", nullptr},
    // Breeze's rectangle is half filled, which tinted in one colour reads as the redaction block.
    Entry{"rectangle", nullptr, SymbolDrawings::rectangleOutline},
    Entry{"rectangle.bottomthird.inset.filled", nullptr, SymbolDrawings::rectangleBottomThirdFilled},
    Entry{"rectangle.dashed", "select-rectangular", nullptr},
    Entry{"rectangle.fill", nullptr, SymbolDrawings::filledRectangle},
    // Breeze's turning arrows shrink to a blot at 16 pixels.
    Entry{"rotate.left", nullptr, SymbolDrawings::rotateLeft},
    Entry{"rotate.right", nullptr, SymbolDrawings::rotateRight},
    Entry{"sidebar.right", "view-right-new", nullptr},
    Entry{"sparkles", nullptr, SymbolDrawings::sparkles},
    Entry{"square.and.arrow.up", "document-share", nullptr},
    Entry{"square.grid.2x2", "view-grid-symbolic", nullptr},
    Entry{"star", nullptr, SymbolDrawings::star},
    Entry{"star.fill", "rating", nullptr},
    Entry{"star.slash", nullptr, SymbolDrawings::starSlash},
    Entry{"strikethrough", "format-text-strikethrough", nullptr},
    Entry{"textformat", "draw-text", nullptr},
    Entry{"trash", "edit-delete", nullptr},
    Entry{"trash.slash", "edit-delete-shred", nullptr},
    Entry{"underline", "format-text-underline", nullptr},
    Entry{"wand.and.stars", "special-effects-symbolic", nullptr},
};

const Entry* entry(const QString& symbol)
{
    for (const Entry& candidate : entries) {
        if (symbol == QLatin1String(candidate.symbol))
            return &candidate;
    }
    return nullptr;
}

// Breeze has every icon of the table; a desktop theme that lacks one falls back to it, and without
// any desktop theme (a bare window manager) Breeze is the theme. Themes are looked for in the XDG
// data folders also on platforms that do not name them (offscreen).
void useBreezeAsFallback()
{
    static const bool set = [] {
        QStringList searchPaths = QIcon::themeSearchPaths();
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!searchPaths.contains(folder))
                searchPaths << folder;
        }
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(set);
}

QPixmap tinted(QPixmap pixmap, const QColor& colour)
{
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), pixmap.size()), colour);
    return pixmap;
}

// Tints the icon's pixmaps as they are asked for, so every size and scale is drawn from the theme's
// own artwork rather than scaled from one tinted copy.
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(QIcon icon, QColor colour) : m_icon(std::move(icon)), m_colour(colour) {}

    // In device pixels: QIcon asks for size × scale on high-density screens.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return tinted(m_icon.pixmap(size, 1.0, mode, state), m_colour);
    }
    // The rectangle is already aligned and sized by QIcon::paint.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.availableSizes(mode, state);
    }
    bool isNull() override { return m_icon.isNull(); }
    QIconEngine* clone() const override { return new TintedIconEngine(m_icon, m_colour); }

private:
    QIcon m_icon;
    QColor m_colour;
};

// Fills the drawing's outline at whatever size and pixel density the icon is painted, so it stays
// as sharp as the theme's vector icons. Without a colour of its own it takes the text colour of
// the application's palette when painted, dimmed as the palette dims disabled text.
class DrawnIconEngine final : public QIconEngine
{
public:
    DrawnIconEngine(Drawing drawing, std::optional<QColor> colour) : m_drawing(drawing), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = std::min(rect.width(), rect.height());
        const qreal deviceSide = side * (painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        const QPointF origin = QRectF(rect).center() - QPointF(side, side) / 2;
        QTransform toRect;
        toRect.translate(origin.x(), origin.y());
        toRect.scale(side / SymbolDrawings::gridSide, side / SymbolDrawings::gridSide);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour(mode));
        painter->drawPath(toRect.map(m_drawing(SymbolDrawings::lineWidth(deviceSide))));
        painter->restore();
    }
    // In device pixels, as for the tinted icons.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnIconEngine(m_drawing, m_colour); }

private:
    QColor colour(QIcon::Mode mode) const
    {
        if (m_colour)
            return *m_colour;
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        return QGuiApplication::palette().color(group, QPalette::WindowText);
    }

    Drawing m_drawing;
    std::optional<QColor> m_colour;
};

} // namespace

namespace SymbolIcon {

QIcon icon(const QString& symbol)
{
    const Entry* found = entry(symbol);
    if (!found)
        return QIcon();
    if (found->drawing)
        return QIcon(new DrawnIconEngine(found->drawing, std::nullopt));
    useBreezeAsFallback();
    return QIcon::fromTheme(QLatin1String(found->themeName));
}

QIcon icon(const QString& symbol, const QColor& colour)
{
    const Entry* found = entry(symbol);
    if (found && found->drawing)
        return QIcon(new DrawnIconEngine(found->drawing, colour));
    return tinted(icon(symbol), colour);
}

QIcon tinted(const QIcon& icon, const QColor& colour)
{
    if (icon.isNull())
        return icon;
    return QIcon(new TintedIconEngine(icon, colour));
}

} // namespace SymbolIcon
