/*
 * Drives the pickers of the beautify panel, from frames and templates to sliders, positions and
 * ratios, and checks the look that each leaves in the session. Control runs both ways: clicks and
 * keys on the panel change the session's look, and looks set on the session must show in the
 * tiles, sliders and captions without being written back. A spy on beautifyChanged tells the two
 * apart by counting assignments. showPanel selects the setting first, since tiles are gathered
 * from the visible widgets only.
 */
#include "BeautifyTesting.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Beautify/BusySpinner.h"
#include "Tarnel/Beautify/HorizontalStrip.h"
#include "Tarnel/Beautify/PercentageLabel.h"
#include "Tarnel/Beautify/PreviewTile.h"
#include "Tarnel/Beautify/RatioTile.h"
#include "Tarnel/Beautify/RoundButton.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

// The panel with one setting selected, in a shown window; renders answer with a small grey image.
class LookPickersTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        session = openSession();
    }
    void TearDown() override
    {
        panel.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    BeautifyPanel& showPanel(BeautifySetting setting, bool compact = false, int width = 400)
    {
        // Replaces the panel of an earlier call, so tiles and sliders taken from that one must not
        // be used afterwards.
        panel = std::make_unique<BeautifyPanel>(*session, compact);
        panel->setRenderer([](const QImage&, const QSizeF&, const BeautifyOptions&, double, bool) {
            return solidImage(40, 30, qRgb(128, 128, 128));
        });
        // Selected before the size is worked out, so the height is asked for with this setting
        // chosen. A full panel derives its height from the width; a compact one takes its size
        // hint.
        panel->findChild<RoundButton*>(rawValue(setting))->click();
        panel->resize(width, compact ? panel->sizeHint().height() : panel->heightForWidth(width));
        panel->show();
        QApplication::setActiveWindow(panel.get());
        return *panel;
    }
    // Hidden tiles are left out, so call this while the setting that owns the tiles is selected.
    template <typename Tile> std::vector<Tile*> tiles() const { return inReadingOrder<Tile>(*panel); }
    void setLook(const std::function<void(BeautifyOptions&)>& change)
    {
        BeautifyOptions look = session->beautify();
        change(look);
        session->setBeautify(look);
    }
    // findChild gives null when nothing matches, so tests select a setting with a slider before
    // they use the result.
    QSlider* slider() const { return panel->findChild<QSlider*>(); }
    QString percentage() const { return panel->findChild<PercentageLabel*>()->text(); }

    std::unique_ptr<EditorSession> session;
    std::unique_ptr<BeautifyPanel> panel;
};

// The remaining fields keep their defaults, which lets a test compare whole looks and notice a
// change to a field it did not name.
BeautifyOptions lookWith(double padding, double shadow, double cornerRadius)
{
    BeautifyOptions look;
    look.padding = padding;
    look.shadow = shadow;
    look.cornerRadius = cornerRadius;
    return look;
}

} // namespace

TEST_F(LookPickersTest, FrameTapFillsInMarginAndShadowOnlyWhereExactlyZero)
{
    showPanel(BeautifySetting::Frame);
    const std::vector<PreviewTile*> frames = tiles<PreviewTile>();
    ASSERT_EQ(frames.size(), 10u);
    // A frame fills in a margin of 0.08 and a shadow of 0.6, each only where it is exactly 0: with
    // padding 0.2 and shadow 0 the margin stays and only the shadow becomes 0.6. FrameStyle::None
    // fills in neither, and the corner radius is left alone in each row.
    const struct
    {
        const char* name;
        BeautifyOptions look;
        FrameStyle frame;
        BeautifyOptions expected;
    } cases[] = {
        {"window on the plain look", lookWith(0, 0, 0), FrameStyle::MacLight, lookWith(0.08, 0.6, 0)},
        {"none changes only the frame", lookWith(0, 0, 0.3), FrameStyle::None, lookWith(0, 0, 0.3)},
        {"a margin set stays", lookWith(0.2, 0, 0.5), FrameStyle::Stack, lookWith(0.2, 0.6, 0.5)},
        {"both set stay", lookWith(0.2, 0.1, 0), FrameStyle::Ipad, lookWith(0.2, 0.1, 0)},
    };
    for (const auto& [name, look, frame, expected] : cases) {
        SCOPED_TRACE(name);
        session->setBeautify(look);
        QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

        // The tiles stand in case order, so the frame's value is also its index.
        QTest::mouseClick(frames[size_t(frame)], Qt::LeftButton);

        BeautifyOptions framed = expected;
        framed.frame = frame;
        EXPECT_EQ(session->beautify(), framed);
        // Frame, margin and shadow have to go into the session together; separate assignments
        // would pass through looks that nobody chose.
        EXPECT_LE(assignments.count(), 1);
        // Looks at all the tiles, so one left checked from the row before is noticed as well.
        for (const FrameStyle each : allCases<FrameStyle>())
            EXPECT_EQ(frames[size_t(each)]->isChecked(), each == frame) << rawValue(each).toStdString();
    }
    EXPECT_EQ(frames[1]->text(), title(FrameStyle::MacLight));
    EXPECT_EQ(frames[1]->accessibleName(), title(FrameStyle::MacLight));
    EXPECT_TRUE(frames[1]->toolTip().isEmpty());
}

TEST_F(LookPickersTest, TemplateTapReplacesTheLookAndASliderMoveDeselectsIt)
{
    showPanel(BeautifySetting::Templates);
    const std::vector<PreviewTile*> templates = tiles<PreviewTile>();
    const std::vector<BeautifyPresets::Template>& catalogue = BeautifyPresets::templates();
    ASSERT_EQ(templates.size(), catalogue.size());
    // Templates are compared as whole looks below, so a crop and a turn set here show that the tap
    // replaces these too instead of keeping them.
    setLook([](BeautifyOptions& look) {
        look.crop = QRectF(0.1, 0.1, 0.5, 0.5);
        look.rotationQuarterTurns = 1;
    });

    QTest::mouseClick(templates[3], Qt::LeftButton);
    EXPECT_EQ(session->beautify(), catalogue[3].options());
    EXPECT_EQ(templates[3]->text(), catalogue[3].name());
    for (size_t i = 0; i < templates.size(); ++i)
        EXPECT_EQ(templates[i]->isChecked(), i == 3) << i;

    // Simply showing the template's values on a slider changes nothing.
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);
    panel->findChild<RoundButton*>(QStringLiteral("margin"))->click();
    EXPECT_EQ(assignments.count(), 0);
    // One step is enough: the margin no longer equals the template's, and a template is checked
    // only while the look matches it.
    QTest::keyClick(slider(), Qt::Key_Right);
    EXPECT_EQ(assignments.count(), 1);
    // The tiles gathered at the start are used again, so they have to outlive a switch to another
    // setting and back.
    panel->findChild<RoundButton*>(QStringLiteral("templates"))->click();
    for (PreviewTile* tile : templates)
        EXPECT_FALSE(tile->isChecked());
}

TEST_F(LookPickersTest, LookSetFromOutsideMovesTheSliderWithoutAnAssignment)
{
    showPanel(BeautifySetting::Margin);
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);
    // The slider has 1000 steps over a padding of 0 to 0.3. Thus 0.08 gives 266.7, rounded to step
    // 267 and shown as 27%, and 0.001 gives step 3, which is 0.3% and shown as 0%.
    const struct
    {
        double padding;
        int step;
        const char* shown;
    } cases[] = {{0.08, 267, "27%"}, {0.3, 1000, "100%"}, {0, 0, "0%"}, {0.15, 500, "50%"}, {0.001, 3, "0%"}};
    for (const auto& [padding, step, shown] : cases) {
        SCOPED_TRACE(padding);
        setLook([&, padding = padding](BeautifyOptions& look) { look.padding = padding; });

        EXPECT_EQ(slider()->value(), step);
        EXPECT_EQ(percentage(), QLatin1String(shown));
        // The exact padding must survive. Had the slider written its rounded position back, step
        // 267 would have turned 0.08 into 0.0801.
        EXPECT_EQ(session->beautify().padding, padding);
    }
    // One assignment for each row's own setLook; a slider that answered a look from outside would
    // raise the count.
    EXPECT_EQ(assignments.count(), std::size(cases));
}

TEST_F(LookPickersTest, EachSliderStepAssignsTheLookOnce)
{
    showPanel(BeautifySetting::Shadow);
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

    QTest::keyClick(slider(), Qt::Key_Right);
    QTest::keyClick(slider(), Qt::Key_Right);
    QTest::keyClick(slider(), Qt::Key_PageUp);

    // Each key press assigns once. Two arrow steps and one page step together take the shadow from
    // 0 to 0.12.
    EXPECT_EQ(assignments.count(), 3);
    EXPECT_DOUBLE_EQ(session->beautify().shadow, 0.12);
    EXPECT_EQ(percentage(), QStringLiteral("12%"));
}

TEST_F(LookPickersTest, SlidersAreLabelledAndCornersIsAlwaysEnabled)
{
    const struct
    {
        BeautifySetting setting;
        const char* label;
    } cases[] = {{BeautifySetting::Margin, "Margin"},
                 {BeautifySetting::Shadow, "Shadow"},
                 {BeautifySetting::Corners, "Corners"}};
    // Set before the panels are built, so the Corners slider is checked with a window frame in
    // place and must still be enabled.
    session->setBeautify([] {
        BeautifyOptions look;
        look.frame = FrameStyle::MacLight;
        return look;
    }());
    for (const auto& [setting, label] : cases) {
        SCOPED_TRACE(label);
        // Far wider than the slider may become, so that its limit of 360 pixels is what decides
        // its width.
        showPanel(setting, true, 900);
        EXPECT_EQ(panel->findChild<QLabel*>()->text(), QLatin1String(label));
        EXPECT_TRUE(slider()->isEnabled());
        EXPECT_LE(slider()->width(), 360);
        EXPECT_EQ(panel->findChild<PercentageLabel*>()->width(), 44);
    }
}

TEST_F(LookPickersTest, PositionsRunLeftToRightWithTheirHint)
{
    showPanel(BeautifySetting::Position);
    const std::vector<RoundButton*> all = tiles<RoundButton>();
    std::vector<RoundButton*> positions;
    // The buttons that choose a setting are RoundButtons too; the positions are told apart by
    // being exactly as wide as their circle.
    std::copy_if(all.begin(), all.end(), std::back_inserter(positions),
                 [](RoundButton* button) { return button->width() == RoundButton::circleSide; });
    ASSERT_EQ(positions.size(), 5u);
    QStringList tooltips;
    for (RoundButton* button : positions) {
        tooltips << button->toolTip();
        EXPECT_EQ(button->accessibleName(), button->toolTip());
    }
    // Kept across the switch to Ratio below, where the test checks that the caption follows the
    // look although another setting is selected by then.
    const QLabel* hint = panel->findChild<QLabel*>();

    EXPECT_EQ(tooltips, (QStringList{"Left", "Top", "Center", "Bottom", "Right"}));
    EXPECT_TRUE(positions[2]->isChecked());
    // With the default ratio there is no spare room to move the screenshot in, so the hint sends
    // the user to Ratio first. Positions can be picked all the same, as the click below shows.
    EXPECT_EQ(hint->text(), QStringLiteral("Pick a Ratio to make room to move it"));

    QTest::mouseClick(positions[0], Qt::LeftButton);
    EXPECT_EQ(session->beautify().position, ContentPosition::Leading);
    EXPECT_TRUE(positions[0]->isChecked());
    EXPECT_FALSE(positions[2]->isChecked());

    panel->findChild<RoundButton*>(QStringLiteral("ratio"))->click();
    // Index 1 is Square, which makes room around the screenshot and so changes the hint.
    tiles<RatioTile>()[1]->click();
    EXPECT_EQ(session->beautify().aspect, AspectRatio::Square);
    EXPECT_EQ(hint->text(), QStringLiteral("Moves the screenshot to that edge"));
    for (RoundButton* button : positions)
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(LookPickersTest, RatioTilesInCaseOrderWithTitleAndSubtitle)
{
    showPanel(BeautifySetting::Ratio);
    const std::vector<RatioTile*> ratios = tiles<RatioTile>();
    ASSERT_EQ(ratios.size(), 8u);

    QTest::mouseClick(ratios[4], Qt::LeftButton);

    EXPECT_EQ(session->beautify().aspect, AspectRatio::SixteenNine);
    // Title and subtitle are joined into one name; a tile without a subtitle, such as the first,
    // gives its title alone.
    EXPECT_EQ(ratios[4]->accessibleName(), QStringLiteral("16:9 X · YouTube"));
    EXPECT_EQ(ratios[0]->accessibleName(), QStringLiteral("Auto Fit"));
    EXPECT_TRUE(ratios[4]->isChecked());
    EXPECT_FALSE(ratios[0]->isChecked());
    for (RatioTile* tile : ratios) {
        EXPECT_EQ(tile->size(), QSize(78, 46));
        EXPECT_TRUE(tile->toolTip().isEmpty());
    }
}

TEST_F(LookPickersTest, PreviewTilesScrollWhenCompactAndWrapWhenFull)
{
    showPanel(BeautifySetting::Templates, true, 640);
    const std::vector<PreviewTile*> compact = tiles<PreviewTile>();
    EXPECT_EQ(compact.front()->width(), 92);
    // An equal y for the first and last tile means a single row, which at this width has to
    // scroll.
    EXPECT_EQ(compact.front()->y(), compact.back()->y());
    const QList<HorizontalStrip*> strips = panel->findChildren<HorizontalStrip*>();
    // The panel may hold several strips, so the test looks for one that contains the last tile
    // rather than taking the first found.
    EXPECT_TRUE(std::any_of(strips.begin(), strips.end(),
                            [&](HorizontalStrip* strip) { return strip->isAncestorOf(compact.back()); }));
    saveGrab(*panel, QStringLiteral("templates-compact"));

    showPanel(BeautifySetting::Templates, false, 300);
    const std::vector<PreviewTile*> full = tiles<PreviewTile>();
    EXPECT_EQ(full.front()->width(), 88);
    // At 300 pixels the tiles do not fit side by side, so the last one must lie in a lower row
    // than the first.
    EXPECT_LT(full.front()->y(), full.back()->y());
    saveGrab(*panel, QStringLiteral("templates-full"));
}

TEST_F(LookPickersTest, SpinnersTurnOnlyWhileOneIsShown)
{
    showPanel(BeautifySetting::Frame);
    // Painting the panel is what sets the shared spinner turning; grab does so at once, without
    // waiting for a paint event.
    panel->grab();
    EXPECT_TRUE(BusySpinner::shared().isTurning());

    panel->findChild<RoundButton*>(QStringLiteral("shadow"))->click();
    // Runs the event loop for a quarter of a second, giving the spinner time to stop now that no
    // tile shows it.
    QTest::qWait(250);

    EXPECT_FALSE(BusySpinner::shared().isTurning());
}

TEST_F(LookPickersTest, GrabsOfThePickers)
{
    session->setBeautify(BeautifyPresets::templates()[1].options());
    for (const BeautifySetting setting : {BeautifySetting::Frame, BeautifySetting::Position,
                                          BeautifySetting::Margin, BeautifySetting::Ratio}) {
        // Gives eight grabs, with the mode in each name, such as margin-compact and margin-full,
        // so they do not overwrite each other.
        for (const bool compact : {true, false}) {
            showPanel(setting, compact, compact ? 640 : 360);
            saveGrab(*panel,
                     rawValue(setting) + (compact ? QStringLiteral("-compact") : QStringLiteral("-full")));
        }
    }
}
