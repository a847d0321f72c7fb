/*
 * Drives the annotation canvas with simulated pointer input and checks what it hands to its
 * callbacks. Gestures are given in view points, while the resulting layers are checked in image
 * pixels, two to a point here. The test canvas records layer lists, selections, editing and
 * interaction changes and beeps in calls, and the expectations read that record beside the
 * canvas's own state. A table of drags covers what the tools produce; separate tests cover text
 * fields, word redaction, hovering and gestures that lose their press or release. Words must be
 * cached, or recognition held back, before a text-aware tool is chosen.
 */
#include "CanvasTesting.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Text/DragSnapping.h"
#include "QuilloryCore/Text/TextSnapping.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Path = std::vector<QPointF>;
using Words = TextRecognizer::Words;

// No test here sets a colour on the canvas, so the expected layers rely on this being the one it
// starts with.
const RGBA red{1, 0, 0, 1};

// Three lines of words, image pixels; the canvas shows them at half size.
Words threeLines()
{
    // Each entry pairs a word's box with the box of its whole line. Words on a line stand 10
    // pixels apart: the first line has 100–160, 170–230 and 240–300 within a line box of 100–300.
    // Between the line boxes lie 20 empty pixels (120 to 140 and 160 to 180), so a point can be
    // between words yet on a line, or off every line.
    const QRectF first(100, 100, 200, 20), second(100, 140, 130, 20), third(100, 180, 150, 20);
    return {{QRectF(100, 100, 60, 20), first},  {QRectF(170, 100, 60, 20), first},
            {QRectF(240, 100, 60, 20), first},  {QRectF(100, 140, 60, 20), second},
            {QRectF(170, 140, 60, 20), second}, {QRectF(100, 180, 60, 20), third},
            {QRectF(170, 180, 80, 20), third}};
}

// View points on the first word of the first line, and on the last word of the third.
const QPointF onFirstWord(65, 55);
// At scale 2 the two points are (130, 110) and (210, 190) in the image, the centres of the boxes
// 100–160 × 100–120 and 170–250 × 180–200. The expected layers further down repeat these numbers.
const QPointF onLastWord(105, 95);

// Scale 2: a canvas of 500 × 300 points over a 1000 × 600 image, width setting 4, with the image's
// words cached before the tool is chosen (a text-aware tool would start recognising at once).
struct GestureCanvas : TestCanvas
{
    // Without words nothing is cached, so a text-aware tool finds no text to snap to; the case
    // HighlightWithoutWordsIsFreehand depends on that.
    explicit GestureCanvas(AnnotationTool tool, double width = 4, const std::optional<Words>& words = {})
    {
        canvas->setLineWidth(width);
        if (words) {
            recognizer.setWords(*words);
            // A non-fatal check, because GoogleTest doesn't allow fatal assertions in a
            // constructor.
            EXPECT_TRUE(recognizer.cache(*canvas->baseImage()));
        }
        canvas->setCurrentTool(tool);
    }

    // Chooses the tool while recognition of these words is held back.
    static std::unique_ptr<GestureCanvas> waitingForWords(AnnotationTool tool, const Words& words)
    {
        // Starting on the pen keeps the constructor from choosing a text-aware tool before hold()
        // is in force. A test can then act while the words are missing and call release() on the
        // recogniser to let them arrive.
        auto test = std::make_unique<GestureCanvas>(AnnotationTool::Pen);
        test->recognizer.setWords(words);
        test->recognizer.hold();
        test->canvas->setCurrentTool(tool);
        return test;
    }

    // The one layer handed over, with the id of the expected one so that they compare.
    std::optional<AnyAnnotationLayer> proposed(const AnyAnnotationLayer& expected) const
    {
        // Two hand-overs, or one list with several layers, also give nothing, so a gesture that
        // commits twice can't pass for the single expected layer.
        if (calls.layers.size() != 1 || calls.layers[0].size() != 1)
            return std::nullopt;
        return withId(calls.layers[0][0], expected.id());
    }
};

// Doubles by the fixture's scale: (30, 15) in the view becomes (60, 30) in the image. A canvas of
// another scale would need another factor.
QList<QPointF> imagePoints(const Path& path)
{
    QList<QPointF> points;
    for (QPointF point : path)
        points.push_back(point * 2);
    return points;
}

// One row of the table: what to set up, the pointer path to follow and the layer that should come
// out. The path is in view points and the layer in image pixels, which is why a pen of width 4 is
// expected as 8.
struct DragCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    AnnotationTool tool;
    double width;
    Path path;
    // True caches threeLines() for the canvas's image before the tool is set.
    bool withWords;
    // None: nothing is handed over.
    std::optional<AnyAnnotationLayer> expected;
};

std::ostream& operator<<(std::ostream& out, const DragCase& c)
{
    // GoogleTest prints a parameter through this operator; without it a failing case would be
    // shown as raw bytes.
    return out << c.name;
}

class DragTest : public ::testing::TestWithParam<DragCase>
{};

// Draws one path on a new canvas and compares the single layer handed over, leaving its id aside.
// Where no layer is expected the callback must not have been called at all, which is stricter than
// receiving an empty list.
TEST_P(DragTest, HandsOverTheToolsLayer)
{
    const DragCase& c = GetParam();
    GestureCanvas test(c.tool, c.width, c.withWords ? std::optional(threeLines()) : std::nullopt);

    Pointer::drag(*test.canvas, c.path);

    if (!c.expected) {
        EXPECT_TRUE(test.calls.layers.empty());
        return;
    }
    // Stops on a wrong number of hand-overs, because proposed() would return nothing then and the
    // comparison below would look like a wrong layer.
    ASSERT_EQ(test.calls.layers.size(), 1u);
    EXPECT_EQ(test.proposed(*c.expected), c.expected);
}

// Three points, so that a freehand layer has to keep the press, the move and the release.
const Path stroke{{10, 10}, {20, 10}, {30, 15}};
// A single point means press and release at the same spot, hence the pen case that expects (20,
// 20) twice.
const Path click{{10, 10}};

// Equal to the words cached for the canvas, so TextSnapping and DragSnapping work out the expected
// layers from the same input. Those rows check that the canvas passes on the right points and
// words, not the snapping arithmetic itself.
const Words lines = threeLines();

INSTANTIATE_TEST_SUITE_P(
    Canvas, DragTest,
    ::testing::Values(
        DragCase{"PenStrokeAtScaleTwo", AnnotationTool::Pen, 4, stroke, false,
                 PenLayer(red, 8, imagePoints(stroke))},
        DragCase{"PenClickGivesTwoEqualPoints", AnnotationTool::Pen, 4, click, false,
                 PenLayer(red, 8, {{20, 20}, {20, 20}})},
        DragCase{"Highlighter", AnnotationTool::Highlight, 4, stroke, false,
                 HighlightLayer(red, imagePoints(stroke), 40, 0.4)},
        DragCase{"HighlighterAtItsMinimum", AnnotationTool::Highlight, 1, stroke, false,
                 HighlightLayer(red, imagePoints(stroke), 20, 0.4)},
        DragCase{"BlurStroke", AnnotationTool::Blur, 4, stroke, false, BlurLayer(imagePoints(stroke), 48)},
        DragCase{"BlurAtItsMinimum", AnnotationTool::Blur, 1, stroke, false,
                 BlurLayer(imagePoints(stroke), 24)},
        DragCase{"PixelStroke", AnnotationTool::Pixel, 4, stroke, false,
                 RegionLayer(RegionEffect::Pixelate, {}, imagePoints(stroke), 48)},
        DragCase{"BlendStroke", AnnotationTool::Blend, 4, stroke, false,
                 RegionLayer(RegionEffect::Blend, {}, imagePoints(stroke), 48)},
        DragCase{"ArrowClickHasNoLength", AnnotationTool::Arrow, 4, click, false,
                 ArrowLayer(red, 8, {20, 20}, {20, 20})},
        DragCase{"Arrow",
                 AnnotationTool::Arrow,
                 4,
                 {{10, 10}, {40, 20}, {50, 30}},
                 false,
                 ArrowLayer(red, 8, {20, 20}, {100, 60})},
        DragCase{"RectangleClickHasNoSize", AnnotationTool::Rectangle, 4, click, false,
                 RectangleLayer(red, 8, QRectF(20, 20, 0, 0), false)},
        DragCase{"RectangleDraggedUpwards",
                 AnnotationTool::Rectangle,
                 4,
                 {{50, 30}, {10, 10}},
                 false,
                 RectangleLayer(red, 8, QRectF(20, 20, 80, 40), false)},
        DragCase{
            "UnderlineOfTwoPointsIsASlip", AnnotationTool::Underline, 4, {{10, 10}, {12, 10}}, false, {}},
        DragCase{"UnderlineOfTwoAndAHalfPoints",
                 AnnotationTool::Underline,
                 4,
                 {{10, 10}, {12.5, 10}},
                 false,
                 PenLayer(red, 8, {{20, 20}, {25, 20}})},
        DragCase{"StrikeAwayFromText",
                 AnnotationTool::Strike,
                 4,
                 {{10, 10}, {40, 10}},
                 true,
                 PenLayer(red, 8, {{20, 20}, {80, 20}})},
        DragCase{"RedactThreeByFiftyIsNothing", AnnotationTool::Redact, 4, {{10, 10}, {13, 60}}, false, {}},
        DragCase{"RedactFourByFiftyIsABox",
                 AnnotationTool::Redact,
                 4,
                 {{10, 10}, {14, 60}},
                 false,
                 RedactLayer(QRectF(20, 20, 8, 100))},
        DragCase{
            "HighlightOverThreeLinesOfText",
            AnnotationTool::Highlight,
            4,
            {onFirstWord, onLastWord},
            true,
            TextMarkLayer(TextMarkStyle::Highlight, red, TextSnapping::rects({130, 110}, {210, 190}, lines))},
        DragCase{
            "UnderlineOverText",
            AnnotationTool::Underline,
            4,
            {onFirstWord, {120, 55}},
            true,
            TextMarkLayer(TextMarkStyle::Underline, red, TextSnapping::rects({130, 110}, {240, 110}, lines))},
        DragCase{"HighlightStartedNinePointsAboveTheText",
                 AnnotationTool::Highlight,
                 4,
                 {{65, 41}, onLastWord},
                 true,
                 HighlightLayer(red, imagePoints({{65, 41}, onLastWord}), 40, 0.4)},
        DragCase{"HighlightWithoutWordsIsFreehand",
                 AnnotationTool::Highlight,
                 4,
                 {onFirstWord, onLastWord},
                 false,
                 HighlightLayer(red, imagePoints({onFirstWord, onLastWord}), 40, 0.4)},
        DragCase{"RedactDragOverText",
                 AnnotationTool::Redact,
                 4,
                 {onFirstWord, onLastWord},
                 true,
                 *DragSnapping::snappedRegion(RegionEffect::Redact, {130, 110}, {210, 190}, lines)},
        DragCase{"PixelDragOverText",
                 AnnotationTool::Pixel,
                 4,
                 {onFirstWord, {70, 56}, onLastWord},
                 true,
                 *DragSnapping::snappedRegion(RegionEffect::Pixelate, {130, 110}, {210, 190}, lines)},
        DragCase{"RedactClickOnTextTakesTheWordUnderThePress",
                 AnnotationTool::Redact,
                 4,
                 {onFirstWord, onFirstWord + QPointF(2, 2)},
                 true,
                 RedactLayer(QRectF(97, 97, 66, 26))},
        DragCase{"TextToolAddsNothingOnItsOwn", AnnotationTool::Text, 4, click, false, {}},
        DragCase{"EraserOnEmptyCanvas", AnnotationTool::Eraser, 4, stroke, false, {}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace

// The new layer is seen through the selection callback, before it has any text. Its position and
// font size are in image pixels, so the press at (50, 40) is expected as (100, 80).
TEST(AnnotationCanvasGesturesTest, NewTextIsOpenedAtThePressSizedForTheWidth)
{
    GestureCanvas test(AnnotationTool::Text);

    Pointer::click(*test.canvas, {50, 40});
    // Runs whatever the click has posted to the event queue before the field and the record are
    // examined.
    QCoreApplication::processEvents();

    ASSERT_NE(test.canvas->editField(), nullptr);
    ASSERT_EQ(test.calls.selections.size(), 1u);
    const std::optional<TextLayer>& opened = test.calls.selections[0];
    ASSERT_TRUE(opened);
    // For line width 4 this comes to 22 × 1.6 × 2 = 70.4 image pixels.
    EXPECT_DOUBLE_EQ(opened->fontSize, (8 + 14) * 1.6 * 2);
    EXPECT_EQ(opened->position, QPointF(100, 80));
    EXPECT_EQ(opened->color, red);
    EXPECT_TRUE(opened->text.isEmpty());
    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true}));
}

// With a field open, a press ends the edit and does nothing more: the typed text is handed over,
// the pen and the arrow draw nothing, and the text tool opens no second field. The drag still
// counts as one interaction.
TEST(AnnotationCanvasGesturesTest, PressWhileAFieldIsOpenOnlyCommitsIt)
{
    for (AnnotationTool tool : {AnnotationTool::Pen, AnnotationTool::Arrow, AnnotationTool::Text}) {
        GestureCanvas test(tool);
        // The position is in image pixels, so the text stands at (300, 200) in the view, far from
        // the stroke that starts at (10, 10).
        test.canvas->beginEditing(test.canvas->newText({600, 400}), true);
        QTest::keyClicks(test.canvas->editField(), QStringLiteral("Hi"));

        Pointer::drag(*test.canvas, stroke);

        // The one hand-over is the text; a layer drawn by the same drag would make it two.
        ASSERT_EQ(test.calls.layers.size(), 1u) << rawValue(tool).toStdString();
        EXPECT_EQ(test.calls.layers[0][0].text()->text, QStringLiteral("Hi"));
        EXPECT_EQ(test.canvas->editField(), nullptr);
        EXPECT_EQ(test.calls.interactions, (std::vector<bool>{true, false}));
    }
}

TEST(AnnotationCanvasGesturesTest, PixelAndBlendStrokesShowTheirRegionWhileDrawnAndBlurDoesNot)
{
    for (AnnotationTool tool : {AnnotationTool::Pixel, AnnotationTool::Blend, AnnotationTool::Blur}) {
        GestureCanvas test(tool);

        Pointer::press(*test.canvas, {10, 10});
        Pointer::move(*test.canvas, {20, 10});
        // Sampled between the move and the release, so the draft is expected to hold (20, 20) and
        // (40, 20) and not yet the release at (30, 10) in the view.
        const std::optional<AnyAnnotationLayer> draft = test.canvas->draftLayer();
        Pointer::release(*test.canvas, {30, 10});

        if (tool == AnnotationTool::Blur) {
            // The blur tool offers no draft during the stroke, so the region checks below don't
            // apply to it.
            EXPECT_EQ(draft, std::nullopt);
            continue;
        }
        ASSERT_TRUE(draft && draft->region());
        EXPECT_EQ(draft->region()->effect, *regionEffect(tool));
        EXPECT_TRUE(Geometry::equal(draft->region()->points, {{20, 20}, {40, 20}}));
        EXPECT_EQ(draft->region()->width, 48);
        EXPECT_EQ(test.canvas->draftLayer(), std::nullopt) << "nothing once released";
    }
}

// A snapped drag needs the words of the canvas's image to be there still when it ends. Once the
// recogniser has cached another image instead, the release drops the gesture; it doesn't fall back
// to a freehand highlight.
TEST(AnnotationCanvasGesturesTest, SnappedDragWhoseWordsWentToAnotherImageCommitsNothing)
{
    GestureCanvas test(AnnotationTool::Highlight, 4, threeLines());

    Pointer::press(*test.canvas, onFirstWord);
    Pointer::move(*test.canvas, onLastWord);
    // Shows that the drag had got as far as a draft, so the empty result at the end comes from the
    // lost words.
    ASSERT_TRUE(test.canvas->draftLayer());
    ASSERT_TRUE(test.recognizer.cache(plainImage(10, 10)));
    Pointer::release(*test.canvas, onLastWord);

    EXPECT_TRUE(test.calls.layers.empty());
}

// A click made too early is kept until the words arrive and then becomes a box, as if they had
// been there from the start.
TEST(AnnotationCanvasGesturesTest, WordClickBeforeRecognitionEndsAddsTheBoxWhenItEnds)
{
    auto waiting = GestureCanvas::waitingForWords(AnnotationTool::Redact, threeLines());
    GestureCanvas& test = *waiting;
    // Gives each handed-over list back to the canvas, as its owner would, so the selection at the
    // end is checked against the returned layers.
    test.adoptProposals();

    // Moving by 3 points each way is still a click on the word, not a box drag.
    Pointer::drag(*test.canvas, {onFirstWord, onFirstWord + QPointF(3, -3)});
    EXPECT_TRUE(test.calls.layers.empty());
    test.recognizer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.calls.layers.empty(); }, 10'000));

    ASSERT_EQ(test.calls.layers.size(), 1u);
    const RedactLayer* box = test.calls.layers[0][0].redact();
    ASSERT_TRUE(box);
    EXPECT_TRUE(Geometry::equal(box->rect, QRectF(97, 97, 66, 26)));
    EXPECT_EQ(test.canvas->selectedRedactID(), box->id()) << "kept when the layers come back";
    // The pair belongs to the click; adding the box later opens no interaction of its own.
    EXPECT_EQ(test.calls.interactions, (std::vector<bool>{true, false}));
}

// The click is at (800, 500) in the image, far from the text. The second point is already in image
// pixels and lies 15 below the first line and 5 above the second: close, but still a miss. Each
// miss beeps once and adds nothing.
TEST(AnnotationCanvasGesturesTest, WordClickThatMissesEveryWordBeeps)
{
    GestureCanvas test(AnnotationTool::Redact, 4, threeLines());

    Pointer::click(*test.canvas, {400, 250});
    test.canvas->redactWord({132, 135});

    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(test.calls.beeps, 2);
    EXPECT_EQ(test.canvas->selectedRedactID(), std::nullopt);
}

// The margin around a word grows with its height and is equal on all sides: 2 pixels for a height
// of 10, making 50 × 10 into 54 × 14, and 6 for a height of 40, making 50 × 40 into 62 × 52. The
// words of height 20 used elsewhere here get 3.
TEST(AnnotationCanvasGesturesTest, WordBoxesReachAFractionOfTheirHeightBeyondTheWordOnTop)
{
    struct Case
    {
        QRectF word;
        QRectF box;
    };
    for (const Case& c : {Case{QRectF(100, 100, 50, 10), QRectF(98, 98, 54, 14)},
                          Case{QRectF(100, 100, 50, 40), QRectF(94, 94, 62, 52)}}) {
        // The lone word also serves as its own line box.
        GestureCanvas test(AnnotationTool::Redact, 4, Words{{c.word, c.word}});
        const ArrowLayer below(red, 2, {0, 0}, {10, 10});
        // A layer that is already there shows that the hand-over is the whole list, with the old
        // layer kept first and the new box after it.
        test.canvas->setLayers({below});

        test.canvas->redactWord(Geometry::center(c.word));

        ASSERT_EQ(test.calls.layers.size(), 1u);
        ASSERT_EQ(test.calls.layers[0].size(), 2u);
        EXPECT_EQ(test.calls.layers[0][0], AnyAnnotationLayer(below));
        const RedactLayer* box = test.calls.layers[0][1].redact();
        ASSERT_TRUE(box);
        EXPECT_TRUE(Geometry::equal(box->rect, c.box));
        EXPECT_EQ(box->rotation, 0);
        EXPECT_EQ(test.canvas->selectedRedactID(), box->id());
    }
}

// Recognition can outlast the canvas that asked for it. Its late result must then neither hand
// over a box nor beep.
TEST(AnnotationCanvasGesturesTest, WordRedactionWhoseCanvasIsGoneHandsNothingOver)
{
    auto waiting = GestureCanvas::waitingForWords(AnnotationTool::Redact, threeLines());
    GestureCanvas& test = *waiting;
    Pointer::click(*test.canvas, onFirstWord);
    // Copied while the canvas still exists, because the image is needed afterwards to ask the
    // recogniser whether its words have arrived.
    QImage image = *test.canvas->baseImage();

    test.canvas.reset();
    test.recognizer.release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return test.recognizer.recognizer().cachedWords(image).has_value(); }, 10'000));
    // Gives a late continuation its chance to run; without it the empty record could merely mean
    // that nothing had run yet.
    QCoreApplication::processEvents();

    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(test.calls.beeps, 0);
}

TEST(AnnotationCanvasGesturesTest, HoverOutlinesTheWordTheRedactToolWouldTake)
{
    auto waiting = GestureCanvas::waitingForWords(AnnotationTool::Redact, threeLines());
    GestureCanvas& test = *waiting;
    // With no button held the move is a hover and not part of a drag.
    Pointer::move(*test.canvas, onFirstWord, Qt::NoButton);
    EXPECT_EQ(test.canvas->hoveredWord(), std::nullopt) << "never before the words are cached";
    test.recognizer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.canvas->words().has_value(); }, 10'000));

    // Between the first two words of the first line, nearer the second.
    Pointer::move(*test.canvas, {83, 52}, Qt::NoButton);
    // View (83, 52) is (166, 104) in the image: 6 pixels past the first word, which ends at 160,
    // and 4 before the second, which starts at 170. In a gap on a line the nearer word is taken.
    const std::optional<QRectF> between = test.canvas->hoveredWord();
    Pointer::move(*test.canvas, {65, 85}, Qt::NoButton);
    // View (65, 85) is (130, 170) in the image, midway between the bottom of the second line at
    // 160 and the top of the third at 180, so it is on no line.
    const std::optional<QRectF> offText = test.canvas->hoveredWord();
    Pointer::move(*test.canvas, onFirstWord, Qt::NoButton);

    ASSERT_TRUE(between);
    EXPECT_TRUE(Geometry::equal(*between, QRectF(170, 100, 60, 20)));
    EXPECT_EQ(offText, std::nullopt);
    ASSERT_TRUE(test.canvas->hoveredWord());
    EXPECT_TRUE(Geometry::equal(*test.canvas->hoveredWord(), QRectF(100, 100, 60, 20)));
}

TEST(AnnotationCanvasGesturesTest, HoverIsNeverOverARedactionBoxAndEndsOnLeaveOrAnotherTool)
{
    GestureCanvas test(AnnotationTool::Redact, 4, threeLines());
    // Covers 90–170 × 90–130 in the image and with it the first word. The third word starts at
    // 240, so view (135, 55), which is (270, 110) in the image, can still be hovered.
    test.canvas->setLayers({RedactLayer(QRectF(90, 90, 80, 40))});

    Pointer::move(*test.canvas, onFirstWord, Qt::NoButton);
    EXPECT_EQ(test.canvas->hoveredWord(), std::nullopt);
    Pointer::move(*test.canvas, {135, 55}, Qt::NoButton);
    EXPECT_TRUE(test.canvas->hoveredWord());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(test.canvas.get(), &leave);
    EXPECT_EQ(test.canvas->hoveredWord(), std::nullopt);

    // The leave has just ended the hover, so it is set up anew before the tool changes are tried.
    Pointer::move(*test.canvas, {135, 55}, Qt::NoButton);
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    EXPECT_TRUE(test.canvas->hoveredWord()) << "the same tool again keeps it";
    test.canvas->setCurrentTool(AnnotationTool::Arrow);
    EXPECT_EQ(test.canvas->hoveredWord(), std::nullopt);
    Pointer::move(*test.canvas, {135, 55}, Qt::NoButton);
    EXPECT_EQ(test.canvas->hoveredWord(), std::nullopt) << "only the redact tool hovers";
}

TEST(AnnotationCanvasGesturesTest, InteractionBracketsEveryLeftPressAndOtherButtonsDoNothing)
{
    GestureCanvas test(AnnotationTool::Pen);

    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Pointer::press(*test.canvas, {10, 10}, button);
        Pointer::move(*test.canvas, {30, 30}, button);
        Pointer::release(*test.canvas, {30, 30}, button);
    }
    EXPECT_TRUE(test.calls.interactions.empty());
    Pointer::drag(*test.canvas, stroke);
    test.canvas->setCurrentTool(AnnotationTool::Text);
    Pointer::click(*test.canvas, {100, 100});
    Pointer::click(*test.canvas, {100, 100});

    // Three pairs: the pen drag, the click that opens a text field and the click that closes it.
    // The right and middle buttons have added none.
    EXPECT_EQ(test.calls.interactions, (std::vector<bool>{true, false, true, false, true, false}));
    // This is the pen stroke; the field closed without any text adds no layer.
    EXPECT_EQ(test.calls.layers.size(), 1u);
}

// A gesture loses its release when the canvas is deleted or hidden, or when another press comes
// first. The interaction must still be closed, or whoever listens would wait for its end, and the
// unfinished stroke must not be handed over.
TEST(AnnotationCanvasGesturesTest, GestureWhoseReleaseNeverComesEndsWithoutAHandOver)
{
    enum class Loss
    {
        Deleted,
        Hidden,
        NewPress,
    };
    for (Loss loss : {Loss::Deleted, Loss::Hidden, Loss::NewPress}) {
        GestureCanvas test(AnnotationTool::Pen);
        // Hiding a widget that was never shown sends it no hide event, so the Hidden case needs a
        // visible canvas.
        test.canvas->show();
        Pointer::press(*test.canvas, {10, 10});
        Pointer::move(*test.canvas, {20, 20});

        switch (loss) {
        case Loss::Deleted:
            // The record belongs to the fixture and outlives the canvas, so a call made during the
            // destruction can still be read below.
            test.canvas.reset();
            break;
        case Loss::Hidden:
            test.canvas->hide();
            // This release comes after the gesture has already ended and must change nothing.
            Pointer::release(*test.canvas, {30, 30});
            break;
        case Loss::NewPress:
            Pointer::press(*test.canvas, {40, 40});
            break;
        }

        EXPECT_TRUE(test.calls.layers.empty()) << int(loss);
        // A new press first ends the old gesture and then opens its own, which is still under way
        // at this point; hence the third entry.
        const std::vector<bool> expected =
            loss == Loss::NewPress ? std::vector<bool>{true, false, true} : std::vector<bool>{true, false};
        EXPECT_EQ(test.calls.interactions, expected) << int(loss);
    }
}

// A drag whose press the canvas never had (it came while the picture was loading, or the page under
// the pointer went away) draws from its first move over the canvas; a move without the left button
// draws nothing.
TEST(AnnotationCanvasGesturesTest, ADragWhosePressCameBeforeTheCanvasDrawsFromItsFirstMove)
{
    GestureCanvas test(AnnotationTool::Pen);
    // The right button must not start the late stroke, so there is no (80, 80) among the points
    // below.
    Pointer::move(*test.canvas, {40, 40}, Qt::RightButton);
    Pointer::move(*test.canvas, {50, 50});
    Pointer::move(*test.canvas, {120, 60});
    Pointer::release(*test.canvas, {200, 80});

    ASSERT_EQ(test.calls.layers.size(), 1u);
    ASSERT_EQ(test.calls.layers[0].size(), 1u);
    const PenLayer* pen = test.calls.layers[0][0].pen();
    ASSERT_NE(pen, nullptr);
    // The move to (50, 50) takes the place of the missing press, and the release supplies the last
    // point.
    EXPECT_EQ(pen->points, (QList<QPointF>{{100, 100}, {240, 120}, {400, 160}}));
    // The late start opens an interaction too, and the release closes it.
    EXPECT_EQ(test.calls.interactions, (std::vector<bool>{true, false}));
}
