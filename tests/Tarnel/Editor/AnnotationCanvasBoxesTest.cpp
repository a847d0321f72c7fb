/*
 * Exercises selecting, moving, resizing, rotating and erasing on an AnnotationCanvas, and its
 * keys, through simulated events. The canvas does not change its own layers: it hands over a
 * complete new array, which TestCanvas records in calls.layers, and it reports the start and end
 * of an interaction as true and false. After adoptProposals() the array handed over becomes the
 * canvas's own, which tests need when a later step builds on an earlier result; without it
 * layers() keeps what setLayers() gave. Gestures are in view points, layers and expected geometry
 * in image units.
 */
#include "CanvasTesting.h"
#include "QuilloryCore/Geometry.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>
#include <numbers>

// Scale 2 throughout: 500 × 300 points over a 1000 × 600 image; view point (x, y) is image point
// (2x, 2y).

namespace {

TextLayer note(QPointF position = QPointF(400, 200))
{
    return TextLayer(QStringLiteral("note"), RGBA{0, 0, 1, 1}, 40, position);
}

// The last array handed over.
const Layers& lastProposal(const TestCanvas& test)
{
    // Needs a recorded hand-over, since back() on an empty container is undefined; callers check
    // the count first.
    return test.calls.layers.back();
}

// Selects a redaction box with the redact tool, leaving the tool given.
void selectBox(TestCanvas& test, const RedactLayer& box, AnnotationTool tool)
{
    // With the redact tool a click on a box selects it. The check comes after the tool change, so
    // it also covers that the selection survives it.
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    Pointer::click(*test.canvas, test.canvas->toView(box.center()));
    test.canvas->setCurrentTool(tool);
    ASSERT_EQ(test.canvas->selectedRedactID(), box.id());
}

} // namespace

TEST(AnnotationCanvasBoxesTest, RotationHandleWinsOverACornerAndTheLowerCornerOverOthers)
{
    struct Case
    {
        RedactLayer box;
        QPointF press;
        bool rotates;
    };
    // No width: the rotation handle lies 22 points straight above corners 0 and 1, and the press
    // is 11 points from both. The tiny box has every corner within reach of its centre.
    const std::vector<Case> cases{{RedactLayer(QRectF(200, 200, 0, 10)), {100, 89}, true},
                                  {RedactLayer(QRectF(200, 200, 4, 4)), {101, 101}, false}};
    for (const Case& c : cases) {
        TestCanvas test;
        test.adoptProposals();
        test.canvas->setLayers({c.box});
        selectBox(test, c.box, AnnotationTool::Arrow);

        // In the view the first box runs from (100, 100) to (100, 105) with its rotation handle at
        // (100, 78), so the press at (100, 89) is a tie that the handle wins. The second spans 100
        // to 102 both ways; pressed at its centre, equally far from the four corners, it is taken
        // by corner 0.
        Pointer::drag(*test.canvas, {c.press, {90, 90}, {90, 90}});

        ASSERT_EQ(test.calls.layers.size(), 1u);
        const RedactLayer* dragged = lastProposal(test)[0].redact();
        ASSERT_NE(dragged, nullptr);
        if (c.rotates) {
            EXPECT_NE(dragged->rotation, 0);
            EXPECT_TRUE(Geometry::equal(dragged->rect, c.box.rect));
        } else {
            // The corner goes to the pointer itself, image point (180, 180), without keeping the
            // press's offset. The opposite corner stays at (204, 204), which gives 24 × 24.
            EXPECT_TRUE(Geometry::equal(dragged->rect, QRectF(180, 180, 24, 24))) << "corner 0 dragged";
        }
    }
}

TEST(AnnotationCanvasBoxesTest, HandlePressOnATinyTextsCentreUsesStartDistanceOne)
{
    TestCanvas test;
    test.adoptProposals();
    const TextLayer tiny(QStringLiteral("i"), RGBA{0, 0, 1, 1}, 2, QPointF(400, 200));
    test.canvas->setLayers({tiny});
    Pointer::click(*test.canvas, {200, 100});
    ASSERT_EQ(test.canvas->selectedTextID(), tiny.id());

    // The press is at distance 0 from the centre, which could not serve as a divisor, so 1 stands
    // in. Moving 5 points, or 10 image units, scales font size 2 by 10 / 1 to 20.
    Pointer::drag(*test.canvas, {{200, 100}, {205, 100}, {205, 100}});

    ASSERT_EQ(test.calls.layers.size(), 1u);
    const TextLayer* sized = lastProposal(test)[0].text();
    ASSERT_NE(sized, nullptr);
    EXPECT_DOUBLE_EQ(sized->fontSize, 20) << "10 image units from the position over a start distance of 1";
    // The left handle pulled to the right of the centre means half a turn; the cosine accepts both
    // π and −π.
    EXPECT_DOUBLE_EQ(std::cos(sized->rotation), -1) << "the left handle";
}

TEST(AnnotationCanvasBoxesTest, PenPressOnATextMovesItDoubleClickEditsAndAPressElsewhereOnlyDeselects)
{
    TestCanvas test;
    test.adoptProposals();
    const TextLayer text = note();
    test.canvas->setLayers({text});

    // No tool is chosen, so the canvas's starting tool is in force. A move of (30, 20) points is
    // (60, 40) image units, which takes the text from (400, 200) to (460, 240).
    Pointer::drag(*test.canvas, {{200, 100}, {230, 120}, {230, 120}});
    ASSERT_EQ(test.calls.layers.size(), 1u);
    const TextLayer* moved = lastProposal(test)[0].text();
    Pointer::click(*test.canvas, {50, 250});
    const std::optional<QUuid> afterEmptyPress = test.canvas->selectedTextID();
    Pointer::doubleClick(*test.canvas, {230, 120});

    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->position, QPointF(460, 240));
    EXPECT_EQ(afterEmptyPress, std::nullopt);
    EXPECT_EQ(test.calls.layers.size(), 1u) << "the press on empty canvas drew nothing";
    EXPECT_NE(test.canvas->editField(), nullptr);
}

TEST(AnnotationCanvasBoxesTest, TextToolClickOnEmptyCanvasFirstOnlyDropsTheSelection)
{
    TestCanvas test;
    const TextLayer text = note();
    test.canvas->setLayers({text});
    test.canvas->setCurrentTool(AnnotationTool::Text);
    Pointer::click(*test.canvas, {200, 100});
    ASSERT_EQ(test.canvas->selectedTextID(), text.id());
    ASSERT_EQ(test.canvas->editField(), nullptr) << "a click on a text selects it";

    Pointer::click(*test.canvas, {50, 250});
    // Taken between the clicks, because the second one is expected to open a field at the same
    // spot.
    const bool fieldAfterFirst = test.canvas->editField() != nullptr;
    Pointer::click(*test.canvas, {50, 250});

    EXPECT_FALSE(fieldAfterFirst);
    EXPECT_NE(test.canvas->editField(), nullptr);
}

TEST(AnnotationCanvasBoxesTest, SelectedBoxKeepsItsCornersWithOtherToolsAndAPressElsewhereDropsIt)
{
    const RedactLayer box(QRectF(200, 200, 100, 60));
    {
        TestCanvas test;
        test.adoptProposals();
        test.canvas->setLayers({box});
        selectBox(test, box, AnnotationTool::Arrow);

        // (150, 130) is the box's bottom-right corner, image point (300, 260). Taken to (340, 280)
        // with the top-left corner in place, it gives 140 × 80.
        Pointer::drag(*test.canvas, {{150, 130}, {170, 140}, {170, 140}});
        Pointer::drag(*test.canvas, {{400, 250}, {450, 280}});

        ASSERT_EQ(test.calls.layers.size(), 1u) << "the press elsewhere drew no arrow";
        EXPECT_TRUE(Geometry::equal(lastProposal(test)[0].redact()->rect, QRectF(200, 200, 140, 80)));
        EXPECT_EQ(test.canvas->selectedRedactID(), std::nullopt);
    }
    {
        TestCanvas test;
        test.adoptProposals();
        test.canvas->setLayers({box});
        selectBox(test, box, AnnotationTool::Redact);

        // Unlike the arrow tool above, the redact tool uses the press twice: it drops the old
        // selection and starts a box, which ends up selected.
        Pointer::drag(*test.canvas, {{400, 200}, {450, 280}});

        ASSERT_EQ(test.calls.layers.size(), 1u);
        EXPECT_EQ(lastProposal(test).size(), 2u) << "a new box in the same press";
        EXPECT_EQ(test.canvas->selectedRedactID(), lastProposal(test)[1].id());
    }
}

TEST(AnnotationCanvasBoxesTest, BoxMovedBackToWhereItStartedHandsNothingOver)
{
    TestCanvas test;
    const RedactLayer box(QRectF(200, 200, 100, 60));
    test.canvas->setLayers({box});
    test.canvas->setCurrentTool(AnnotationTool::Redact);

    // Starts on the box's centre, goes away and returns. The end state compared with the start
    // decides, not that there was movement.
    Pointer::drag(*test.canvas, {{125, 115}, {160, 140}, {125, 115}, {125, 115}});

    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(test.canvas->selectedRedactID(), box.id());
}

TEST(AnnotationCanvasBoxesTest, EraserRemovesWhatItsPathTouchesInOneChange)
{
    const PenLayer stroke(RGBA{1, 0, 0, 1}, 4, {{100, 100}, {300, 100}});
    TestCanvas test;
    test.canvas->setLayers({stroke, ArrowLayer(RGBA{0, 0, 1, 1}, 4, {200, 300}, {200, 500}),
                            ArrowLayer(RGBA{0, 0, 1, 1}, 4, {280, 300}, {280, 500}),
                            ArrowLayer(RGBA{0, 0, 1, 1}, 4, {360, 300}, {360, 500})});
    test.canvas->setCurrentTool(AnnotationTool::Eraser);

    Pointer::click(*test.canvas, {100, 50});
    Pointer::click(*test.canvas, {400, 250});
    // One long step from image x = 160 to 400 at y = 400. The middle arrow, at x = 280, is 120
    // units from either end, so it is hit just because the eraser tests the path between
    // positions, not the positions alone.
    Pointer::drag(*test.canvas, {{80, 200}, {200, 200}, {200, 200}});

    ASSERT_EQ(test.calls.layers.size(), 2u);
    // Nothing is adopted here, so layers() still has the four layers, and the stroke turns up
    // again in the second hand-over.
    EXPECT_EQ(test.calls.layers[0], (Layers(test.canvas->layers().begin() + 1, test.canvas->layers().end())));
    EXPECT_EQ(test.calls.layers[1], Layers{stroke}) << "the three arrows in one change";
    // Three gestures, three pairs: the click that erased nothing also opens and closes an
    // interaction.
    EXPECT_EQ(test.calls.interactions, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(AnnotationCanvasBoxesTest, EraserPressOnEmptyCanvasAsksForNoRepaintAtRelease)
{
    TestCanvas test;
    test.canvas->setLayers({PenLayer(RGBA{1, 0, 0, 1}, 4, {{100, 100}, {300, 100}})});
    test.canvas->setCurrentTool(AnnotationTool::Eraser);
    test.canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(test.canvas.get()));
    Pointer::press(*test.canvas, {400, 250});
    // Delivers the paints caused by showing and by the press before counting starts; otherwise
    // they would be blamed on the release.
    QCoreApplication::processEvents();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    test.canvas->installEventFilter(&counter);

    Pointer::release(*test.canvas, {400, 250});
    QCoreApplication::processEvents();

    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(counter.paints, 0);
}

TEST(AnnotationCanvasBoxesTest, ErasedLayersVanishDuringTheDragAndLiveBoxesArePaintedInPlace)
{
    const auto blackAt = [](const QImage& image, QPoint at) {
        return image.pixelColor(at) == QColor(Qt::black);
    };
    const auto paint = [](AnnotationCanvas& canvas) {
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // With empty flags neither the widget's background nor its children are drawn, so white
        // stays wherever the canvas paints nothing.
        canvas.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    const RedactLayer box(QRectF(200, 200, 100, 60));
    TestCanvas test;
    test.canvas->setLayers({box});
    test.canvas->setCurrentTool(AnnotationTool::Eraser);
    Pointer::press(*test.canvas, {125, 115});
    const QImage erasing = paint(*test.canvas);
    // Between press and release the box is missing from the painting but still in layers():
    // erasing is a preview until the hand-over.
    const Layers layersWhileErasing = test.canvas->layers();
    Pointer::release(*test.canvas, {125, 115});
    test.canvas->setLayers({box});

    test.canvas->setCurrentTool(AnnotationTool::Redact);
    Pointer::press(*test.canvas, {125, 115});
    // 200 points to the right takes the box from view x 100 to 150 over to 300 to 350, with its
    // top-left corner at (300, 100). No release follows, so the painting shows the drag in
    // progress.
    Pointer::move(*test.canvas, {325, 115});
    const QImage moving = paint(*test.canvas);

    EXPECT_FALSE(blackAt(erasing, {125, 115}));
    EXPECT_EQ(layersWhileErasing, Layers{box});
    EXPECT_FALSE(blackAt(moving, {125, 115}));
    EXPECT_TRUE(blackAt(moving, {325, 115}));
    EXPECT_EQ(moving.pixelColor(QPoint(300, 100)), test.canvas->palette().color(QPalette::Highlight))
        << "the handles follow the live box";
}

namespace {

// A parent that records the keys its canvas passes on.
struct KeyParent : QWidget
{
    std::vector<int> keys;

    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        // Qt marks a key event accepted before delivering it; without this a key passed up here
        // would look as if it had been handled.
        event->ignore();
    }
};

struct KeyResult
{
    bool overrideAccepted;
    bool pressAccepted;
};

KeyResult sendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent shortcutOverride(QEvent::ShortcutOverride, key, modifiers);
    // A new event starts out accepted, so it is cleared first; accepted afterwards then means that
    // the canvas claims the key ahead of shortcuts. sendEvent() itself triggers no shortcut.
    shortcutOverride.ignore();
    QCoreApplication::sendEvent(&widget, &shortcutOverride);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    return {shortcutOverride.isAccepted(), press.isAccepted()};
}

struct KeyCanvas : TestCanvas
{
    KeyCanvas()
    {
        adoptProposals();
        canvas->setParent(&parent);
        canvas->setLayers({box, text});
    }

    // A QWidget deletes its children, and `parent` is destroyed before the base class's smart
    // pointer to the canvas. Letting go here keeps the canvas from being deleted twice.
    ~KeyCanvas() { canvas->setParent(nullptr); }

    KeyParent parent;
    const RedactLayer box{QRectF(200, 200, 100, 60)};
    const TextLayer text = note(QPointF(700, 400));
};

} // namespace

TEST(AnnotationCanvasBoxesTest, BackspaceAndDeleteRemoveTheSelectedBoxThenGoOn)
{
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        KeyCanvas test;
        selectBox(test, test.box, AnnotationTool::Arrow);

        const KeyResult first = sendKey(*test.canvas, key);
        const KeyResult second = sendKey(*test.canvas, key);

        EXPECT_TRUE(first.overrideAccepted);
        EXPECT_TRUE(first.pressAccepted);
        EXPECT_EQ(test.canvas->layers(), (Layers{test.text}));
        EXPECT_FALSE(second.overrideAccepted);
        EXPECT_EQ(test.parent.keys, std::vector<int>{key}) << "the second press reaches the parent";
    }
}

TEST(AnnotationCanvasBoxesTest, EscapeOnlyDropsTheSelection)
{
    KeyCanvas test;
    selectBox(test, test.box, AnnotationTool::Arrow);
    // Drops the box first, so that the Escape tested below has just a text to drop; neither key
    // may reach the parent.
    sendKey(*test.canvas, Qt::Key_Escape);
    Pointer::click(*test.canvas, {350, 200});
    ASSERT_EQ(test.canvas->selectedTextID(), test.text.id());

    const KeyResult escape = sendKey(*test.canvas, Qt::Key_Escape);

    EXPECT_TRUE(escape.pressAccepted);
    EXPECT_EQ(test.canvas->selectedRedactID(), std::nullopt);
    EXPECT_EQ(test.canvas->selectedTextID(), std::nullopt);
    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_TRUE(test.parent.keys.empty());
}

TEST(AnnotationCanvasBoxesTest, DeleteLeavesTheTextAloneWhileAFieldIsOpenAndWithNothingSelectedGoesOn)
{
    KeyCanvas test;
    Pointer::doubleClick(*test.canvas, {350, 200});
    ASSERT_NE(test.canvas->editField(), nullptr);

    // Sent to the canvas rather than to the field: while a field is open the canvas must not
    // delete the text being edited, so the key goes on to the parent.
    const KeyResult whileEditing = sendKey(*test.canvas, Qt::Key_Delete);
    test.canvas->endTextEditing();
    sendKey(*test.canvas, Qt::Key_Escape);
    const KeyResult nothingSelected = sendKey(*test.canvas, Qt::Key_Delete);

    EXPECT_FALSE(whileEditing.overrideAccepted);
    EXPECT_FALSE(nothingSelected.overrideAccepted);
    EXPECT_FALSE(nothingSelected.pressAccepted);
    EXPECT_EQ(test.canvas->layers(), (Layers{test.box, test.text}));
    EXPECT_EQ(test.parent.keys, (std::vector<int>{Qt::Key_Delete, Qt::Key_Delete}));
}

TEST(AnnotationCanvasBoxesTest, WindowShortcutsGetTheKeysTheCanvasDoesNotActOn)
{
    KeyCanvas test;
    int deletes = 0;
    int ctrlDeletes = 0;
    QShortcut deleteShortcut(QKeySequence(Qt::Key_Delete), &test.parent);
    QShortcut trashShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), &test.parent);
    QObject::connect(&deleteShortcut, &QShortcut::activated, [&] { ++deletes; });
    QObject::connect(&trashShortcut, &QShortcut::activated, [&] { ++ctrlDeletes; });
    test.parent.resize(500, 300);
    test.parent.show();
    test.parent.activateWindow();
    // A shortcut with the default context needs its window active. QTest::keyClick, unlike
    // sendKey, goes through Qt's shortcut handling.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&test.parent));
    selectBox(test, test.box, AnnotationTool::Arrow);
    test.canvas->setFocus();

    // Even with a box selected, Ctrl+Delete belongs to the shortcut. The plain key removes the box
    // first and reaches its shortcut on the next press, when nothing is selected.
    QTest::keyClick(test.canvas.get(), Qt::Key_Delete, Qt::ControlModifier);
    const Layers afterCtrlDelete = test.canvas->layers();
    QTest::keyClick(test.canvas.get(), Qt::Key_Delete);
    const int deletesWhileSelected = deletes;
    QTest::keyClick(test.canvas.get(), Qt::Key_Delete);

    EXPECT_EQ(ctrlDeletes, 1);
    EXPECT_EQ(afterCtrlDelete, (Layers{test.box, test.text}));
    EXPECT_EQ(deletesWhileSelected, 0);
    EXPECT_EQ(test.canvas->layers(), (Layers{test.text}));
    EXPECT_EQ(deletes, 1);
}

TEST(AnnotationCanvasBoxesTest, BoxOrEraserDragWhoseReleaseNeverComesEndsWithoutAHandOver)
{
    for (AnnotationTool tool : {AnnotationTool::Redact, AnnotationTool::Eraser}) {
        for (bool hidden : {true, false}) {
            TestCanvas test;
            const RedactLayer box(QRectF(200, 200, 100, 60));
            test.canvas->setLayers({box});
            test.canvas->setCurrentTool(tool);
            test.canvas->show();
            Pointer::press(*test.canvas, {125, 115});
            Pointer::move(*test.canvas, {200, 150});

            // Two ways to lose a release: hiding ends the interaction, so the late release does
            // nothing; a new press while the old gesture is open ends that one and starts its own,
            // hence true, false, true.
            if (hidden) {
                test.canvas->hide();
                Pointer::release(*test.canvas, {200, 150});
            } else {
                Pointer::press(*test.canvas, {480, 290});
            }
            QImage image(test.canvas->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            test.canvas->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());

            EXPECT_TRUE(test.calls.layers.empty()) << int(tool) << hidden;
            const std::vector<bool> interactions =
                hidden ? std::vector<bool>{true, false} : std::vector<bool>{true, false, true};
            EXPECT_EQ(test.calls.interactions, interactions);
            // The box's original centre. A move that stuck would have taken the box 75 by 35
            // points away, and an erasure that stuck would have removed it, so black here means
            // that the preview is gone.
            EXPECT_EQ(image.pixelColor(125, 115), QColor(Qt::black)) << "the box is back in place";
        }
    }
}
