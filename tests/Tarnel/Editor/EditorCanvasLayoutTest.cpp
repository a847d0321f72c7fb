/*
 * Checks the arithmetic that sizes, chooses and places what the editor shows, with no widget or
 * session in play. Two tables run through fitting a picture into an area and through the choice
 * between a missing file, a preview, a plain canvas and a beautified one. The remaining tests take
 * the placement of a padded look: its scaled rectangles are held against the compositor's own
 * geometry, and an empty image must yield no placement.
 */
#include "Tarnel/Editor/EditorCanvasLayout.h"

#include "QuilloryCore/Render/ImageCompositorGeometry.h"
#include "Support/SampleEdit.h"
#include "Tarnel/Storage/Screenshot.h"

#include <gtest/gtest.h>

namespace {

using EditorCanvasLayout::Choice;
using EditorCanvasLayout::Presentation;
using Tab = EditorSession::InspectorTab;

BeautifyOptions croppingLook()
{
    BeautifyOptions look = solidLook();
    look.crop = QRectF(0.1, 0.1, 0.5, 0.5);
    return look;
}

BeautifyOptions turningLook()
{
    BeautifyOptions look = solidLook();
    look.rotationQuarterTurns = 1;
    return look;
}

} // namespace

TEST(EditorCanvasLayout, FitsIntoTheAreaLessItsMarginsNeverEnlargingAndKeepingTheAspect)
{
    // The margins take 64 off each length, and what is left does not fall below 50. An area of
    // 1064 × 864 leaves 1000 × 800, so 4000 × 1000 shrinks to a quarter, 1000 × 250; 80 × 80 would
    // leave 16 and is raised to 50, so 200 × 100 becomes 50 × 25. A source with a zero side has no
    // aspect to keep and gets the whole remaining area.
    const struct
    {
        QSizeF source;
        QSizeF area;
        QSizeF shown;
    } cases[] = {
        {{400, 300}, {1000, 800}, {400, 300}},
        {{4000, 1000}, {1064, 864}, {1000, 250}},
        {{200, 100}, {80, 80}, {50, 25}},
        {{3300, 2200}, {2000, 1500}, {1936, 2200 * 1936.0 / 3300}},
        {{1600, 1067}, {2000, 1500}, {1600, 1067}},
        {{0, 300}, {1000, 800}, {936, 736}},
        {{400, 0}, {20, 20}, {50, 50}},
    };
    for (const auto& [source, area, shown] : cases) {
        SCOPED_TRACE(testing::Message() << source.width() << "x" << source.height() << " in " << area.width()
                                        << "x" << area.height());
        const QSizeF fitted = EditorCanvasLayout::fittedSize(source, area);
        EXPECT_DOUBLE_EQ(fitted.width(), shown.width());
        EXPECT_DOUBLE_EQ(fitted.height(), shown.height());
    }
}

TEST(EditorCanvasLayout, ChoosesThePresentationAndTheNote)
{
    const BeautifyOptions plain;
    // The note is the second member of the choice, and a row that leaves it out expects it off. A
    // missing base image comes first, even with a preview, look and backdrop at hand. A preview
    // counts on Beautify alone. A crop or turn keeps the canvas plain and asks for the note, but
    // on Annotate only.
    const struct
    {
        const char* name;
        bool base;
        Tab tab;
        bool preview;
        BeautifyOptions look;
        bool backdrop;
        Choice choice;
    } cases[] = {
        {"no base image", false, Tab::Annotate, false, plain, false, {Presentation::FileMissing}},
        {"no base image on Beautify",
         false,
         Tab::Beautify,
         true,
         solidLook(),
         true,
         {Presentation::FileMissing}},
        {"preview on Beautify", true, Tab::Beautify, true, solidLook(), true, {Presentation::Preview}},
        {"preview on Annotate",
         true,
         Tab::Annotate,
         true,
         solidLook(),
         true,
         {Presentation::BeautifiedCanvas}},
        {"plain look", true, Tab::Annotate, false, plain, false, {Presentation::PlainCanvas}},
        {"plain look with a stale backdrop",
         true,
         Tab::Annotate,
         false,
         plain,
         true,
         {Presentation::PlainCanvas}},
        {"look before its backdrop",
         true,
         Tab::Annotate,
         false,
         solidLook(),
         false,
         {Presentation::PlainCanvas}},
        {"look with its backdrop",
         true,
         Tab::Annotate,
         false,
         solidLook(),
         true,
         {Presentation::BeautifiedCanvas}},
        {"crop", true, Tab::Annotate, false, croppingLook(), true, {Presentation::PlainCanvas, true}},
        {"turn", true, Tab::Annotate, false, turningLook(), false, {Presentation::PlainCanvas, true}},
        {"crop on Beautify before its preview",
         true,
         Tab::Beautify,
         false,
         croppingLook(),
         true,
         {Presentation::PlainCanvas, false}},
        {"Beautify before the first preview",
         true,
         Tab::Beautify,
         false,
         solidLook(),
         true,
         {Presentation::BeautifiedCanvas}},
    };
    for (const auto& [name, base, tab, preview, look, backdrop, choice] : cases)
        EXPECT_EQ(EditorCanvasLayout::choose(base, tab, preview, look, backdrop), choice) << name;
}

TEST(EditorCanvasLayout, TheOverlayPlacesThePaddedShotAtOneViewScale)
{
    const BeautifyOptions look = solidLook();
    const ImageCompositor::Geometry geometry = ImageCompositor::geometry(QSizeF(3000, 2000), look);

    const auto placement =
        EditorCanvasLayout::beautifiedPlacement(QSizeF(3000, 2000), look, QSizeF(1064, 864));

    ASSERT_TRUE(placement);
    // The width binds here: 1064 less margins of 64 leaves 1000 for the whole padded canvas. The
    // factor that follows from the width must also explain the height and both rectangles.
    const double scale = placement->overlay.viewScale;
    EXPECT_DOUBLE_EQ(placement->shownSize.width(), 1000);
    EXPECT_DOUBLE_EQ(scale, 1000 / geometry.canvas.width());
    EXPECT_DOUBLE_EQ(placement->shownSize.height(), geometry.canvas.height() * scale);
    const QRectF shot = geometry.shotRect();
    EXPECT_EQ(placement->overlay.shotRect,
              QRectF(shot.x() * scale, shot.y() * scale, shot.width() * scale, shot.height() * scale));
    const QRectF screen = geometry.screen();
    EXPECT_EQ(placement->overlay.screen, QRectF(screen.x() * scale, screen.y() * scale,
                                                screen.width() * scale, screen.height() * scale));
    EXPECT_EQ(placement->overlay.effect, look.effect);
    // Canvas and content stay in the compositor's unscaled units, while the shot and screen
    // rectangles above carry the view scale.
    EXPECT_EQ(placement->overlay.canvas, geometry.canvas);
    EXPECT_EQ(placement->overlay.content, QRectF(geometry.contentOrigin, geometry.layout.size));
    EXPECT_TRUE(QRectF(QPointF(), placement->shownSize).contains(placement->overlay.shotRect));
}

TEST(EditorCanvasLayout, ALookOfAnEmptyImageHasNoPlacement)
{
    BeautifyOptions look = solidLook();
    // Padding alone could give the canvas a size, so it is taken away to leave nothing to place.
    look.padding = 0;
    EXPECT_FALSE(EditorCanvasLayout::beautifiedPlacement(QSizeF(0, 0), look, QSizeF(800, 600)).has_value());
}
