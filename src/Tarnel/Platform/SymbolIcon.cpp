#include "SymbolIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <array>
#include <utility>

namespace {

// Symbol name, Breeze icon name.
constexpr std::array<std::pair<const char*, const char*>, 6> symbolThemeNames = {{
    {"camera.viewfinder", "camera-photo"},
    {"checkmark.circle.fill", "emblem-success"},
    {"doc.on.doc", "edit-copy"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"pencil.and.outline", "document-edit"},
    {"photo.on.rectangle", "folder-pictures"},
}};

QString themeName(const QString& symbol)
{
    for (const auto& [name, theme] : symbolThemeNames) {
        if (symbol == QLatin1String(name))
            return QLatin1String(theme);
    }
    return QString();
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

} // namespace

namespace SymbolIcon {

QIcon icon(const QString& symbol)
{
    const QString name = themeName(symbol);
    if (name.isEmpty())
        return QIcon();
    useBreezeAsFallback();
    return QIcon::fromTheme(name);
}

QIcon icon(const QString& symbol, const QColor& colour)
{
    QIcon plain = icon(symbol);
    if (plain.isNull())
        return plain;
    return QIcon(new TintedIconEngine(std::move(plain), colour));
}

} // namespace SymbolIcon
