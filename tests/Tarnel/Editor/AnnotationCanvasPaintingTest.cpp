/*
 * Paints the annotation canvas into images and checks its layers, overlay, hover, handles and live
 * strokes by their pixels. paint() renders the canvas without child widgets over magenta, so
 * places it leaves alone can be told from those it paints; expectPixel() and countNear() read the
 * result. Other tests compare a canvas that went through many changes with a new one, or the
 * window's pixels with a whole repaint. Counters of cache rebuilds, blurs and pixelations show
 * when earlier work is reused. Tests with large shots look at what is visible before the
 * background work has ended, and then after it.
 */
#include "CanvasTesting.h"
#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "QuilloryCore/Render/RegionRenderer.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QBackingStore>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the canvas leaves unpainted, the shot's colour and the accent of handles and the hover.
const QColor unpainted(255, 0, 255);
const QColor shot(230, 230, 230);
const QColor black(0, 0, 0);
const QColor accent(0, 200, 0);

// The canvas alone, without its text field, into an image of that pixel ratio.
QImage paint(AnnotationCanvas& canvas, double ratio = 1)
{
    // Sized in device pixels: at ratio 2 a canvas of 200 × 100 gives an image of 400 × 200, and
    // setting the ratio lets the canvas go on painting in view points. The fill has to come before
    // the render, because a new QImage holds uninitialised memory.
    QImage image((QSizeF(canvas.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(unpainted);
    // The empty flags leave out child widgets and the window background; the default flags would
    // draw both, and the background would cover the magenta.
    canvas.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool near(QColor a, QColor b, int tolerance)
{
    // Compared channel by channel, alpha included, so one channel beyond the tolerance is enough
    // to tell two colours apart.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A probe that fails writes the image beside the test log.
void expectPixel(const QImage& image, QPoint at, QColor expected, const QString& scene, int tolerance = 3)
{
    // The position is in the image's own pixels, which are the same as view points when the image
    // was painted at ratio 1.
    const QColor found = image.pixelColor(at);
    if (near(found, expected, tolerance))
        return;
    // Failures with the same scene name write to the same file. The check isn't fatal, so the
    // remaining probes of a scene still run.
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("canvas-%1.png").arg(scene));
    image.save(file);
    ADD_FAILURE() << scene.toStdString() << " at (" << at.x() << ", " << at.y() << "): found "
                  << found.name(QColor::HexArgb).toStdString() << ", expected "
                  << expected.name(QColor::HexArgb).toStdString() << "; image in " << file.toStdString();
}

// For things whose exact place depends on the font or on smoothed edges, where probing one spot
// would be fragile. The wide tolerance also takes in pixels that are slightly blended.
int countNear(const QImage& image, QColor colour, int tolerance = 30)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return count;
}

// Scale 2: 200 × 100 points over a 400 × 200 shot.
struct PaintCanvas : TestCanvas
{
    // Handles and the hover box take the palette's highlight colour. Setting it here lets the
    // tests look for the accent whatever theme the platform has.
    PaintCanvas() : TestCanvas(QSize(200, 100), QSize(400, 200))
    {
        QPalette palette = canvas->palette();
        palette.setColor(QPalette::Highlight, accent);
        canvas->setPalette(palette);
    }
};

struct Probe
{
    QPoint at;
    QColor colour;
};

// arrange brings a new canvas into the state to be painted, and the probes are checked on the one
// image made of it. It may leave a press without its release, which is how a live stroke gets
// painted.
struct Scene
{
    const char* name;
    std::function<void(AnnotationCanvas&)> arrange;
    std::vector<Probe> probes;
};

AnnotationCanvas::Overlay shotAt5025(std::optional<QRectF> screen = {})
{
    // The shot of 400 × 200 is shown in 100 × 50 points, 4 pixels to a point, so image (40, 40)
    // lies at view (60, 35).
    AnnotationCanvas::Overlay overlay = overlayAt(QRectF(50, 25, 100, 50));
    if (screen)
        overlay.screen = *screen;
    return overlay;
}

std::vector<Scene> scenes()
{
    return {
        {"shot-fills-bounds", [](AnnotationCanvas&) {}, {{{1, 1}, shot}, {{198, 98}, shot}}},
        {"overlay-draws-no-shot",
         [](AnnotationCanvas& canvas) {
             // Under an overlay the canvas paints its layers but not the shot, so that area stays
             // magenta. The box lands on view 50–60 × 25–35: (55, 30) is black, while (65, 40) is
             // over the shot but untouched.
             canvas.setOverlay(shotAt5025());
             canvas.setLayers({RedactLayer(QRectF(0, 0, 40, 40))});
         },
         {{{55, 30}, black}, {{65, 40}, unpainted}, {{100, 50}, unpainted}, {{20, 10}, unpainted}}},
        {"pixel-effects-cut-at-screen",
         [](AnnotationCanvas& canvas) {
             // The region would reach view 25–175 × 0–100 but is cut to the screen at 60–140 ×
             // 30–70: black at (100, 50), nothing at (55, 27) or (145, 72). The box at 35–45 ×
             // 25–35 lies outside the screen and is painted all the same.
             canvas.setOverlay(shotAt5025(QRectF(60, 30, 80, 40)));
             canvas.setLayers({RegionLayer(RegionEffect::Redact, {QRectF(-100, -100, 600, 400)}),
                               RedactLayer(QRectF(-60, 0, 40, 40))});
         },
         {{{100, 50}, black}, {{55, 27}, unpainted}, {{145, 72}, unpainted}, {{40, 30}, black}}},
        {"pixel-effects-beneath-others",
         [](AnnotationCanvas& canvas) {
             // The blend comes later in the list, yet it is painted beneath the box: (75, 37) lies
             // in both and stays black. (45, 22) lies in the blend alone, where blending a uniform
             // shot gives back its own colour.
             canvas.setLayers({RedactLayer(QRectF(100, 50, 100, 50)),
                               RegionLayer(RegionEffect::Blend, {QRectF(80, 40, 200, 80)})});
         },
         {{{75, 37}, black}, {{45, 22}, shot}}},
        {"one-point-pen-shows-nothing",
         [](AnnotationCanvas& canvas) {
             // Even at this width a pen stroke shows nothing while the press is its sole point.
             // The release adds the second one, which the test of strokes that never move relies
             // on.
             canvas.setLineWidth(10);
             Pointer::press(canvas, {100, 50});
         },
         {{{100, 50}, shot}}},
        {"one-point-highlighter-shows-a-dot",
         [](AnnotationCanvas& canvas) {
             canvas.setCurrentTool(AnnotationTool::Highlight);
             // Red at 0.4 over grey 230 gives 0.4 × 255 + 0.6 × 230 = 240 in the red channel and
             // 0.6 × 230 = 138 in the other two.
             Pointer::press(canvas, {100, 50});
         },
         {{{100, 50}, QColor(240, 138, 138)}, {{100, 70}, shot}}},
    };
}

} // namespace

TEST(AnnotationCanvasPaintingTest, ScenesPaintTheirLayersInTheFixedOrder)
{
    for (const Scene& scene : scenes()) {
        // A new canvas for each scene, because some scenes leave a gesture under way.
        PaintCanvas test;
        scene.arrange(*test.canvas);

        const QImage image = paint(*test.canvas);

        for (const Probe& probe : scene.probes)
            expectPixel(image, probe.at, probe.colour, QString::fromLatin1(scene.name));
    }
}

// A click or a motionless hold ends as a stroke whose points coincide and so has no length. It
// must still leave a visible dot, on the canvas as well as in the composited image.
TEST(AnnotationCanvasPaintingTest, AStrokeThatNeverMovesLeavesADotOnTheCanvasAndInTheRender)
{
    struct Stroke
    {
        const char* name;
        AnnotationTool tool;
        // Press, moves, release: every pointer event at the same spot.
        std::size_t events;
    };
    const QPointF spot(100, 50);
    const QPointF outside(100, 90);
    for (const Stroke& stroke :
         {Stroke{"pen-click", AnnotationTool::Pen, 1}, Stroke{"pen-held-still", AnnotationTool::Pen, 4},
          Stroke{"highlighter-click", AnnotationTool::Highlight, 1}}) {
        PaintCanvas test;
        // A drag only proposes its layer; the proposal has to be given back to the canvas before
        // layers() holds it and it can be painted.
        test.adoptProposals();
        test.canvas->setCurrentTool(stroke.tool);
        test.canvas->setCurrentColor(RGBA{0, 0, 1, 1});
        test.canvas->setLineWidth(6);
        Pointer::drag(*test.canvas, std::vector<QPointF>(stroke.events, spot));
        ASSERT_EQ(test.canvas->layers().size(), 1u) << stroke.name;

        const QImage onCanvas = paint(*test.canvas);
        const QImage rendered =
            ImageCompositor::composite(*test.canvas->baseImage(), test.canvas->layers(), BeautifyOptions());

        const QString name = QString::fromLatin1(stroke.name);
        // Asks just for a change from the shot's colour, since the pen and the highlighter don't
        // lay the same blue over it.
        EXPECT_FALSE(near(onCanvas.pixelColor(spot.toPoint()), shot, 30)) << stroke.name;
        // The composite is in image pixels, so view (100, 50) is looked up at (200, 100).
        EXPECT_FALSE(near(rendered.pixelColor(test.canvas->toImage(spot).toPoint()), shot, 30))
            << stroke.name;
        // 40 points below the dot, to show that the mark stays near the press.
        expectPixel(onCanvas, outside.toPoint(), shot, name + QStringLiteral("-canvas"));
        expectPixel(rendered, test.canvas->toImage(outside).toPoint(), shot,
                    name + QStringLiteral("-render"));
    }
}

TEST(AnnotationCanvasPaintingTest, TextBeingEditedIsNotPaintedAndOnlyBoxHandlesShowWhileAFieldIsOpen)
{
    PaintCanvas test;
    test.adoptProposals();
    const TextLayer note(QStringLiteral("MMMM"), RGBA{0, 0, 1, 1}, 60, QPointF(200, 100));
    test.canvas->setLayers({note});
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    Pointer::drag(*test.canvas, {{20, 10}, {40, 30}});
    ASSERT_TRUE(test.canvas->selectedRedactID());
    // Selecting the text leaves the box selected, so the handles of both are on show before the
    // field opens.
    test.canvas->setSelectedTextID(note.id());
    // Layers measure in image pixels, so 10 view points are passed as 20, and toView() then gives
    // the place where the handle is painted.
    const TextLayer::Handles handles = note.handles(test.canvas->scale() * 10);
    const QPoint textHandle = test.canvas->toView(handles.right).toPoint();
    const QPoint boxCorner(20, 10);

    const QImage selected = paint(*test.canvas);
    test.canvas->beginEditing(note, false);
    const QImage editing = paint(*test.canvas);

    // The note's blue letters have to be seen first, or finding none during the edit would prove
    // nothing.
    EXPECT_GT(countNear(selected, QColor(0, 0, 255)), 50);
    expectPixel(selected, textHandle, accent, QStringLiteral("text-handle"));
    expectPixel(selected, boxCorner, accent, QStringLiteral("box-handle"));
    // paint() leaves out the field itself, so blue found here would come from the canvas still
    // drawing the note beneath it.
    EXPECT_EQ(countNear(editing, QColor(0, 0, 255)), 0);
    expectPixel(editing, textHandle, shot, QStringLiteral("no-text-handle-while-editing"));
    expectPixel(editing, boxCorner, accent, QStringLiteral("box-handle-while-editing"));
}

TEST(AnnotationCanvasPaintingTest, HoverBoxIsAbsentDuringAShapeDrag)
{
    PaintCanvas test;
    // The word shows at view 50–80 × 50–60 and its line at 40–190 × 45–65. The press at (150, 80)
    // is thus below the line and starts a box away from the hovered word.
    test.recognizer.setWords({{QRectF(100, 100, 60, 20), QRectF(80, 90, 300, 40)}});
    ASSERT_TRUE(test.recognizer.cache(*test.canvas->baseImage()));
    test.canvas->setCurrentTool(AnnotationTool::Redact);
    Pointer::move(*test.canvas, {65, 55}, Qt::NoButton);
    ASSERT_TRUE(test.canvas->hoveredWord());

    const QImage hovering = paint(*test.canvas);
    Pointer::press(*test.canvas, {150, 80});
    const QImage dragging = paint(*test.canvas);

    // The middle of the word is shaded from 230 to a neutral 189; the accent is counted
    // separately, over the whole image.
    expectPixel(hovering, {65, 55}, QColor(189, 189, 189), QStringLiteral("hover"));
    EXPECT_GT(countNear(hovering, accent), 5);
    expectPixel(dragging, {65, 55}, shot, QStringLiteral("hover-during-drag"));
    EXPECT_EQ(countNear(dragging, accent), 0);
}

// After each change, the canvas that has lived through all the earlier ones must paint exactly as
// a new canvas given the same state. A picture wrongly kept from an earlier state shows up as a
// difference.
TEST(AnnotationCanvasPaintingTest, EveryStateOfASequencePaintsAsAFreshCanvasGivenThatState)
{
    PaintCanvas test;
    test.adoptProposals();
    const Layers first{PenLayer(RGBA{1, 0, 0, 1}, 6, {{20, 20}, {180, 120}, {300, 40}}),
                       ArrowLayer(RGBA{0, 0, 1, 1}, 4, {300, 180}, {-40, 120}),
                       TextLayer(QStringLiteral("note"), RGBA{0, 0.5, 0, 1}, 30, QPointF(200, 60))};
    // Begins with the layers of the first list, so going back and forth adds or removes layers
    // while the others stay as they were, as an edit and its undo do.
    Layers second = first;
    second.push_back(BlurLayer({{50, 50}, {250, 150}}, 24));
    second.push_back(RegionLayer(RegionEffect::Pixelate, {QRectF(200, 20, 150, 60)}));
    second.push_back(HighlightLayer(RGBA{1, 1, 0, 1}, {{40, 160}, {360, 160}}, 20));
    // Shows 400 pixels in 120 points, about 3.33 to a point, so the scaling is not by a whole
    // number.
    AnnotationCanvas::Overlay overlay = overlayAt(QRectF(40, 20, 120, 60));
    overlay.effect = OverlayEffect::Confetti;
    overlay.canvas = QSizeF(400, 200);
    overlay.content = QRectF(40, 20, 320, 160);
    overlay.viewScale = 0.5;

    // The ratio applies to the two paints of its own step. The step after the one at ratio 2
    // therefore also tests the return to 1.
    struct Step
    {
        const char* name;
        std::function<void()> change;
        double ratio = 1;
    };
    const std::vector<Step> steps{
        {"layers", [&] { test.canvas->setLayers(first); }},
        {"more-layers", [&] { test.canvas->setLayers(second); }},
        {"undo", [&] { test.canvas->setLayers(first); }},
        {"overlay", [&] { test.canvas->setOverlay(overlay); }},
        // Until a resize rests, the older pictures are stretched (a hidden widget gets its resize
        // with the next paint).
        {"size",
         [&] {
             test.canvas->resize(300, 150);
             paint(*test.canvas);
             QTest::qWait(400);
         }},
        {"ratio", [] {}, 2},
        {"base-image", [&] { test.canvas->setBaseImage(plainImage(400, 200, QColor(90, 140, 200))); }},
        {"no-overlay", [&] { test.canvas->setOverlay(std::nullopt); }},
        {"stroke",
         [&] {
             // The longer list is set again first, so the stroke is added to marks of several
             // kinds.
             test.canvas->setLayers(second);
             Pointer::drag(*test.canvas, {{30, 30}, {60, 80}, {120, 40}});
         }},
    };
    for (const Step& step : steps) {
        step.change();
        const QImage sequence = paint(*test.canvas, step.ratio);

        PaintCanvas fresh;
        // The new canvas gets its size, image and overlay before its first paint, so it has no
        // older pictures that could be stretched.
        fresh.canvas->resize(test.canvas->size());
        fresh.canvas->setBaseImage(test.canvas->baseImage());
        fresh.canvas->setOverlay(test.canvas->overlay());
        fresh.canvas->setLayers(test.canvas->layers());
        const QImage expected = paint(*fresh.canvas, step.ratio);

        // Equal to the last bit, with no tolerance. This also needs the confetti to fall the same
        // way on two canvases that have the same overlay.
        EXPECT_TRUE(sequence == expected) << step.name;
        if (sequence != expected)
            sequence.save(
                QDir::current().absoluteFilePath(QStringLiteral("canvas-sequence-%1.png").arg(step.name)));
    }
    // Setting layers from outside is not reported back, so the final stroke accounts for the one
    // hand-over.
    EXPECT_EQ(test.calls.layers.size(), 1u);
}

TEST(AnnotationCanvasPaintingTest, RepaintsAndLiveStrokesNeitherScaleNorBlurNorPixelateAgain)
{
    PaintCanvas test;
    test.canvas->setLayers({PenLayer(RGBA{1, 0, 0, 1}, 6, {{20, 20}, {180, 120}}),
                            BlurLayer({{50, 50}, {250, 150}}, 24),
                            RegionLayer(RegionEffect::Pixelate, {QRectF(200, 20, 150, 60)})});
    // The first paint may have to make the pictures, so counting starts after it.
    paint(*test.canvas);
    const auto counters = [&] {
        // The canvas counts its own rebuilds, but the blur and pixelation counts are shared by the
        // whole process, so readings are compared with earlier readings and not with zero.
        return std::array{test.canvas->cacheRebuildsForTesting(), BlurBrush::computationsForTesting(),
                          RegionRenderer::pixelationsForTesting()};
    };

    const auto afterFirstPaint = counters();
    for (int i = 0; i < 100; ++i)
        paint(*test.canvas);
    const auto afterRepaints = counters();
    std::vector<std::array<int, 3>> strokeChanges;
    for (AnnotationTool tool : {AnnotationTool::Pen, AnnotationTool::Highlight, AnnotationTool::Blur}) {
        test.canvas->setCurrentTool(tool);
        Pointer::press(*test.canvas, {10, 10});
        paint(*test.canvas);
        // Read once the press has been painted: starting a stroke may cost a rebuild, but the 20
        // moves that follow must not.
        const auto strokeStarted = counters();
        for (int i = 1; i <= 20; ++i) {
            Pointer::move(*test.canvas, {10.0 + 8 * i, 10.0 + 3 * i});
            paint(*test.canvas);
        }
        strokeChanges.push_back(counters());
        EXPECT_EQ(strokeChanges.back(), strokeStarted) << int(tool);
        // The same spot as the last move, 10 + 8 × 20 and 10 + 3 × 20.
        Pointer::release(*test.canvas, {170, 70});
    }

    EXPECT_EQ(afterRepaints, afterFirstPaint);
}

// Holds an offscreen render open on another thread and paints meanwhile. The paint includes
// sparkles and ink, and must finish without waiting for that render.
TEST(AnnotationCanvasPaintingTest, PaintWithDecorationsAndInkEndsWhileAnotherThreadRenders)
{
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are guarded by the mutex: this one tells the test that the render has reached its
    // drawing callback, the next one lets the callback return.
    bool entered = false;
    bool released = false;
    // Atomic because the test reads it without the mutex while the other thread may be setting it.
    std::atomic<bool> renderEnded = false;
    std::thread render([&] {
        ImageCompositor::renderOffscreen(QSizeF(5120, 2880), 1, [&](QPainter&) {
            // Waiting gives up the mutex, so the test can take it to set released. The limit of 10
            // seconds turns a paint that is blocked by the render into a failed check instead of a
            // hang: the render then ends first and renderEnded is already true.
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        });
        renderEnded = true;
    });
    {
        std::unique_lock lock(mutex);
        // The paint may start only when the render is known to be under way, or the two might not
        // overlap at all.
        changed.wait(lock, [&] { return entered; });
    }
    PaintCanvas test;
    InkDrawing ink;
    ink.strokes.push_back({QTransform(), RGBA{0, 0, 1, 1}, {{{0, 0}, {6, 6}, 1}, {{100, 100}, {6, 6}, 1}}});
    test.canvas->setLayers({DrawingLayer(ink.encode(), QRectF(20, 20, 100, 100))});
    AnnotationCanvas::Overlay overlay = overlayAt(QRectF(0, 0, 200, 100));
    overlay.effect = OverlayEffect::Sparkles;
    overlay.canvas = QSizeF(400, 200);
    overlay.content = QRectF(40, 20, 320, 160);
    overlay.viewScale = 0.5;
    test.canvas->setOverlay(overlay);

    const QImage image = paint(*test.canvas);
    // Must be read before the render is let go; later it would say nothing about which ended
    // first.
    const bool paintedFirst = !renderEnded;
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // Joined before the checks, and no fatal assertion stands between start and join: leaving the
    // test with a joinable thread would terminate the program.
    render.join();

    EXPECT_TRUE(paintedFirst);
    // The ink must really be there, so that a paint which skipped the drawing doesn't count as
    // having finished in time.
    EXPECT_GT(countNear(image, QColor(0, 0, 255)), 20);
}

// A shot too large to scale or blur within a frame: the paint never waits for either. The scaled
// shot comes from the background on a later turn of the event loop (the first paint shows none);
// a blur mark shows plain grey until the blurred copy, started with the image, is there.
TEST(AnnotationCanvasPaintingTest, LargeShotIsScaledAndBlurredInTheBackground)
{
    // Read before the canvas exists, because the blur is started together with the image.
    const int blurs = BlurBrush::computationsForTesting();
    // 2800 pixels over 200 points make 14 to a point. The blur mark, 1050–1350 in the image, thus
    // shows at about 75–96 and holds the probe at y 86, while the one at y 20 lies outside it.
    TestCanvas test(QSize(200, 100), QSize(2800, 1600));
    test.canvas->setLayers({BlurLayer({{0, 1200}, {2800, 1200}}, 300)});

    const QImage first = paint(*test.canvas);
    expectPixel(first, QPoint(100, 20), unpainted, QStringLiteral("large-first"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return test.canvas->effectCopiesReady(); }, 60'000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The canvas is not on screen and gets no paint events, so the condition paints by
            // itself to let it take up what the background has finished.
            paint(*test.canvas);
            return test.canvas->shotReadyForTesting();
        },
        60'000));

    const QImage later = paint(*test.canvas);
    expectPixel(later, QPoint(100, 20), shot, QStringLiteral("large-later"));
    // The blurred copy of a uniform shot is the shot's colour.
    expectPixel(later, QPoint(100, 86), shot, QStringLiteral("large-blurred"));
    // One blur, however many paints the waiting took.
    EXPECT_EQ(BlurBrush::computationsForTesting(), blurs + 1);
}

// Over a large shot, a new picture's memory takes frames to touch: the first paint draws the marks
// directly, and their picture, made in the background, shows them the same.
TEST(AnnotationCanvasPaintingTest, LargeShotsMarksShowOnTheFirstPaintWhileTheirPictureIsMade)
{
    TestCanvas test(QSize(200, 100), QSize(2800, 1600));
    // At 14 pixels to a point the line lies at view y 57 and is a little over 4 points thick.
    test.canvas->setLayers({PenLayer(RGBA{1, 0, 0, 1}, 60, {{200, 800}, {2600, 800}})});
    const int rebuilds = test.canvas->cacheRebuildsForTesting();
    const QColor red(255, 0, 0);

    const QImage first = paint(*test.canvas);
    // The marks are already on this paint although no picture has been made for them.
    EXPECT_EQ(test.canvas->cacheRebuildsForTesting(), rebuilds);
    expectPixel(first, QPoint(100, 57), red, QStringLiteral("large-first-mark"));
    // The scaled shot and the three layer pictures.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            paint(*test.canvas);
            return test.canvas->shotReadyForTesting() && test.canvas->cacheRebuildsForTesting() >= rebuilds + 4;
        },
        60'000));

    const QImage later = paint(*test.canvas);
    expectPixel(later, QPoint(100, 57), red, QStringLiteral("large-later-mark"));
    // Compares the whole extent of the mark and not just one spot, so the change from direct
    // drawing to the picture doesn't alter how it looks.
    EXPECT_EQ(countNear(later, red), countNear(first, red));
}

// While the size keeps changing, the pictures made for the older size are stretched; once it rests,
// they are made for the new size.
TEST(AnnotationCanvasPaintingTest, AResizeStretchesThePicturesUntilTheSizeRests)
{
    PaintCanvas test;
    test.canvas->setLayers({PenLayer(RGBA{1, 0, 0, 1}, 6, {{20, 20}, {180, 120}})});
    paint(*test.canvas);
    const int rebuilds = test.canvas->cacheRebuildsForTesting();

    // Ten sizes from 210 × 105 to 300 × 150, painted straight after one another so that the size
    // never rests in between.
    for (int width = 210; width <= 300; width += 10) {
        test.canvas->resize(width, width / 2);
        paint(*test.canvas);
    }
    EXPECT_EQ(test.canvas->cacheRebuildsForTesting(), rebuilds);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The size no longer changes, so after a pause one of these paints finds the pictures
            // made anew.
            paint(*test.canvas);
            return test.canvas->cacheRebuildsForTesting() > rebuilds;
        },
        5'000));
}

TEST(AnnotationCanvasPaintingTest, AStandInShowsALargeShotUntilTheCanvasHasScaledIt)
{
    // Differs from both the shot's grey and the magenta, so a probe tells which of the three is on
    // show.
    const QColor standIn(10, 120, 10);
    TestCanvas test(QSize(200, 100), QSize(2800, 1600));
    // The shot is shown 200 points wide, so a picture of 190 has to be stretched to take its
    // place.
    test.canvas->setShotStandIn(plainImage(190, 109, standIn));

    expectPixel(paint(*test.canvas), QPoint(100, 20), standIn, QStringLiteral("stand-in"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            paint(*test.canvas);
            return test.canvas->shotReadyForTesting();
        },
        60'000));
    expectPixel(paint(*test.canvas), QPoint(100, 20), shot, QStringLiteral("stand-in-replaced"));
}

// The canvas repaints only what each gesture changes: after every step of a session of strokes,
// shapes, box drags, an erasure and an undo, the window's own pixels (its backing store: a grab
// would paint everything anew) equal a whole new paint of the canvas in that state.
TEST(AnnotationCanvasPaintingTest, PartialRepaintsLeaveTheWindowAsAWholePaintWould)
{
    TestCanvas test(QSize(300, 200), QSize(600, 400));
    QImage shotPixels(600, 400, QImage::Format_RGBA8888_Premultiplied);
    // Neighbouring pixels differ in colour, so a patch that is repainted at a wrong offset shows
    // up where a plain shot would hide it.
    for (int y = 0; y < shotPixels.height(); ++y) {
        for (int x = 0; x < shotPixels.width(); ++x)
            shotPixels.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
    test.canvas->setBaseImage(shotPixels);
    test.adoptProposals();
    test.canvas->setLineWidth(6);
    AnnotationCanvas& canvas = *test.canvas;
    canvas.show();
    // The backing store has usable content only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QTest::qWait(50);

    const auto compare = [&](const std::string& step) {
        // Lets pending update requests be carried out, since the backing store changes only when
        // they are.
        QTest::qWait(30);
        // Relies on a platform whose backing store paints into a QImage. The copy is cut to the
        // canvas and has its own memory, so later paints don't change it.
        const QImage shown = static_cast<QImage*>(canvas.backingStore()->paintDevice())
                                 ->copy(QRect(QPoint(0, 0), canvas.size()))
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage whole = canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                differing += !near(shown.pixelColor(x, y), whole.pixelColor(x, y), 2);
        }
        EXPECT_EQ(differing, 0) << step;
        if (differing)
            shown.save(
                QDir::current().absoluteFilePath(QString::fromStdString("canvas-partial-" + step + ".png")));
    };
    // Draws from one point by an offset in eight wavy steps and compares twice, before and after
    // the release, because the draft and the committed layer may repaint different areas.
    const auto stroke = [&](AnnotationTool tool, QPointF from, QPointF by) {
        canvas.setCurrentTool(tool);
        Pointer::press(canvas, from);
        for (int i = 1; i <= 8; ++i) {
            Pointer::move(canvas, from + by * (i / 8.0) + QPointF(0, 12 * std::sin(i)));
            // Lets the canvas repaint between the moves; run together they could merge into one
            // large update and hide a patch that was left out.
            QTest::qWait(5);
        }
        compare(rawValue(tool).toStdString() + "-live");
        // The last move was 12 × sin 8, about 11.9 points, off the straight line. The release
        // takes the end of a shape back to it, so the place it leaves must be repainted as well.
        Pointer::release(canvas, from + by);
        compare(rawValue(tool).toStdString());
    };

    // The marks stay on the canvas and some of them cross, so a partial repaint also has to
    // restore older marks within the changed area.
    stroke(AnnotationTool::Pen, {20, 20}, {120, 30});
    stroke(AnnotationTool::Highlight, {20, 60}, {200, 10});
    stroke(AnnotationTool::Blur, {30, 100}, {150, -20});
    stroke(AnnotationTool::Pixel, {40, 140}, {150, 20});
    stroke(AnnotationTool::Blend, {160, 30}, {100, 60});
    stroke(AnnotationTool::Arrow, {250, 180}, {-120, -90});
    stroke(AnnotationTool::Rectangle, {200, 20}, {60, 60});
    stroke(AnnotationTool::Redact, {60, 160}, {50, 25});

    // The redaction box just drawn is selected: moved by its middle, then turned by its handle.
    const RedactLayer box = *canvas.redactLayer(*canvas.selectedRedactID());
    // A press inside the selected box moves it instead of starting a new one. The layer is read
    // again afterwards, because the place of the rotation handle follows from the moved box.
    stroke(AnnotationTool::Redact, canvas.toView(box.center()), {80, -60});
    const RedactLayer moved = *canvas.redactLayer(*canvas.selectedRedactID());
    // The handle's distance is passed in image pixels, 22 view points being 44 here, and its place
    // is then turned back into a view point for the press.
    stroke(AnnotationTool::Redact, canvas.toView(moved.rotationHandle(canvas.scale() * 22)), {40, 10});

    canvas.setCurrentTool(AnnotationTool::Text);
    canvas.beginEditing(canvas.newText(canvas.toImage({150, 100})), true);
    // Filled in directly and then closed, so the text passes from the child widget to the canvas's
    // own painting before the next comparison.
    canvas.editField()->setText(QStringLiteral("Shown"));
    canvas.endTextEditing();
    compare("text");
    // Starts at the very point where the text was placed.
    stroke(AnnotationTool::Text, {150, 100}, {-90, 60});

    // Runs along y 25 with a sway of up to 12 points, close to where the pen stroke began at (20,
    // 20).
    stroke(AnnotationTool::Eraser, {10, 25}, {150, 0});
    // Plays the part of an undo: a list handed over earlier, the third from the end, is given
    // back. At least three hand-overs must have been recorded by then.
    canvas.setLayers(test.calls.layers[test.calls.layers.size() - 3]);
    compare("undo");
}
