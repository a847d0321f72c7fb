/*
 * Checks the section of background tiles in its two forms, a compact strip with dividers and a
 * full grid of five columns. Influence runs both ways: a look set on the session moves the mark
 * among the tiles, and a click or key press on a tile writes its background to the session. Tests
 * address tiles by their index in reading order, where 0 to 2 are none, blurred and picture,
 * solids start at 3, gradients at 15 and meshes at 39. The thumbnails belong to the fixture and
 * outlive each section that is given them.
 */
#include "Tarnel/Beautify/BackgroundsSection.h"

#include "BeautifyTesting.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/LookThumbnails.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Beautify/SwatchTile.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <set>

namespace {

class BackgroundsSectionTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        session = openSession();
    }
    void TearDown() override
    {
        // The section was handed a reference to the session, so it has to go first.
        window.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    BackgroundsSection& showSection(bool compact)
    {
        // Replacing the window deletes the section shown before, so a reference from an earlier
        // call must not be used after this one.
        window = std::make_unique<QWidget>();
        auto* section = new BackgroundsSection(*session, compact, thumbnails, window.get());
        section->resize(compact ? 640 : 240, section->sizeHint().height());
        window->resize(section->size());
        window->show();
        return *section;
    }
    // Indices of the selected tiles in order.
    static std::vector<size_t> selected(const BackgroundsSection& section)
    {
        // Gives a list rather than one index, so that no mark at all, or two marks at once, can be
        // told from a single one.
        std::vector<size_t> indices;
        const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->isChecked())
                indices.push_back(i);
        }
        return indices;
    }
    void setBackground(const BeautifyBackground& background)
    {
        // Starts from the current look so that padding, shadow and the rest survive; only the
        // background differs.
        BeautifyOptions look = session->beautify();
        look.background = background;
        session->setBeautify(look);
    }

    LookThumbnails thumbnails;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(BackgroundsSectionTest, FiftyThreeTilesInGroupsWithTheirTooltips)
{
    const BackgroundsSection& section = showSection(true);

    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);

    ASSERT_EQ(tiles.size(), 53u);
    EXPECT_EQ(tiles[0]->toolTip(), QStringLiteral("None"));
    EXPECT_EQ(tiles[1]->toolTip(), QStringLiteral("Blurred screenshot"));
    EXPECT_EQ(tiles[2]->toolTip(), QStringLiteral("Choose an image…"));
    // The groups add up to the total: 3 single tiles, 12 solids (3 to 14), 24 gradients (15 to 38)
    // and 14 wallpapers (39 to 52) make 53.
    for (size_t i = 3; i < 15; ++i)
        EXPECT_EQ(tiles[i]->toolTip(), QStringLiteral("Solid colour")) << i;
    for (size_t i = 15; i < 39; ++i)
        EXPECT_EQ(tiles[i]->toolTip(), QStringLiteral("Gradient")) << i;
    for (size_t i = 39; i < 53; ++i)
        EXPECT_EQ(tiles[i]->toolTip(), QStringLiteral("Wallpaper")) << i;
    for (SwatchTile* tile : tiles) {
        EXPECT_EQ(tile->accessibleName(), tile->toolTip());
        EXPECT_EQ(tile->size(), QSize(44, 44));
    }
}

TEST_F(BackgroundsSectionTest, CompactStripHasADividerBetweenEachTwoGroups)
{
    const BackgroundsSection& section = showSection(true);
    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);

    const std::vector<StripDivider*> dividers = inReadingOrder<StripDivider>(section);

    ASSERT_EQ(dividers.size(), 3u);
    // Positions are mapped into the section because x() is relative to a widget's own parent,
    // which tiles and dividers need not share.
    const auto leftOf = [&](QWidget* widget) { return widget->mapTo(&section, QPoint()).x(); };
    // Each divider must start after the last tile of one group starts and before the first tile of
    // the next: between 2 and 3, 14 and 15, 38 and 39.
    EXPECT_GT(leftOf(dividers[0]), leftOf(tiles[2]));
    EXPECT_LT(leftOf(dividers[0]), leftOf(tiles[3]));
    EXPECT_GT(leftOf(dividers[1]), leftOf(tiles[14]));
    EXPECT_LT(leftOf(dividers[1]), leftOf(tiles[15]));
    EXPECT_GT(leftOf(dividers[2]), leftOf(tiles[38]));
    EXPECT_LT(leftOf(dividers[2]), leftOf(tiles[39]));
    EXPECT_EQ(dividers[0]->size(), QSize(4 + 1 + 4, 28));
}

TEST_F(BackgroundsSectionTest, FullGridFillsElevenRowsOfFive)
{
    const BackgroundsSection& section = showSection(false);

    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);

    EXPECT_TRUE(section.findChildren<StripDivider*>().isEmpty());
    // Counts tiles by their y position. The map is sorted by key, so its last entry is the bottom
    // row: 53 tiles make 10 rows of 5 and one of 3.
    std::map<int, int> perRow;
    for (SwatchTile* tile : tiles)
        ++perRow[tile->y()];
    ASSERT_EQ(perRow.size(), 11u);
    EXPECT_EQ(perRow.rbegin()->second, 3);
    for (auto row = perRow.begin(); row != std::prev(perRow.end()); ++row)
        EXPECT_EQ(row->second, 5);
    EXPECT_EQ(tiles[1]->x() - tiles[0]->x(), 44);
    // With tiles 44 high, a step of 52 leaves 8 between rows.
    EXPECT_EQ(tiles[5]->y() - tiles[0]->y(), 52);
    // Says that the left and right margins are equal. Five tiles of 44 take 220 of the 240 width,
    // which puts the first tile at 10 and the end of the fifth at 230. The 1 is added because
    // QRect::right() is the last column inside the rectangle.
    EXPECT_EQ(tiles[0]->x() + tiles[4]->geometry().right() + 1, section.width());
}

TEST_F(BackgroundsSectionTest, MarksFollowTheLookWhoeverChangesIt)
{
    const BackgroundsSection& section = showSection(false);
    const RGB thirdSolid = BeautifyPresets::solids()[2];
    GradientPreset alteredGradient = BeautifyPresets::gradients()[0];
    // Expected indices are the start of a group plus the place in it: the third solid is 3 + 2,
    // the second gradient 15 + 1, the last mesh 52. A colour that is no preset marks nothing.
    const struct
    {
        const char* name;
        BeautifyBackground background;
        std::vector<size_t> selected;
    } cases[] = {
        {"none", BeautifyBackground::none(), {0}},
        {"blurred", BeautifyBackground::blurred(), {1}},
        {"picture", BeautifyBackground::image(std::make_shared<const QImage>(solidImage(4, 4))), {2}},
        {"solid", BeautifyBackground::solid(thirdSolid), {3 + 2}},
        {"other colour", BeautifyBackground::solid(RGB(0x010203)), {}},
        {"gradient", BeautifyBackground::gradient(BeautifyPresets::gradients()[1]), {15 + 1}},
        {"mesh", BeautifyBackground::mesh(BeautifyPresets::meshes().back()), {52}},
    };
    for (const auto& [name, background, expected] : cases) {
        SCOPED_TRACE(name);
        // One section lives through all cases, so each step also proves that the mark of the step
        // before was taken away.
        setBackground(background);
        EXPECT_EQ(selected(section), expected);
    }
}

TEST_F(BackgroundsSectionTest, TilesApplyTheirBackgroundInOneAssignment)
{
    const BackgroundsSection& section = showSection(true);
    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);
    // Tile 16 is the second gradient because gradients start at 15, and tile 40 the second mesh
    // because meshes start at 39.
    const struct
    {
        size_t tile;
        BeautifyBackground background;
    } cases[] = {
        {1, BeautifyBackground::blurred()},
        {3, BeautifyBackground::solid(BeautifyPresets::solids()[0])},
        {16, BeautifyBackground::gradient(BeautifyPresets::gradients()[1])},
        {40, BeautifyBackground::mesh(BeautifyPresets::meshes()[1])},
    };
    for (const auto& [tile, background] : cases) {
        SCOPED_TRACE(tile);
        // Puts every case back to the default look. The spy is created afterwards, so this
        // assignment is not counted as the tile's.
        session->setBeautify(BeautifyOptions());
        QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

        QTest::mouseClick(tiles[tile], Qt::LeftButton);

        EXPECT_EQ(assignments.count(), 1);
        EXPECT_EQ(session->beautify().background, background);
        EXPECT_EQ(session->beautify().padding, 0.08);
        EXPECT_EQ(selected(section), std::vector{tile});
    }
}

TEST_F(BackgroundsSectionTest, NoneChangesOnlyTheBackgroundAndAColourAfterItKeepsTheMargin)
{
    const BackgroundsSection& section = showSection(false);
    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);
    BeautifyOptions look = tunedLook();
    // Equal to the value a new background would fill in, yet choosing None must not take it back
    // out, and the solid colour clicked next must leave it as it is.
    look.padding = 0.08;
    session->setBeautify(look);

    QTest::mouseClick(tiles[0], Qt::LeftButton);
    BeautifyOptions expected = look;
    expected.background = BeautifyBackground::none();
    EXPECT_EQ(session->beautify(), expected);

    QTest::mouseClick(tiles[4], Qt::LeftButton);
    EXPECT_EQ(session->beautify().padding, 0.08);
}

TEST_F(BackgroundsSectionTest, KeyboardReachesAndPressesATile)
{
    const BackgroundsSection& section = showSection(true);
    // Keyboard focus exists only in the active window; without this QApplication::focusWidget()
    // could be null.
    QApplication::setActiveWindow(window.get());
    const std::vector<SwatchTile*> tiles = inReadingOrder<SwatchTile>(section);
    tiles[3]->setFocus(Qt::TabFocusReason);

    QTest::keyClick(tiles[3], Qt::Key_Tab);
    // Space goes to whichever widget Tab led to, not to a fixed tile, so a wrong tab order shows
    // up in both checks. Tile 4 is the second solid, hence index 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    EXPECT_EQ(QApplication::focusWidget(), tiles[4]);
    EXPECT_EQ(session->beautify().background, BeautifyBackground::solid(BeautifyPresets::solids()[1]));
}

TEST_F(BackgroundsSectionTest, BlurredTileShowsItsSymbolUntilThePreviewIsBuilt)
{
    BackgroundsSection& section = showSection(true);
    SwatchTile* blurred = inReadingOrder<SwatchTile>(section)[1];
    const QColor green(0, 200, 0);
    const QImage before = blurred->grab().toImage();

    // The renderer passed in ignores its arguments and returns plain green, which makes the
    // preview easy to tell from the symbol. The result is waited for, as it need not be ready when
    // build() returns.
    thumbnails.build(solidImage(80, 60), [&](const QImage&, const QSizeF&, const BeautifyOptions&, double,
                                             bool) { return solidImage(30, 20, green.rgb()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnails.thumbnail(LookThumbnails::blurredKey).isNull(); }));
    const QImage after = blurred->grab().toImage();

    // The point (22, 22) is the centre of a tile 44 wide, where the symbol gives way to the
    // preview. The point (6, 22) near the left edge shows that the preview fills the tile and not
    // just its middle.
    EXPECT_NE(before.pixelColor(22, 22), green);
    EXPECT_EQ(after.pixelColor(22, 22), green);
    EXPECT_EQ(after.pixelColor(6, 22), green);
    saveGrab(section, QStringLiteral("backgrounds-compact"));
}

TEST_F(BackgroundsSectionTest, GrabOfTheFullGrid)
{
    // Set before the section exists, so the mark in the picture comes from the look found at
    // construction.
    setBackground(BeautifyBackground::gradient(BeautifyPresets::gradients()[3]));
    BackgroundsSection& section = showSection(false);
    saveGrab(section, QStringLiteral("backgrounds-full"));
}
