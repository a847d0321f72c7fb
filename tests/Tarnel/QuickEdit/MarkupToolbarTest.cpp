/*
 * Checks the markup toolbar against a real editor session on a small screenshot. Clicks on the
 * toolbar's buttons change the session's tool, tab, look, colour or undo stack, and changes made
 * to the session directly have to show up on the buttons. The session's text callbacks are
 * replaced by a counter and an empty function, as there is no canvas to open a text on.
 */
#include "Tarnel/QuickEdit/MarkupToolbar.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Support/SampleEdit.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/StandardColors.h"
#include "Tarnel/QuickEdit/ColorCircleButton.h"
#include "Tarnel/QuickEdit/ColorPopover.h"
#include "Tarnel/QuickEdit/MarkupCircleButton.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using enum AnnotationTool;
using Tab = EditorSession::InspectorTab;

QImage testImage()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
}

class MarkupToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        emptyTestLibrary();
        session = std::make_unique<EditorSession>(*LibraryService::add(testImage()));
        session->setInsertTextAtCenter([this] { ++textsOpened; });
        session->setEndTextEditing([] {});
        toolbar = std::make_unique<MarkupToolbar>(*session);
        toolbar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
    }
    void TearDown() override
    {
        // The toolbar was built on a reference to the session, so it has to go first, and the
        // session before the library that holds its screenshot.
        toolbar.reset();
        session.reset();
        emptyTestLibrary();
    }

    void tap(QAbstractButton& button)
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    }

    std::unique_ptr<EditorSession> session;
    std::unique_ptr<MarkupToolbar> toolbar;
    int textsOpened = 0;
};

} // namespace

TEST(MarkupToolbarGroups, HoldEveryToolOnceInFourGroups)
{
    std::vector<AnnotationTool> all;
    for (const auto& group : MarkupToolbar::groups())
        all.insert(all.end(), group.begin(), group.end());
    // The groups are joined in order, so a tool that is missing, repeated or moved makes the lists
    // differ.
    EXPECT_EQ(all, (std::vector{Pen, Arrow, Rectangle, Text, Highlight, Underline, Strike, Blur, Pixel, Blend,
                                Redact, Eraser}));
}

TEST_F(MarkupToolbarTest, ATappedToolIsSelectedOnAnnotateAndNoToolShowsSelectedOnBeautify)
{
    const struct
    {
        Tab tab;
        AnnotationTool tapped;
    } cases[] = {
        {Tab::Annotate, Pen}, {Tab::Beautify, Blur}, {Tab::Annotate, Eraser}, {Tab::Beautify, Arrow}};
    for (const auto& [tab, tapped] : cases) {
        SCOPED_TRACE(rawValue(tapped).toStdString());
        session->setTab(tab);
        // Compares the buttons before the tap. In the second case the session still has Pen from
        // the first, but on the Beautify tab no button may show it as selected.
        for (const auto& group : MarkupToolbar::groups()) {
            for (const AnnotationTool tool : group)
                EXPECT_EQ(toolbar->toolButton(tool).isSelected(),
                          tab == Tab::Annotate && tool == session->tool());
        }

        tap(toolbar->toolButton(tapped));

        EXPECT_EQ(session->tab(), Tab::Annotate);
        EXPECT_EQ(session->tool(), tapped);
        EXPECT_TRUE(toolbar->toolButton(tapped).isSelected());
        EXPECT_EQ(toolbar->toolButton(tapped).toolTip(),
                  rawValue(tapped).at(0).toUpper() + rawValue(tapped).mid(1));
    }
}

TEST_F(MarkupToolbarTest, TextOpensANewTextAndTappedAgainAnotherOne)
{
    tap(toolbar->toolButton(Text));
    EXPECT_EQ(session->tool(), Text);
    EXPECT_EQ(textsOpened, 1);

    // The tool is already Text here, so the tap has to act by itself and not through a change of
    // tool.
    tap(toolbar->toolButton(Text));
    EXPECT_EQ(textsOpened, 2);
}

TEST_F(MarkupToolbarTest, AToolTakesClicksOnlyInsideItsCircle)
{
    MarkupCircleButton& pen = toolbar->toolButton(Pen);
    // Not (0, 0), which QTest takes for the centre.
    QTest::mouseClick(&pen, Qt::LeftButton, {}, QPoint(1, 1));
    // Arrow is the session's tool from the start, so the click in the corner changed nothing.
    EXPECT_EQ(session->tool(), Arrow);
    QTest::mouseClick(&pen, Qt::LeftButton, {}, pen.rect().center());
    EXPECT_EQ(session->tool(), Pen);
}

TEST_F(MarkupToolbarTest, BeautifyAppliesTheStarterLookOnlyToThePlainLookThenSwitchesTheTab)
{
    EXPECT_FALSE(toolbar->beautifyButton().isAccented());
    tap(toolbar->beautifyButton());
    EXPECT_EQ(session->beautify(), BeautifyPresets::starter());
    EXPECT_EQ(session->tab(), Tab::Beautify);
    EXPECT_TRUE(toolbar->beautifyButton().isAccented());

    session->setTab(Tab::Annotate);
    // Any look other than the plain one counts as the user's own and has to survive the button.
    // The tab went back to Annotate first so that the switch can be seen again.
    session->setBeautify(solidLook());
    tap(toolbar->beautifyButton());
    EXPECT_EQ(session->beautify(), solidLook());
    EXPECT_EQ(session->tab(), Tab::Beautify);
}

TEST_F(MarkupToolbarTest, UndoAndRedoFollowTheStackAndGiveTheirKeysToAnOpenTextField)
{
    QToolButton& undo = toolbar->undoButton();
    QToolButton& redo = toolbar->redoButton();
    EXPECT_EQ(undo.toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(redo.toolTip(), "Redo (Ctrl+Shift+Z)");
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(undo.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    session->setLayers({rectangle()});
    EXPECT_TRUE(undo.isEnabled());
    session->setIsEditingText(true);
    // While a text is being edited both shortcuts are empty, which leaves the keys to the text
    // field. The buttons themselves still work, as the tap on undo shows.
    EXPECT_TRUE(undo.shortcut().isEmpty());
    EXPECT_TRUE(redo.shortcut().isEmpty());
    tap(undo);
    EXPECT_TRUE(session->layers().empty());
    EXPECT_TRUE(redo.isEnabled());

    session->setIsEditingText(false);
    EXPECT_EQ(undo.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

TEST_F(MarkupToolbarTest, ASwatchRecoloursTheSelectedTextAndClosesThePopover)
{
    const TextLayer note(QStringLiteral("note"), RGBA{0.1, 0.7, 0.3, 1}, 20, QPointF(10, 10));
    session->setLayers({note});
    // Stands in for the canvas, which would tell the session that this text is now selected; the
    // colour chosen next goes to it.
    session->textSelectionChanged(note);
    tap(toolbar->colorButton());
    ColorPopover* popover = toolbar->colorPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_EQ(popover->swatches().size(), StandardColors::all.size());

    // Choosing a swatch closes the popover, so the pointer to it is not used after this tap.
    tap(*popover->swatches()[4]);

    EXPECT_EQ(session->color(), StandardColors::blue);
    EXPECT_EQ(session->layers()[0].text()->color, StandardColors::blue);
    EXPECT_EQ(toolbar->colorButton().colour(), StandardColors::blue);
    EXPECT_EQ(toolbar->colorPopover(), nullptr);
}

TEST_F(MarkupToolbarTest, TheCustomColourRecoloursLiveAndAColourShownFromATextAddsNoStep)
{
    tap(toolbar->colorButton());
    ColorPopover* popover = toolbar->colorPopover();
    ASSERT_NE(popover, nullptr);
    // 0.123456 is 31.48 of 255 steps. If showing this colour in the popover wrote it back rounded
    // to 8 bits, it would return as 31 / 255 = 0.1216 and the exact comparisons below would fail.
    const TextLayer note(QStringLiteral("note"), RGBA{0.123456, 0.7, 0.3, 0.5}, 20, QPointF(10, 10));
    session->setLayers({note});
    const bool couldUndo = session->undoStack().canUndo();
    const std::size_t layersBefore = session->layers().size();

    session->textSelectionChanged(note);

    EXPECT_EQ(session->color(), note.color);
    EXPECT_EQ(session->layers()[0].text()->color, note.color);
    EXPECT_EQ(session->undoStack().canUndo(), couldUndo);
    EXPECT_EQ(session->layers().size(), layersBefore);

    popover->customColor().setCurrentColor(QColor(10, 20, 200, 128));

    EXPECT_EQ(session->color(), RGBA::fromColor(QColor(10, 20, 200, 128)));
    EXPECT_EQ(session->layers()[0].text()->color, session->color());
    // Unlike a swatch, the custom colour leaves the popover open, so that further changes can
    // follow.
    EXPECT_EQ(toolbar->colorPopover(), popover);
}

TEST_F(MarkupToolbarTest, ThePopoverOpensInsideTheScreenAlsoFromAToolbarAtItsFoot)
{
    const QRect available = toolbar->screen()->availableGeometry();
    const QSize outer = toolbar->frameGeometry().size();
    // The window is placed by its outer size, frame included, so that it lies wholly on the work
    // area. Near the foot there is no room below the button, and the popover has to find another
    // place.
    for (const QPoint corner : {available.topLeft(), available.bottomLeft() - QPoint(0, outer.height()),
                                available.bottomRight() - QPoint(outer.width(), outer.height())}) {
        toolbar->move(corner);
        tap(toolbar->colorButton());
        ColorPopover* popover = toolbar->colorPopover();
        ASSERT_NE(popover, nullptr);
        // The popover's geometry is in global coordinates, so the button's rectangle is mapped to
        // them before the two are compared.
        const QRect button(toolbar->colorButton().mapToGlobal(QPoint()), toolbar->colorButton().size());

        EXPECT_TRUE(available.contains(popover->frameGeometry()));
        EXPECT_FALSE(popover->geometry().intersects(button));
        popover->close();
    }
}
