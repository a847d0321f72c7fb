/*
 * Builds one strip of tiles for each kind of catalogue setting. Each function walks its catalogue,
 * makes a tile per entry and registers it with a LookChoices object as a pair: a test that tells
 * whether the current look has this entry, and a change that turns the current look into the one a
 * tap should give. The LookChoices object is a child of the strip and so lives as long as its
 * tiles. Preview tiles fetch their picture when painted and are repainted when the thumbnails
 * change, so the strips can be built before any thumbnail exists.
 */
#include "BeautifyPages.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/EffectThumbnails.h"
#include "Tarnel/Beautify/LookChoices.h"
#include "Tarnel/Beautify/LookThumbnails.h"
#include "Tarnel/Beautify/PreviewTile.h"
#include "Tarnel/Beautify/RatioTile.h"
#include "Tarnel/Beautify/TileStrip.h"

namespace {

constexpr double framePadding = 0.08;
constexpr double frameShadow = 0.6;
constexpr TileStrip::Grid ratioGrid{78, 8, 8};

BeautifyOptions applyFrame(BeautifyOptions look, FrameStyle frame)
{
    // Choosing no frame stops after this line, so a margin and shadow that came with an earlier
    // frame stay: a bare look given a frame and then none ends with 0.08 and 0.6, not with 0 and
    // 0.
    look.frame = frame;
    if (frame == FrameStyle::None)
        return look;
    // Only an exact 0 counts as unset: a margin of 0.02 stays, while 0 becomes 0.08.
    if (look.padding == 0.0)
        look.padding = framePadding;
    if (look.shadow == 0.0)
        look.shadow = frameShadow;
    return look;
}

// A tile showing the look thumbnail under `key`, repainted when the thumbnails are published.
PreviewTile* thumbnailTile(const QString& key, const QString& caption, bool compact,
                           const LookThumbnails& thumbnails)
{
    // The key is copied but the thumbnails are referenced, so they must outlive the tile.
    auto* tile = new PreviewTile(caption, compact, PreviewTile::Fill::Fit,
                                 [&thumbnails, key] { return thumbnails.thumbnail(key); });
    QObject::connect(&thumbnails, &LookThumbnails::changed, tile, qOverload<>(&QWidget::update));
    return tile;
}

} // namespace

namespace BeautifyPages {

QWidget* templates(EditorSession& session, bool compact, const LookThumbnails& thumbnails, QWidget* parent)
{
    auto* strip = new TileStrip(compact, TileStrip::previewGrid, parent);
    auto* choices = new LookChoices(session, strip);
    for (const BeautifyPresets::Template& preset : BeautifyPresets::templates()) {
        PreviewTile* tile =
            thumbnailTile(LookThumbnails::templateKey(preset.id()), preset.name(), compact, thumbnails);
        // Copied once, so that the mark's test and the tap use the very same values; a look just
        // set from this tile then compares equal to it.
        const BeautifyOptions options = preset.options();
        choices->add(
            tile, [options](const BeautifyOptions& look) { return look == options; },
            [options](const BeautifyOptions&) { return options; });
        strip->addTile(tile);
    }
    return strip;
}

QWidget* frames(EditorSession& session, bool compact, const LookThumbnails& thumbnails, QWidget* parent)
{
    auto* strip = new TileStrip(compact, TileStrip::previewGrid, parent);
    auto* choices = new LookChoices(session, strip);
    for (const FrameStyle frame : allCases<FrameStyle>()) {
        PreviewTile* tile = thumbnailTile(LookThumbnails::frameKey(frame), title(frame), compact, thumbnails);
        // Only the frame is compared, so the mark stays while the margin, shadow or background
        // change.
        choices->add(
            tile, [frame](const BeautifyOptions& look) { return look.frame == frame; },
            [frame](const BeautifyOptions& look) { return applyFrame(look, frame); });
        strip->addTile(tile);
    }
    return strip;
}

QWidget* effects(EditorSession& session, bool compact, const EffectThumbnails& thumbnails, QWidget* parent)
{
    auto* strip = new TileStrip(compact, TileStrip::previewGrid, parent);
    auto* choices = new LookChoices(session, strip);
    for (const OverlayEffect effect : allCases<OverlayEffect>()) {
        // Unlike the look thumbnails, these are looked up by the effect itself and fill the tile
        // instead of fitting inside it.
        auto* tile = new PreviewTile(title(effect), compact, PreviewTile::Fill::Cover,
                                     [&thumbnails, effect] { return thumbnails.thumbnail(effect); });
        tile->setToolTip(title(effect));
        QObject::connect(&thumbnails, &EffectThumbnails::changed, tile, qOverload<>(&QWidget::update));
        // The change takes the look by value and alters its own copy; everything but the effect is
        // handed back as it came.
        choices->add(
            tile, [effect](const BeautifyOptions& look) { return look.effect == effect; },
            [effect](BeautifyOptions look) {
                look.effect = effect;
                return look;
            });
        strip->addTile(tile);
    }
    return strip;
}

QWidget* ratios(EditorSession& session, bool compact, QWidget* parent)
{
    auto* strip = new TileStrip(compact, ratioGrid, parent);
    auto* choices = new LookChoices(session, strip);
    for (const AspectRatio ratio : allCases<AspectRatio>()) {
        auto* tile = new RatioTile(title(ratio), subtitle(ratio));
        // The ratio is captured by value because the loop variable is gone by the time of a tap.
        choices->add(
            tile, [ratio](const BeautifyOptions& look) { return look.aspect == ratio; },
            [ratio](BeautifyOptions look) {
                look.aspect = ratio;
                return look;
            });
        strip->addTile(tile);
    }
    return strip;
}

} // namespace BeautifyPages
