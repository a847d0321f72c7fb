/*
 * Checks the panel that pairs a row of round setting buttons with a content area for the controls
 * of the selected setting. A click or the space bar changes which setting the panel shows and
 * leaves the session's look alone; the optional Markup button only runs a callback. The crop
 * controls open a dialog made by a factory that is set on the class, not on a panel, so tests
 * install a fake and TearDown removes it. The fixture shows each panel in an active window of a
 * given width, which the layout and focus tests rely on.
 */
#include "Tarnel/Beautify/BeautifyPanel.h"

#include "BeautifyTesting.h"
#include "Support/RawEnumCases.h"
#include "Tarnel/Beautify/CropControls.h"
#include "Tarnel/Beautify/HorizontalStrip.h"
#include "Tarnel/Beautify/RoundButton.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class BeautifyPanelTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        session = openSession();
    }
    void TearDown() override
    {
        // The factory is shared by all panels and outlives the test. A fake's factory points at a
        // local of the test body, already gone by now, so it must not stay installed for the next
        // test.
        BeautifyPanel::setCropSheetFactory({});
        window.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    // A panel in a shown window, as a host places it.
    BeautifyPanel& showPanel(bool compact, std::function<void()> onBackToMarkup = {}, int width = 640)
    {
        // Deletes the window and panel of an earlier call, which is what lets tests loop over both
        // forms. The returned reference holds until the next call or TearDown.
        window = std::make_unique<QWidget>();
        auto* panel = new BeautifyPanel(*session, compact, std::move(onBackToMarkup), window.get());
        // A widget whose height does not depend on its width answers heightForWidth() with -1; the
        // size hint then supplies the height.
        panel->setGeometry(0, 0, width,
                           panel->heightForWidth(width) > 0 ? panel->heightForWidth(width)
                                                            : panel->sizeHint().height());
        window->resize(width, panel->height());
        window->show();
        QApplication::setActiveWindow(window.get());
        return *panel;
    }

    static RoundButton* settingButton(const BeautifyPanel& panel, BeautifySetting setting)
    {
        // Buttons carry the setting's raw value as object name, such as shadow for Shadow. The
        // result is null when no button has that name.
        return panel.findChild<RoundButton*>(rawValue(setting));
    }
    static QWidget* contentArea(const BeautifyPanel& panel)
    {
        return panel.findChild<QWidget*>(QStringLiteral("content"));
    }
    // The controls shown below the row; every other setting's are hidden.
    static std::vector<QWidget*> shownPages(const BeautifyPanel& panel)
    {
        std::vector<QWidget*> shown;
        // Only direct children are pages; without this option the labels and buttons inside a page
        // would be counted as well.
        for (QWidget* page : contentArea(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Asks whether the page would show if the panel did, so the answer depends on the page
            // being hidden and not on the state of the window.
            if (page->isVisibleTo(&panel))
                shown.push_back(page);
        }
        return shown;
    }

    std::unique_ptr<EditorSession> session;
    std::unique_ptr<QWidget> window;
};

// A dialog the crop sheet factory hands out, remembering how it was made.
struct FakeCropSheets
{
    // A QPointer turns null when its dialog is destroyed, so a test can ask about a deleted sheet
    // without touching freed memory.
    std::vector<QPointer<QDialog>> made;
    EditorSession* session = nullptr;

    BeautifyPanel::CropSheetFactory factory()
    {
        // The function keeps a pointer to this object, which must therefore stay in place for as
        // long as the factory can be called.
        return [this](EditorSession& forSession, QWidget* parent) {
            session = &forSession;
            auto* sheet = new QDialog(parent);
            made.emplace_back(sheet);
            return sheet;
        };
    }
};

} // namespace

TEST(BeautifySetting, CasesInButtonOrderWithTitlesAndSymbols)
{
    expectCasesInOrder<BeautifySetting>({
        {BeautifySetting::Templates, "templates", "Templates"},
        {BeautifySetting::Background, "background", "Background"},
        {BeautifySetting::Frame, "frame", "Frame"},
        {BeautifySetting::Position, "position", "Position"},
        {BeautifySetting::Effects, "effects", "Effects"},
        {BeautifySetting::Margin, "margin", "Margin"},
        {BeautifySetting::Shadow, "shadow", "Shadow"},
        {BeautifySetting::Corners, "corners", "Corners"},
        {BeautifySetting::Ratio, "ratio", "Ratio"},
        {BeautifySetting::Crop, "crop", "Crop"},
    });
    // Raw values are case sensitive: the title Templates is not the raw value templates, and an
    // unknown value gives no setting.
    EXPECT_EQ(fromRawValue<BeautifySetting>(u"Templates"), std::nullopt);
    for (const BeautifySetting setting : allCases<BeautifySetting>())
        EXPECT_FALSE(SymbolIcon::icon(icon(setting)).isNull()) << rawValue(setting).toStdString();
}

// Selected, a title is bolder and wider: it still shows whole, in both forms (the full one at the
// editor inspector's width).
TEST_F(BeautifyPanelTest, EverySelectedTitleShowsWhole)
{
    // Measured in the font of the selected state, the wider one. elidedText() returns its input
    // unchanged when it fits, so equality means that nothing was cut off.
    const QFontMetrics selected(RoundButton::titleFont(true));
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        BeautifyPanel& panel = showPanel(compact, {}, compact ? 640 : 236);
        for (const BeautifySetting setting : allCases<BeautifySetting>()) {
            RoundButton* button = settingButton(panel, setting);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(selected.elidedText(button->text(), Qt::ElideRight, button->width()), button->text());
        }
    }
}

TEST_F(BeautifyPanelTest, CompactRowWithoutMarkupStartsWithTemplates)
{
    BeautifyPanel& panel = showPanel(true);

    const std::vector<RoundButton*> buttons = inReadingOrder<RoundButton>(panel);

    // One button for each setting; with no callback given there is neither a Markup button nor a
    // divider.
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_EQ(buttons.front()->objectName(), QStringLiteral("templates"));
    EXPECT_TRUE(panel.findChildren<StripDivider*>().isEmpty());
    for (RoundButton* button : buttons) {
        EXPECT_EQ(button->width(), 68);
        EXPECT_EQ(button->toolTip(), button->text());
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    EXPECT_EQ(panel.setting(), BeautifySetting::Templates);
    EXPECT_TRUE(buttons.front()->isChecked());
}

TEST_F(BeautifyPanelTest, CompactRowWithMarkupLeadsWithItAndADivider)
{
    int markupRuns = 0;
    BeautifyPanel& panel = showPanel(true, [&] { ++markupRuns; });
    const std::vector<RoundButton*> buttons = inReadingOrder<RoundButton>(panel);
    const StripDivider* divider = panel.findChild<StripDivider*>();
    ASSERT_EQ(buttons.size(), 11u);
    RoundButton* markup = buttons.front();

    QTest::mouseClick(markup, Qt::LeftButton);

    EXPECT_EQ(markup->text(), QStringLiteral("Markup"));
    EXPECT_EQ(markup->toolTip(), QStringLiteral("Markup"));
    EXPECT_EQ(markupRuns, 1);
    // Markup is an action and not a setting: the click runs the callback once, leaves the button
    // unchecked and keeps Templates selected.
    EXPECT_FALSE(markup->isChecked());
    EXPECT_EQ(panel.setting(), BeautifySetting::Templates);
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->size(), QSize(2 + 1 + 2, 22));
    // QRect::right() is the last column inside, so 1 is added to reach the edge before the gap of
    // 6. A Markup button at 0 and 68 wide has right() 67, which puts the divider at 74; being 5
    // wide it ends at 78, and the next button starts at 85.
    EXPECT_EQ(divider->geometry().left(), markup->geometry().right() + 1 + 6);
    EXPECT_EQ(buttons[1]->geometry().left(), divider->geometry().right() + 1 + 6);
}

TEST_F(BeautifyPanelTest, TappingASettingSelectsItAndLeavesTheLookAlone)
{
    BeautifyPanel& panel = showPanel(false);
    // Watches the whole test: the clicks below choose what is shown, and the count must still be 0
    // at the end.
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

    QTest::mouseClick(settingButton(panel, BeautifySetting::Templates), Qt::LeftButton);
    EXPECT_EQ(panel.setting(), BeautifySetting::Templates);
    EXPECT_TRUE(settingButton(panel, BeautifySetting::Templates)->isChecked());

    QTest::mouseClick(settingButton(panel, BeautifySetting::Frame), Qt::LeftButton);
    EXPECT_EQ(panel.setting(), BeautifySetting::Frame);
    EXPECT_TRUE(settingButton(panel, BeautifySetting::Frame)->isChecked());
    EXPECT_FALSE(settingButton(panel, BeautifySetting::Templates)->isChecked());

    // The whole button takes the click, not only its circle.
    QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton, {}, QPoint(2, 45));
    EXPECT_EQ(panel.setting(), BeautifySetting::Crop);
    EXPECT_EQ(assignments.count(), 0);
}

TEST_F(BeautifyPanelTest, SpaceSelectsTheFocusedSetting)
{
    BeautifyPanel& panel = showPanel(true);
    RoundButton* shadow = settingButton(panel, BeautifySetting::Shadow);
    // Focus comes without a click, so the selection checked below can only come from the space
    // bar.
    shadow->setFocus(Qt::TabFocusReason);

    QTest::keyClick(shadow, Qt::Key_Space);

    EXPECT_EQ(panel.setting(), BeautifySetting::Shadow);
    EXPECT_TRUE(shadow->isChecked());
}

TEST_F(BeautifyPanelTest, ContentShowsOnlyTheSelectedSettingsControls)
{
    BeautifyPanel& panel = showPanel(false);

    QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton);
    const std::vector<QWidget*> cropShown = shownPages(panel);
    QTest::mouseClick(settingButton(panel, BeautifySetting::Margin), Qt::LeftButton);
    QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton);

    ASSERT_EQ(cropShown.size(), 1u);
    EXPECT_NE(qobject_cast<CropControls*>(cropShown.front()), nullptr);
    // Comparing pointers shows that the same page returns after a visit to Margin. A rebuilt page
    // would look alike but be another object, and might lose the state of its controls.
    EXPECT_EQ(shownPages(panel), cropShown);
    EXPECT_EQ(panel.findChildren<CropControls*>().size(), 1);
}

TEST_F(BeautifyPanelTest, CompactContentAreaIsNeverLowerThan84)
{
    BeautifyPanel& panel = showPanel(true);
    const int rowHeight = panel.findChild<HorizontalStrip*>()->sizeHint().height();

    for (const BeautifySetting setting : {BeautifySetting::Margin, BeautifySetting::Crop}) {
        SCOPED_TRACE(rawValue(setting).toStdString());
        QTest::mouseClick(settingButton(panel, setting), Qt::LeftButton);
        // Fits the panel to the setting just selected before its content is measured.
        panel.adjustSize();

        EXPECT_GE(contentArea(panel)->height(), 84);
        // The content area begins 10 below the button row, whichever setting is shown.
        EXPECT_EQ(contentArea(panel)->geometry().top(), rowHeight + 10);
    }
}

TEST_F(BeautifyPanelTest, FullRowWrapsWhenNarrowAndThePanelGrowsWithIt)
{
    BeautifyPanel& panel = showPanel(false);
    // Columns of 64, or as wide as the widest title needs.
    int column = 64;
    for (const RoundButton* button : panel.findChildren<RoundButton*>())
        column = std::max(column, button->sizeHint().width());
    // Ten columns need nine gaps of 4 between them. With columns of 64 that is 640 + 36 = 676, and
    // a width of 675, one less, has to wrap.
    const int oneRow = panel.heightForWidth(10 * column + 9 * 4);

    const int twoRows = panel.heightForWidth(10 * column + 9 * 4 - 1);
    panel.resize(300, panel.heightForWidth(300));

    const std::vector<RoundButton*> buttons = inReadingOrder<RoundButton>(panel);
    EXPECT_GT(twoRows, oneRow);
    // At a width of 300 four columns of 64 fit (256 + 12 = 268) but five do not (320 + 16 = 336).
    // Ten buttons then take rows of 4, 4 and 2, higher than the two rows measured above, and
    // button 4 opens the second row.
    EXPECT_GT(panel.height(), twoRows);
    EXPECT_EQ(buttons[0]->width(), 64);
    EXPECT_EQ(buttons[3]->y(), buttons[0]->y());
    EXPECT_EQ(buttons[4]->y(), buttons[0]->y() + buttons[0]->height() + 8);
    EXPECT_EQ(buttons[4]->x(), buttons[0]->x());
}

TEST_F(BeautifyPanelTest, EveryTitleFitsItsButtonSelectedOrNot)
{
    const QFontMetrics regular(InterfaceStyle::font(InterfaceStyle::TextStyle::Caption));
    const QFontMetrics semibold(InterfaceStyle::font(InterfaceStyle::TextStyle::Caption, QFont::DemiBold));
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        // The callback is there so that the Markup title is measured too wherever that button
        // appears.
        BeautifyPanel& panel = showPanel(
            compact, [] {}, compact ? 640 : 236);
        for (RoundButton* button : inReadingOrder<RoundButton>(panel)) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(button->width(), compact ? 68 : 64);
            // Both weights are measured so that a title fits before and after its button is
            // selected.
            EXPECT_LE(semibold.horizontalAdvance(button->text()), button->width());
            EXPECT_LE(regular.horizontalAdvance(button->text()), button->width());
        }
    }
}

TEST_F(BeautifyPanelTest, CropSheetOpensWindowModallyAndClearsShowCropWhenClosed)
{
    FakeCropSheets sheets;
    // Has to be in place before the crop button is clicked, since that click asks the factory for
    // a sheet.
    BeautifyPanel::setCropSheetFactory(sheets.factory());
    BeautifyPanel& panel = showPanel(false);
    QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton);

    // The setting's round button is also named crop; asking for a QPushButton picks the one among
    // the crop controls.
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("crop")), Qt::LeftButton);

    ASSERT_EQ(sheets.made.size(), 1u);
    QPointer<QDialog> sheet = sheets.made.front();
    EXPECT_EQ(sheets.session, session.get());
    // The sheet belongs to the window and not to the panel, so that it is modal to the whole
    // window around the panel.
    EXPECT_EQ(sheet->parentWidget(), window.get());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(panel.showCrop());

    sheet->reject();
    // The closed sheet is deleted through a deferred event, which has to be run here before the
    // pointer can be seen to turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(panel.showCrop());
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(BeautifyPanelTest, DestroyingThePanelDeletesAnOpenSheet)
{
    FakeCropSheets sheets;
    BeautifyPanel::setCropSheetFactory(sheets.factory());
    auto* panel = &showPanel(true);
    QTest::mouseClick(settingButton(*panel, BeautifySetting::Crop), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("crop")), Qt::LeftButton);
    ASSERT_EQ(sheets.made.size(), 1u);

    // The sheet is a child of the window, so ordinary child deletion would leave it open; the
    // panel has to delete it itself, and at once, as no events run before the check. Deleting the
    // panel also takes it out of the window's children, so TearDown does not delete it again.
    delete panel;

    EXPECT_TRUE(sheets.made.front().isNull());
}

TEST_F(BeautifyPanelTest, WithoutAFactoryTheCropButtonLeavesNothingOpen)
{
    BeautifyPanel& panel = showPanel(false);
    QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton);

    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("crop")), Qt::LeftButton);

    // With no sheet made, the flag must not stay set, or the panel would claim an open sheet that
    // nobody can close.
    EXPECT_FALSE(panel.showCrop());
    EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());
}

TEST_F(BeautifyPanelTest, GrabsOfBothForms)
{
    for (const bool compact : {true, false}) {
        BeautifyPanel& panel =
            showPanel(compact, compact ? std::function<void()>([] {}) : nullptr, compact ? 640 : 360);
        QTest::mouseClick(settingButton(panel, BeautifySetting::Crop), Qt::LeftButton);
        // showPanel() chose the height before Crop was selected, so it is worked out again for the
        // page now shown.
        panel.resize(panel.width(), panel.heightForWidth(panel.width()));
        // Focus goes to a button other than the selected one, so the picture shows the two states
        // apart.
        settingButton(panel, BeautifySetting::Shadow)->setFocus(Qt::TabFocusReason);
        saveGrab(panel,
                 compact ? QStringLiteral("beautify-panel-compact") : QStringLiteral("beautify-panel-full"));
    }
}
