/*
 * Shows the annotation palette in a window, drives it with mouse and key events, and records the
 * signals it sends. The palette is built from two tool lists, and the tests find its rows, slider,
 * labels and history buttons by searching its child widgets. Two directions are kept apart
 * throughout: a user's action sends a signal, while a value set by the host changes what is shown
 * without being sent back. Signal spies count both cases, so a setter that echoed its value would
 * fail.
 */
#include "Tarnel/Editor/AnnotationToolbar.h"

#include "Tarnel/Editor/AnnotationToolDisplay.h"
#include "Tarnel/Editor/ToolRowButton.h"

#include <QColorDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using enum AnnotationTool;

// The two lists share no tool and together hold twelve. Their order matters, because the listing
// test expects the rows from top to bottom in exactly this order, this list first.
const std::vector<AnnotationTool> drawTools{Pen, Arrow, Rectangle, Text, Underline, Strike, Eraser};
const std::vector<AnnotationTool> moreTools{Highlight, Blur, Pixel, Blend, Redact};

// The palette at a usual inspector size, laid out.
struct ShownPalette
{
    AnnotationToolbar palette{drawTools, moreTools};

    // A failed exposure is reported with EXPECT, since ASSERT returns from its function and cannot
    // be used in a constructor.
    ShownPalette()
    {
        palette.resize(260, 900);
        palette.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&palette));
    }

    // Returns the rows from top to bottom as seen, because the order of findChildren follows the
    // widget tree and not the layout.
    std::vector<ToolRowButton*> rows() const
    {
        std::vector<ToolRowButton*> rows;
        for (ToolRowButton* row : palette.findChildren<ToolRowButton*>())
            rows.push_back(row);
        // Both origins are mapped into the palette's coordinates, so rows stay comparable even if
        // they sit in different parent widgets.
        std::sort(rows.begin(), rows.end(), [&](ToolRowButton* a, ToolRowButton* b) {
            return a->mapTo(&palette, QPoint()).y() < b->mapTo(&palette, QPoint()).y();
        });
        return rows;
    }

    // Throws when no row has the tool, as a reference cannot be null; the test framework then
    // reports the exception as a failure of the running test.
    ToolRowButton& row(AnnotationTool tool) const
    {
        for (ToolRowButton* row : rows()) {
            if (row->tool() == tool)
                return *row;
        }
        throw std::runtime_error("no row");
    }

    QSlider& slider() const { return *palette.findChild<QSlider*>(); }

    // The text must match exactly, and a label hidden within the palette does not count.
    bool showsText(const QString& text) const
    {
        for (QLabel* label : palette.findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(&palette))
                return true;
        }
        return false;
    }

    // Matches on the accessible name, so these lookups also pin the name a screen reader gets.
    QToolButton& historyButton(const QString& name) const
    {
        for (QToolButton* button : palette.findChildren<QToolButton*>()) {
            if (button->accessibleName() == name)
                return *button;
        }
        throw std::runtime_error("no button");
    }
};

} // namespace

TEST(AnnotationToolDisplay, EveryToolHasItsSymbolAndName)
{
    const std::vector<std::tuple<AnnotationTool, const char*, const char*>> table{
        {Pen, "pencil", "Pen"},
        {Arrow, "arrow.up.right", "Arrow"},
        {Rectangle, "rectangle", "Rectangle"},
        {Text, "textformat", "Text"},
        {Highlight, "highlighter", "Highlight"},
        {Underline, "underline", "Underline"},
        {Strike, "strikethrough", "Strike"},
        {Blur, "aqi.medium", "Blur"},
        {Pixel, "checkerboard.rectangle", "Pixel"},
        {Blend, "drop.halffull", "Blend"},
        {Redact, "rectangle.fill", "Redact"},
        {Eraser, "eraser", "Eraser"},
    };
    // Stops the test when a tool is added to the enum without a row in this table.
    ASSERT_EQ(table.size(), allCases<AnnotationTool>().size());
    for (const auto& [tool, icon, label] : table) {
        EXPECT_EQ(AnnotationToolDisplay::icon(tool), QLatin1String(icon));
        EXPECT_EQ(AnnotationToolDisplay::label(tool), QLatin1String(label));
    }
}

TEST(AnnotationToolbar, ListsTheToolsInTheirGroupsUnderDraw)
{
    ShownPalette shown;

    std::vector<AnnotationTool> listed;
    for (ToolRowButton* row : shown.rows())
        listed.push_back(row->tool());

    std::vector<AnnotationTool> expected = drawTools;
    expected.insert(expected.end(), moreTools.begin(), moreTools.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(shown.row(Pen).text(), "Pen");
    EXPECT_TRUE(shown.showsText(QStringLiteral("Draw")));
    EXPECT_TRUE(shown.showsText(QStringLiteral("Color")));
    // Eraser closes the first group and Highlight opens the second, so this compares the two rows
    // on either side of the group boundary.
    EXPECT_LT(shown.row(Eraser).mapTo(&shown.palette, QPoint()).y(),
              shown.row(Highlight).mapTo(&shown.palette, QPoint()).y());
}

TEST(AnnotationToolbar, HighlightsExactlyTheSelectedTool)
{
    ShownPalette shown;

    // The selection goes from the first group to the second and back. Checking all rows each time
    // catches an old row that stays highlighted after the selection has left its group.
    for (const AnnotationTool selected : {Pen, Blend, Eraser}) {
        shown.palette.setSelectedTool(selected);
        for (ToolRowButton* row : shown.rows())
            EXPECT_EQ(row->isSelected(), row->tool() == selected) << rawValue(row->tool()).toStdString();
    }
}

TEST(AnnotationToolbar, AClickAnywhereInARowChoosesItsToolAlsoTheSelectedOne)
{
    ShownPalette shown;
    shown.palette.setSelectedTool(Arrow);
    // The spy starts after the tool was set, so the two signals counted below come from the clicks
    // alone.
    QSignalSpy chosen(&shown.palette, &AnnotationToolbar::toolChosen);
    ToolRowButton& blur = shown.row(Blur);
    ToolRowButton& arrow = shown.row(Arrow);

    // Right of the label, where the row is empty.
    QTest::mouseClick(&blur, Qt::LeftButton, {}, QPoint(blur.width() - 4, blur.height() / 2));
    // This click is 4 pixels from the right edge and 2 from the top. Arrow is already selected,
    // and the click must still be reported.
    QTest::mouseClick(&arrow, Qt::LeftButton, {}, QPoint(arrow.width() - 4, 2));

    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).value<AnnotationTool>(), Blur);
    EXPECT_EQ(chosen.at(1).at(0).value<AnnotationTool>(), Arrow);
    // The host decides: until it sets the tool, the selection stays.
    EXPECT_TRUE(arrow.isSelected());
    EXPECT_FALSE(blur.isSelected());
}

TEST(AnnotationToolbar, AFractionalWidthShowsWithoutItsFractionAndIsNotWrittenBack)
{
    ShownPalette shown;
    QSignalSpy chosen(&shown.palette, &AnnotationToolbar::lineWidthChosen);

    // Both the label and the slider drop the fraction, so 7.9 shows as 7 and not as 8, while
    // lineWidth() still returns 7.9. If moving the slider here sent lineWidthChosen, the host
    // would be told 7 and lose the fraction.
    shown.palette.setLineWidth(7.9);

    EXPECT_TRUE(shown.showsText(QStringLiteral("Size: 7")));
    EXPECT_EQ(shown.slider().value(), 7);
    EXPECT_EQ(shown.palette.lineWidth(), 7.9);
    EXPECT_EQ(chosen.count(), 0);
}

TEST(AnnotationToolbar, TheSliderChoosesWholeWidthsFromOneToTwenty)
{
    ShownPalette shown;
    QSignalSpy chosen(&shown.palette, &AnnotationToolbar::lineWidthChosen);
    QSlider& slider = shown.slider();

    EXPECT_EQ(slider.minimum(), 1);
    EXPECT_EQ(slider.maximum(), 20);
    slider.setFocus();
    // End jumps to the maximum of 20 and Left steps down by one to 19, with one signal for each
    // key.
    QTest::keyClick(&slider, Qt::Key_End);
    QTest::keyClick(&slider, Qt::Key_Left);

    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toDouble(), 20.0);
    EXPECT_EQ(chosen.at(1).at(0).toDouble(), 19.0);
}

TEST(AnnotationToolbar, UndoAndRedoFollowTheirAvailability)
{
    ShownPalette shown;
    QSignalSpy undone(&shown.palette, &AnnotationToolbar::undoRequested);
    QToolButton& undo = shown.historyButton(QStringLiteral("Undo"));
    QToolButton& redo = shown.historyButton(QStringLiteral("Redo"));

    EXPECT_FALSE(undo.isEnabled());
    // The button is still disabled, so this click must not count; the single undoRequested
    // expected below belongs to the second click.
    QTest::mouseClick(&undo, Qt::LeftButton);
    shown.palette.setCanUndo(true);
    QTest::mouseClick(&undo, Qt::LeftButton);
    // Redo is switched on and off again while Undo stays enabled, so the two must not affect each
    // other.
    shown.palette.setCanRedo(true);
    shown.palette.setCanRedo(false);

    EXPECT_EQ(undone.count(), 1);
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
}

TEST(AnnotationToolbar, TheDialogChoosesEveryColourLiveAndAColourFromElsewhereIsNotChosen)
{
    ShownPalette shown;
    QSignalSpy chosen(&shown.palette, &AnnotationToolbar::colorChosen);
    QTest::mouseClick(shown.palette.findChild<QToolButton*>(QStringLiteral("colorSwatch")), Qt::LeftButton);
    QColorDialog* dialog = shown.palette.colorDialog();
    ASSERT_NE(dialog, nullptr);
    // Not being modal, the dialog leaves the rest of the application usable while colours are
    // tried out.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));

    dialog->setCurrentColor(QColor(10, 20, 30, 128));
    // Only the last signal is compared, as one colour change may be reported more than once.
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).value<RGBA>(), RGBA::fromColor(QColor(10, 20, 30, 128)));
    // Cleared so that the count of zero below covers only the colour set from elsewhere.
    chosen.clear();

    const RGBA fromElsewhere{0.1, 0.2, 0.3, 1};
    shown.palette.setSelectedColor(fromElsewhere);

    EXPECT_EQ(chosen.count(), 0);
    // The dialog keeps eight bits per component.
    EXPECT_EQ(dialog->currentColor().rgba(), fromElsewhere.toColor().rgba());
    // The palette keeps the exact components although the dialog cannot: 0.1 × 255 is 25.5, which
    // no eight-bit value holds. A colour echoed from the dialog would come back slightly changed.
    EXPECT_EQ(shown.palette.selectedColor(), fromElsewhere);
}
