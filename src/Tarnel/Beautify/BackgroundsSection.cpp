/*
 * Builds the background tiles and wires each to the session's look. Every tile is registered with
 * LookChoices together with a test for whether the current look selects it and what a tap does,
 * either a change to the look or, for the user's own picture, opening a dialog. The tiles are
 * collected in groups first and laid out afterwards, so both forms place the same tiles in the
 * same order. Painters run long after construction, so they hold copies of what they draw, except
 * for the blurred preview, which is fetched at each paint.
 */
#include "BackgroundsSection.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BackgroundChoice.h"
#include "Tarnel/Beautify/BeautifySwatches.h"
#include "Tarnel/Beautify/LookChoices.h"
#include "Tarnel/Beautify/LookThumbnails.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Beautify/SwatchTile.h"
#include "Tarnel/Beautify/TileStrip.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int fullColumns = 5;
constexpr int fullRowSpacing = 8;
constexpr int dividerHeight = 28;
constexpr int dividerPadding = 4;
constexpr int noneSymbolSide = 16;
constexpr int dropSymbolSide = 16;
constexpr int ownImageSymbolSide = 15;

void paintSymbol(QPainter& painter, const QRectF& shape, const QString& symbol, int side,
                 const QColor& colour)
{
    // The corner is rounded to a whole position, so a symbol may sit up to half a unit off the
    // exact centre.
    const QPointF origin = shape.center() - QPointF(side, side) / 2;
    SymbolIcon::icon(symbol, colour).paint(&painter, QRect(origin.toPoint(), QSize(side, side)));
}

// Scaled to cover the whole shape, its middle shown.
void paintFilling(QPainter& painter, const QRectF& shape, const QPixmap& pixmap)
{
    // The proportions are kept and the surplus hangs over evenly: a 200 by 100 pixmap over a 36 by
    // 36 shape is drawn 72 by 36, 18 beyond the left and right edges. Nothing is clipped here. The
    // target is measured in device-independent units, but the source rectangle is in the pixmap's
    // own pixels, hence pixmap.rect().
    const QSizeF covering =
        pixmap.deviceIndependentSize().scaled(shape.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(QRectF(shape.center() - QPointF(covering.width(), covering.height()) / 2, covering),
                       pixmap, QRectF(pixmap.rect()));
}

LookChoices::Selects selectsKind(BeautifyBackground::Kind kind)
{
    // Only the kind is compared, so any picture selects the own-image tile, whichever file it came
    // from.
    return [kind](const BeautifyOptions& look) { return look.background.kind() == kind; };
}

LookChoices::Change applying(const BeautifyBackground& background)
{
    // The background is captured by value because the change runs at a tap, when the list it came
    // from is gone.
    return [background](const BeautifyOptions& look) { return applyBackground(look, background); };
}

template <typename Preset>
std::vector<BeautifyBackground> backgroundsOf(const std::vector<Preset>& presets,
                                              BeautifyBackground (*make)(Preset))
{
    std::vector<BeautifyBackground> backgrounds;
    for (const Preset& preset : presets)
        backgrounds.push_back(make(preset));
    return backgrounds;
}

// A solid fills the tile with its colour; a gradient or mesh shows its swatch stretched over it.
SwatchTile::Painter presetContent(const BeautifyBackground& background)
{
    // The pointer is null for anything but a solid. The colour is copied out, since the background
    // it points into need not live until the tile is painted.
    if (const RGB* colour = background.solidColor()) {
        const QColor fill = colour->platformColor();
        return [fill](QPainter& painter, const QRectF& shape) { painter.fillRect(shape, fill); };
    }
    // Made once here rather than at each repaint; the painter's copy shares the pixels.
    const QImage swatch = BeautifySwatches::image(background);
    return [swatch](QPainter& painter, const QRectF& shape) { painter.drawImage(shape, swatch); };
}

} // namespace

BackgroundsSection::BackgroundsSection(EditorSession& session, bool compact, const LookThumbnails& thumbnails,
                                       QWidget* parent)
    : QWidget(parent), m_session(session), m_choices(new LookChoices(session, this))
{
    // m_choices must exist before this, as building the groups registers their tiles with it. A
    // braced list is evaluated from left to right, so the tiles are also registered in the order
    // they are shown.
    layOut({firstGroup(thumbnails),
            presetGroup(backgroundsOf(BeautifyPresets::solids(), &BeautifyBackground::solid),
                        QStringLiteral("Solid colour")),
            presetGroup(backgroundsOf(BeautifyPresets::gradients(), &BeautifyBackground::gradient),
                        QStringLiteral("Gradient")),
            presetGroup(backgroundsOf(BeautifyPresets::meshes(), &BeautifyBackground::mesh),
                        QStringLiteral("Wallpaper"))},
           compact);
}

BackgroundsSection::Group BackgroundsSection::firstGroup(const LookThumbnails& thumbnails)
{
    using Kind = BeautifyBackground::Kind;
    auto* none =
        new SwatchTile(false, QStringLiteral("None"), [this](QPainter& painter, const QRectF& shape) {
            // The palette is read at each paint, so the symbol takes the section's current colours
            // whenever the tile is repainted.
            paintSymbol(painter, shape, QStringLiteral("circle.slash"), noneSymbolSide,
                        InterfaceStyle::secondary(palette()));
        });
    // This does not go through applying(), or clearing the background of a look without a margin
    // would give it one of 0.08.
    m_choices->add(none, selectsKind(Kind::None), [](BeautifyOptions look) {
        look.background = BeautifyBackground::none();
        return look;
    });

    auto* blurred = new SwatchTile(false, QStringLiteral("Blurred screenshot"),
                                   [this, &thumbnails](QPainter& painter, const QRectF& shape) {
                                       // Held by reference and asked at each paint, so the
                                       // thumbnails must outlive the tile. Until a preview has
                                       // been built the pixmap is null and a drop symbol stands in
                                       // for it.
                                       const QPixmap preview =
                                           thumbnails.thumbnail(LookThumbnails::blurredKey);
                                       if (preview.isNull())
                                           paintSymbol(painter, shape, QStringLiteral("drop.fill"),
                                                       dropSymbolSide, InterfaceStyle::secondary(palette()));
                                       else
                                           paintFilling(painter, shape, preview);
                                   });
    m_choices->add(blurred, selectsKind(Kind::Blurred), applying(BeautifyBackground::blurred()));
    // With the tile as receiver, the connection ends when the tile is destroyed.
    connect(&thumbnails, &LookThumbnails::changed, blurred, qOverload<>(&QWidget::update));

    auto* ownImage = new SwatchTile(false, QStringLiteral("Choose an image…"),
                                    [this](QPainter& painter, const QRectF& shape) {
                                        paintSymbol(painter, shape, QStringLiteral("photo.badge.plus"),
                                                    ownImageSymbolSide, InterfaceStyle::secondary(palette()));
                                    });
    // The tap leaves the look alone and only opens the dialog; the look, and with it the mark,
    // changes once a chosen file has been read. A cancelled dialog therefore leaves the previous
    // selection in place.
    m_choices->add(ownImage, selectsKind(Kind::Image), [this] { chooseBackgroundImage(m_session, this); });

    return {none, blurred, ownImage};
}

BackgroundsSection::Group BackgroundsSection::presetGroup(const std::vector<BeautifyBackground>& backgrounds,
                                                          const QString& help)
{
    Group group;
    for (const BeautifyBackground& background : backgrounds) {
        const bool round = background.kind() == BeautifyBackground::Kind::Solid;
        auto* tile = new SwatchTile(round, help, presetContent(background));
        // The whole background is compared, not just its kind, or every tile of a group would be
        // marked at once.
        m_choices->add(
            tile, [background](const BeautifyOptions& look) { return look.background == background; },
            applying(background));
        group.push_back(tile);
    }
    return group;
}

void BackgroundsSection::layOut(const std::vector<Group>& groups, bool compact)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        auto* strip = new TileStrip(true, TileStrip::previewGrid, this);
        for (const Group& group : groups) {
            // The first group is recognised by its address, which works only while the loop
            // variable is a reference into the list. A copy would put a divider before the first
            // group too.
            if (&group != &groups.front())
                strip->addTile(new StripDivider(dividerHeight, dividerPadding));
            for (SwatchTile* tile : group)
                strip->addTile(tile);
        }
        stack->addWidget(strip);
    } else {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(fullRowSpacing);
        int index = 0;
        for (const Group& group : groups) {
            for (SwatchTile* tile : group) {
                // The index runs on across the groups, so they follow one another without a break:
                // the three tiles of the first group take columns 0 to 2, the first solid has
                // index 3 and lands in row 0, column 3, and index 5 opens row 1.
                grid->addWidget(tile, index / fullColumns, index % fullColumns);
                ++index;
            }
        }
        stack->addLayout(grid);
        // Without an alignment the grid would be stretched to the section's width and its columns
        // would drift apart.
        stack->setAlignment(grid, Qt::AlignHCenter | Qt::AlignTop);
    }
}
