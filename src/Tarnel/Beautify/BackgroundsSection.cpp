#include "BackgroundsSection.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BackgroundChoice.h"
#include "Tarnel/Beautify/BeautifySwatches.h"
#include "Tarnel/Beautify/HorizontalStrip.h"
#include "Tarnel/Beautify/LookThumbnails.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Beautify/SwatchTile.h"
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
constexpr int stripSpacing = 8;
constexpr QMargins stripMargins(4, 2, 4, 2);
constexpr int dividerHeight = 28;
constexpr int dividerPadding = 4;
constexpr int noneSymbolSide = 16;
constexpr int dropSymbolSide = 16;
constexpr int ownImageSymbolSide = 15;

void paintSymbol(QPainter& painter, const QRectF& shape, const QString& symbol, int side,
                 const QColor& colour)
{
    const QPointF origin = shape.center() - QPointF(side, side) / 2;
    SymbolIcon::icon(symbol, colour).paint(&painter, QRect(origin.toPoint(), QSize(side, side)));
}

// Scaled to cover the whole shape, its middle shown.
void paintFilling(QPainter& painter, const QRectF& shape, const QPixmap& pixmap)
{
    const QSizeF covering =
        pixmap.deviceIndependentSize().scaled(shape.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(QRectF(shape.center() - QPointF(covering.width(), covering.height()) / 2, covering),
                       pixmap, QRectF(pixmap.rect()));
}

std::function<bool(const BeautifyBackground&)> selectsKind(BeautifyBackground::Kind kind)
{
    return [kind](const BeautifyBackground& shown) { return shown.kind() == kind; };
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
    if (const RGB* colour = background.solidColor()) {
        const QColor fill = colour->platformColor();
        return [fill](QPainter& painter, const QRectF& shape) { painter.fillRect(shape, fill); };
    }
    const QImage swatch = BeautifySwatches::image(background);
    return [swatch](QPainter& painter, const QRectF& shape) { painter.drawImage(shape, swatch); };
}

} // namespace

BackgroundsSection::BackgroundsSection(EditorSession& session, bool compact, const LookThumbnails& thumbnails,
                                       QWidget* parent)
    : QWidget(parent), m_session(session)
{
    layOut({firstGroup(thumbnails),
            presetGroup(backgroundsOf(BeautifyPresets::solids(), &BeautifyBackground::solid),
                        QStringLiteral("Solid colour")),
            presetGroup(backgroundsOf(BeautifyPresets::gradients(), &BeautifyBackground::gradient),
                        QStringLiteral("Gradient")),
            presetGroup(backgroundsOf(BeautifyPresets::meshes(), &BeautifyBackground::mesh),
                        QStringLiteral("Wallpaper"))},
           compact);
    connect(&m_session, &EditorSession::beautifyChanged, this, &BackgroundsSection::showLook);
    showLook();
}

BackgroundsSection::Group BackgroundsSection::firstGroup(const LookThumbnails& thumbnails)
{
    using Kind = BeautifyBackground::Kind;
    auto* none =
        new SwatchTile(false, QStringLiteral("None"), [this](QPainter& painter, const QRectF& shape) {
            paintSymbol(painter, shape, QStringLiteral("circle.slash"), noneSymbolSide,
                        InterfaceStyle::secondary(palette()));
        });
    connect(none, &SwatchTile::clicked, this, [this] {
        BeautifyOptions look = m_session.beautify();
        look.background = BeautifyBackground::none();
        m_session.setBeautify(look);
    });

    auto* blurred = new SwatchTile(false, QStringLiteral("Blurred screenshot"),
                                   [this, &thumbnails](QPainter& painter, const QRectF& shape) {
                                       const QPixmap preview =
                                           thumbnails.thumbnail(LookThumbnails::blurredKey);
                                       if (preview.isNull())
                                           paintSymbol(painter, shape, QStringLiteral("drop.fill"),
                                                       dropSymbolSide, InterfaceStyle::secondary(palette()));
                                       else
                                           paintFilling(painter, shape, preview);
                                   });
    connect(blurred, &SwatchTile::clicked, this, [this] { apply(BeautifyBackground::blurred()); });
    connect(&thumbnails, &LookThumbnails::changed, blurred, qOverload<>(&QWidget::update));

    auto* ownImage = new SwatchTile(false, QStringLiteral("Choose an image…"),
                                    [this](QPainter& painter, const QRectF& shape) {
                                        paintSymbol(painter, shape, QStringLiteral("photo.badge.plus"),
                                                    ownImageSymbolSide, InterfaceStyle::secondary(palette()));
                                    });
    connect(ownImage, &SwatchTile::clicked, this, [this] { chooseBackgroundImage(m_session, this); });

    return {{none, selectsKind(Kind::None)},
            {blurred, selectsKind(Kind::Blurred)},
            {ownImage, selectsKind(Kind::Image)}};
}

BackgroundsSection::Group BackgroundsSection::presetGroup(const std::vector<BeautifyBackground>& backgrounds,
                                                          const QString& help)
{
    Group group;
    for (const BeautifyBackground& background : backgrounds) {
        const bool round = background.kind() == BeautifyBackground::Kind::Solid;
        auto* tile = new SwatchTile(round, help, presetContent(background));
        connect(tile, &SwatchTile::clicked, this, [this, background] { apply(background); });
        group.push_back(
            {tile, [background](const BeautifyBackground& shown) { return shown == background; }});
    }
    return group;
}

void BackgroundsSection::layOut(const std::vector<Group>& groups, bool compact)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        auto* strip = new HorizontalStrip(stripSpacing, stripMargins, this);
        for (const Group& group : groups) {
            if (&group != &groups.front())
                strip->addWidget(new StripDivider(dividerHeight, dividerPadding));
            for (const Tile& tile : group)
                strip->addWidget(tile.tile);
        }
        stack->addStretch();
        stack->addWidget(strip);
        stack->addStretch();
    } else {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(fullRowSpacing);
        int index = 0;
        for (const Group& group : groups) {
            for (const Tile& tile : group) {
                grid->addWidget(tile.tile, index / fullColumns, index % fullColumns);
                ++index;
            }
        }
        stack->addLayout(grid);
        stack->setAlignment(grid, Qt::AlignHCenter | Qt::AlignTop);
    }
    for (const Group& group : groups)
        m_tiles.insert(m_tiles.end(), group.begin(), group.end());
}

void BackgroundsSection::apply(const BeautifyBackground& background)
{
    m_session.setBeautify(applyBackground(m_session.beautify(), background));
}

void BackgroundsSection::showLook()
{
    const BeautifyBackground& shown = m_session.beautify().background;
    for (const Tile& tile : m_tiles)
        tile.tile->setSelected(tile.selects(shown));
}
