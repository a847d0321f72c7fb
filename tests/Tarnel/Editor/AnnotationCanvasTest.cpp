/*
 * Checks an annotation canvas on its own, with its reports recorded in test.calls and text
 * recognition faked, so that a test can play the canvas's owner. Edits leave the canvas as a
 * reported layer list, and the owner hands a list back through setLayers, which is also where
 * selections are kept or cleared. Selection reports arrive a turn of the event loop later, so
 * tests that expect one call nextTurn before reading the record. Other tests cover coordinate
 * mapping, the base image, the start of recognition and the comparison of colours and overlays.
 */
#include "Tarnel/Editor/AnnotationCanvas.h"

#include "CanvasTesting.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Lets the deferred selection reports arrive.
void nextTurn()
{
    // No event loop runs inside a test body, so without this call a queued selection report would
    // still be waiting when the test looks for it.
    QCoreApplication::processEvents();
}

// One row of the mapping test: the canvas's set-up, the scale expected from it, and two points
// that must map onto each other in both directions.
struct MappingCase
{
    QSize view;
    std::optional<QRectF> shotRect;
    // None: the canvas has no image.
    int imageWidth;
    // Image pixels per view point: the image width divided by the width of shotRect, or of the
    // view if there is none. 1000 / 500 gives 2 and 1000 / 250 gives 4; without an image the scale
    // is 1.
    double scale;
    QPointF viewPoint;
    QPointF imagePoint;
};

class MappingTest : public ::testing::TestWithParam<MappingCase>
{};

TEST_P(MappingTest, MapsViewPointsToImagePixelsAndBack)
{
    const MappingCase& c = GetParam();
    // An image is 100 pixels high whatever the view's height, so the expected scales follow from
    // the widths alone.
    TestCanvas test(c.view, c.imageWidth > 0 ? QSize(c.imageWidth, 100) : QSize());
    if (c.shotRect)
        test.canvas->setOverlay(overlayAt(*c.shotRect));

    EXPECT_DOUBLE_EQ(test.canvas->scale(), c.scale);
    EXPECT_EQ(test.canvas->toImage(c.viewPoint), c.imagePoint);
    EXPECT_EQ(test.canvas->toView(c.imagePoint), c.viewPoint);
}

// The top left corner of shotRect is the image's origin. In the third row (110, 60) lies (10, 10)
// past the corner (100, 50), which at scale 4 is pixel (40, 40). The last row shows that the
// corner is subtracted even without an image.
INSTANTIATE_TEST_SUITE_P(
    Canvas, MappingTest,
    ::testing::Values(MappingCase{{500, 300}, {}, 1000, 2, {10, 20}, {20, 40}},
                      MappingCase{{500, 300}, QRectF(100, 50, 250, 125), 1000, 4, {100, 50}, {0, 0}},
                      MappingCase{{500, 300}, QRectF(100, 50, 250, 125), 1000, 4, {110, 60}, {40, 40}},
                      // A reference under one point wide counts as one point.
                      MappingCase{{500, 300}, QRectF(0, 0, 0.5, 1), 10, 10, {1, 2}, {10, 20}},
                      MappingCase{{300, 200}, {}, 0, 1, {7, 9}, {7, 9}},
                      MappingCase{{300, 200}, QRectF(20, 30, 100, 50), 0, 1, {20, 30}, {0, 0}}));

TextLayer note(QPointF position = QPointF(200, 100))
{
    return TextLayer(QStringLiteral("note"), RGBA{0, 0, 1, 1}, 40, position);
}

// The tests pass this layer to beginEditing and to no layer list, so the canvas knows it through
// its open field alone.
TextLayer newText()
{
    return TextLayer(QString(), RGBA{1, 0, 0, 1}, 40, QPointF(300, 200));
}

// A canvas whose image has one recognised word, cached.
struct CanvasWithWord : TestCanvas
{
    CanvasWithWord()
    {
        recognizer.setWords({{wordRect, QRectF(80, 90, 300, 40)}});
        // The words are stored for the very image the canvas shows, so redactWord can find them at
        // once and the tests need not wait for a recognition.
        EXPECT_TRUE(recognizer.cache(*canvas->baseImage()));
    }

    // Initialised before the constructor's body runs, so setWords gets the finished rectangle. The
    // tests redact at (120, 110), which lies inside its 100 to 160 by 100 to 120.
    const QRectF wordRect{100, 100, 60, 20};
};

} // namespace

TEST(AnnotationCanvasTest, StartsWithThePenPlainRedAndWidthTwo)
{
    TestCanvas test;

    EXPECT_EQ(test.canvas->currentTool(), AnnotationTool::Pen);
    EXPECT_EQ(test.canvas->currentColor(), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(test.canvas->lineWidth(), 2);
    EXPECT_EQ(test.canvas->focusPolicy(), Qt::StrongFocus);
}

TEST(AnnotationCanvasTest, OverlaysCompareExactly)
{
    const AnnotationCanvas::Overlay overlay{QRectF(10, 20, 300, 200),   QRectF(12, 22, 296, 196),
                                            OverlayEffect::Confetti,    QSizeF(800, 600),
                                            QRectF(100, 100, 600, 400), 0.5};
    AnnotationCanvas::Overlay nudged = overlay;
    // QRectF's own == is fuzzy and takes widths of 300 and 300 + 1e-12 as equal, so the overlays
    // differ only if their coordinates are compared exactly.
    nudged.shotRect.setWidth(300 + 1e-12);

    EXPECT_EQ(overlay, AnnotationCanvas::Overlay(overlay));
    EXPECT_NE(overlay, nudged);
}

// Both methods return a new list and leave the canvas's own layers alone, which is why the lookups
// at the end still find the unedited original. With two layers sharing one id, replaceText passes
// over the redaction, while replaceLayer swaps both and yields the edited text twice.
TEST(AnnotationCanvasTest, ReplaceTextLeavesOtherKindsWithTheIdWhileReplaceLayerTakesThem)
{
    TestCanvas test;
    const TextLayer original = note();
    const RedactLayer sharingId = withId(RedactLayer(QRectF(0, 0, 10, 10)), original.id());
    test.canvas->setLayers({sharingId, original});
    TextLayer edited = original;
    edited.text = QStringLiteral("edited");

    EXPECT_EQ(test.canvas->replaceText(edited), (Layers{sharingId, edited}));
    EXPECT_EQ(test.canvas->replaceLayer(original.id(), edited), (Layers{edited, edited}));
    EXPECT_EQ(test.canvas->textLayer(original.id()), original);
    EXPECT_EQ(test.canvas->redactLayer(original.id()), sharingId);
    EXPECT_EQ(test.canvas->textLayer(QUuid::createUuid()), std::nullopt);
}

// Equal cache keys mean that two QImages share the same pixel data, so they show that nothing was
// converted or copied. The RGB32 image has to be converted, and the second call must return the
// first call's result. Each setBaseImage has to drop the previous result, or the last call would
// still return an image.
TEST(AnnotationCanvasTest, DrawingImageIsMadeOnceAndADrawableBaseComesBackItself)
{
    TestCanvas test;
    QImage bitmap = plainImage(40, 30);
    bitmap.setColorSpace(QColorSpace::SRgb);
    QImage decoded(40, 30, QImage::Format_RGB32);
    decoded.fill(Qt::darkCyan);

    test.canvas->setBaseImage(bitmap);
    const std::optional<QImage> itself = test.canvas->drawingImage();
    test.canvas->setBaseImage(decoded);
    const std::optional<QImage> first = test.canvas->drawingImage();
    const std::optional<QImage> second = test.canvas->drawingImage();
    test.canvas->setBaseImage(std::nullopt);
    const std::optional<QImage> none = test.canvas->drawingImage();

    ASSERT_TRUE(itself && first && second);
    EXPECT_EQ(itself->cacheKey(), bitmap.cacheKey());
    EXPECT_EQ(first->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(first->pixelColor(5, 5), QColor(Qt::darkCyan));
    EXPECT_EQ(second->cacheKey(), first->cacheKey());
    EXPECT_EQ(none, std::nullopt);
}

// A new redaction box stays selected while the owner's list does not yet contain it. Handing back
// the reported list ends that protection, and repeating the equal list changes nothing. The later
// list without the box therefore clears its selection at once, while the text, still listed, stays
// selected.
TEST(AnnotationCanvasTest, EqualLayersKeepBothSelectionsAndEndTheNewBoxesProtection)
{
    CanvasWithWord test;
    const TextLayer selected = note();
    test.canvas->setLayers({selected});
    test.canvas->setSelectedTextID(selected.id());
    test.canvas->redactWord(QPointF(120, 110));
    ASSERT_EQ(test.calls.layers.size(), 1u);
    const Layers adopted = test.calls.layers[0];
    const QUuid box = adopted.back().id();

    test.canvas->setLayers(adopted);
    test.canvas->setLayers(adopted);
    EXPECT_EQ(test.canvas->selectedTextID(), selected.id());
    EXPECT_EQ(test.canvas->selectedRedactID(), box);
    test.canvas->setLayers({selected});

    EXPECT_EQ(test.canvas->selectedRedactID(), std::nullopt) << "no longer protected once it had arrived";
    EXPECT_EQ(test.canvas->selectedTextID(), selected.id());
}

// The first list without the new box may be one the owner made before it took the box in, so the
// selection outlasts it. That uses up the protection, and the second such list clears the
// selection.
TEST(AnnotationCanvasTest, MissingNewRedactionBoxStaysSelectedExactlyOnce)
{
    CanvasWithWord test;

    test.canvas->redactWord(QPointF(120, 110));
    const std::optional<QUuid> box = test.canvas->selectedRedactID();
    test.canvas->setLayers({});
    const std::optional<QUuid> afterFirst = test.canvas->selectedRedactID();
    test.canvas->setLayers({});

    ASSERT_TRUE(box);
    EXPECT_EQ(afterFirst, box);
    EXPECT_EQ(test.canvas->selectedRedactID(), std::nullopt);
}

TEST(AnnotationCanvasTest, MissingSelectedTextIsClearedAndReportedOnTheNextTurn)
{
    TestCanvas test;
    const TextLayer selected = note();
    test.canvas->setLayers({selected});
    test.canvas->setSelectedTextID(selected.id());
    nextTurn();
    // Drops the report of the selection made above, so that the final comparison sees the clearing
    // alone.
    test.calls.selections.clear();

    test.canvas->setLayers({});
    EXPECT_EQ(test.canvas->selectedTextID(), std::nullopt);
    EXPECT_TRUE(test.calls.selections.empty()) << "not inside the owner's own assignment";
    nextTurn();

    EXPECT_EQ(test.calls.selections, (std::vector<std::optional<TextLayer>>{std::nullopt}));
}

// The new text's id is missing from the list, yet this must not count as a deletion: the text has
// not been committed and exists in the field only.
TEST(AnnotationCanvasTest, MissingSelectedTextIsKeptWhileANewTextsFieldIsOpen)
{
    TestCanvas test;
    const TextLayer typed = newText();
    test.canvas->beginEditing(typed, true);

    test.canvas->setLayers({note()});

    EXPECT_EQ(test.canvas->selectedTextID(), typed.id());
}

// The edited text is in no layer list, so its report has to take the layer from the field.
// Deselecting and reselecting within one turn still gives two reports in order; they are not
// merged into the final state.
TEST(AnnotationCanvasTest, SelectingTheTextBeingEditedReportsTheFieldsLayer)
{
    TestCanvas test;
    const TextLayer typed = newText();

    test.canvas->beginEditing(typed, true);
    nextTurn();
    test.canvas->setSelectedTextID(std::nullopt);
    test.canvas->setSelectedTextID(typed.id());
    nextTurn();

    EXPECT_EQ(test.calls.selections, (std::vector<std::optional<TextLayer>>{typed, std::nullopt, typed}));
}

TEST(AnnotationCanvasTest, SelectingTheSameTextAgainReportsNothing)
{
    TestCanvas test;
    const TextLayer selected = note();
    test.canvas->setLayers({selected});

    test.canvas->setSelectedTextID(selected.id());
    test.canvas->setSelectedTextID(selected.id());
    nextTurn();

    EXPECT_EQ(test.calls.selections, (std::vector<std::optional<TextLayer>>{selected}));
}

TEST(AnnotationCanvasTest, CanvasDeletedBeforeItsSelectionReportReportsNothing)
{
    TestCanvas test;
    const TextLayer selected = note();
    test.canvas->setLayers({selected});

    test.canvas->setSelectedTextID(selected.id());
    // The report is already queued here. The record belongs to test and outlives the canvas, so a
    // late report would show up in it.
    test.canvas.reset();
    nextTurn();

    EXPECT_TRUE(test.calls.selections.empty());
}

TEST(AnnotationCanvasTest, SwitchingToATextAwareToolStartsOneRecognition)
{
    TestCanvas test;
    // Keeps the recognition unfinished, so that the switch to Highlight meets a running one. After
    // the release, words() has a value and the switch to Blur meets a finished one.
    test.recognizer.hold();

    test.canvas->setCurrentTool(AnnotationTool::Redact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.recognizer.count() == 1; }, 10'000));
    test.canvas->setCurrentTool(AnnotationTool::Pen);
    test.canvas->setCurrentTool(AnnotationTool::Highlight);
    test.recognizer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.canvas->words().has_value(); }, 10'000));
    test.canvas->setCurrentTool(AnnotationTool::Blur);
    test.canvas->setCurrentTool(AnnotationTool::Arrow);
    // Gives a recognition started by mistake the chance to be counted before the count is checked.
    FakeRecognizer::settle();

    EXPECT_EQ(test.recognizer.count(), 1) << "joined while running, then cached";
}

TEST(AnnotationCanvasTest, ToolsThatIgnoreTextStartNoRecognition)
{
    TestCanvas test;

    for (AnnotationTool tool : {AnnotationTool::Arrow, AnnotationTool::Text, AnnotationTool::Eraser})
        test.canvas->setCurrentTool(tool);
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    test.canvas->setBaseImage(std::nullopt);
    test.canvas->setCurrentTool(AnnotationTool::Pen);
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    FakeRecognizer::settle();

    EXPECT_EQ(test.recognizer.count(), 1) << "only the switch to redact over an image";
}

// The limit itself already counts as different: 0.509 against 0.5 is the same colour, 0.01 against
// 0 is not. Alpha is held to the same limit as the other components.
TEST(AnnotationCanvasTest, SameColorMeansEveryComponentLessThanOneHundredthApart)
{
    const RGBA base{0.5, 0.25, 0.125, 1};

    EXPECT_TRUE(AnnotationCanvas::sameColor(base, base));
    EXPECT_TRUE(AnnotationCanvas::sameColor(base, RGBA{0.509, 0.259, 0.134, 0.991}));
    EXPECT_FALSE(AnnotationCanvas::sameColor(RGBA{0, 0, 0, 1}, RGBA{0.01, 0, 0, 1}));
    EXPECT_FALSE(AnnotationCanvas::sameColor(RGBA{0, 0, 0, 1}, RGBA{0, 0, 0, 0.99}));
}

// A new colour is compared with the canvas's current colour, not with the field's. The field is
// red and the current colour black, so near leaves the field red although it is far from red. The
// green of far is 3/128, which is 2/128 or about 0.016 from near and so over the limit.
TEST(AnnotationCanvasTest, ColourWithinAHundredthLeavesTheOpenFieldAndOneFurtherRestylesIt)
{
    TestCanvas test;
    test.canvas->setCurrentColor(RGBA{0, 0, 0, 1});
    test.canvas->beginEditing(newText(), true);
    TextEditField& field = *test.canvas->editField();
    const QColor before = field.palette().color(QPalette::Text);

    // Binary fractions, so that the distances are exact: 1/128 is near, 1/128 + 1/64 is not.
    const RGBA near{1.0 / 128, 1.0 / 128, 1.0 / 128, 1};
    const RGBA far{1.0 / 128, 3.0 / 128, 1.0 / 128, 1};

    test.canvas->setCurrentColor(near);
    const QColor afterNear = field.palette().color(QPalette::Text);
    test.canvas->setCurrentColor(far);

    EXPECT_EQ(before, QColor(Qt::red)) << "the layer's own colour";
    EXPECT_EQ(afterNear, before);
    EXPECT_EQ(field.palette().color(QPalette::Text), far.toColor());
    EXPECT_EQ(test.canvas->currentColor(), far);
}
