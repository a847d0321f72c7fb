/*
 * Checks the bridge that keeps an EditorSession and an AnnotationCanvas in step. Creating a bridge
 * copies the session's state into its canvas at once, while later changes to the session or the
 * overlay reach the canvas on the next turn of the event loop, so tests call nextTurn after making
 * them. In the other direction, gestures and text edits on the canvas become layers and undo steps
 * of the session. Session actions such as insertTextAtCenter go straight to the canvas created
 * last.
 */
#include "Tarnel/Editor/AnnotationCanvasView.h"

#include "CanvasTesting.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/TextEditField.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// At 400 × 200 this is twice the size addView gives a canvas, so one view point covers two image
// pixels.
QImage testImage()
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
}

void nextTurn()
{
    QCoreApplication::processEvents();
}

// Counts by undoing a copy of the stack until nothing is left, so the session's own history and
// layers stay as they are.
int undoSteps(const EditorSession& session)
{
    UndoStack<Layers> stack = session.undoStack();
    int steps = 0;
    for (; stack.canUndo(); ++steps)
        stack.undo();
    return steps;
}

// A session of a screenshot in the test's own library, with a host widget for its canvases.
class AnnotationCanvasViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        emptyTestLibrary();
        session = std::make_unique<EditorSession>(*LibraryService::add(testImage()));
    }

    void TearDown() override
    {
        // The bridges were built on the session, so they go before it, and the library is emptied
        // last, once no session of its screenshot remains.
        views.clear();
        session.reset();
        emptyTestLibrary();
    }

    // A bridge whose canvas the host has placed, 200 × 100 points over the 400 × 200 shot.
    AnnotationCanvasView& addView()
    {
        // Held by pointer, so a reference returned earlier stays valid when a further bridge makes
        // the vector grow.
        views.push_back(std::make_unique<AnnotationCanvasView>(*session, recognizer.recognizer()));
        AnnotationCanvas* canvas = views.back()->canvas();
        // As a child of the host, the canvas is deleted along with it unless it has gone before.
        // The host has no layout, so the geometry has to be set by hand.
        canvas->setParent(&host);
        canvas->setGeometry(0, 0, 200, 100);
        return *views.back();
    }

    FakeRecognizer recognizer;
    std::unique_ptr<EditorSession> session;
    QWidget host;
    std::vector<std::unique_ptr<AnnotationCanvasView>> views;
};

} // namespace

// No nextTurn follows addView, so the state must already be there when the constructor returns.
// The equal cache keys show that canvas and session share one image rather than two alike.
TEST_F(AnnotationCanvasViewTest, CreationCopiesTheSessionsStateIntoTheCanvas)
{
    session->setLayers({RedactLayer(QRectF(0, 0, 10, 10))});
    session->setTool(AnnotationTool::Rectangle);
    session->setLineWidth(7);
    session->setColor(RGBA{0.2, 0.4, 0.6, 1});

    AnnotationCanvas& canvas = *addView().canvas();

    ASSERT_TRUE(canvas.baseImage());
    EXPECT_EQ(canvas.baseImage()->cacheKey(), session->baseImage()->cacheKey());
    EXPECT_EQ(canvas.layers(), session->layers());
    EXPECT_EQ(canvas.currentTool(), AnnotationTool::Rectangle);
    EXPECT_EQ(canvas.lineWidth(), 7);
    EXPECT_EQ(canvas.currentColor(), (RGBA{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(canvas.overlay(), std::nullopt);
    EXPECT_EQ(canvas.parentWidget(), &host);
}

TEST_F(AnnotationCanvasViewTest, ChangesArriveOnTheNextTurnOnlyAndOverlaysToo)
{
    AnnotationCanvasView& view = addView();
    AnnotationCanvas& canvas = *view.canvas();
    const AnnotationCanvas::Overlay overlay = overlayAt(QRectF(10, 10, 100, 50));

    session->setTool(AnnotationTool::Pen);
    session->setLayers({RedactLayer(QRectF(0, 0, 10, 10))});
    view.setOverlay(overlay);
    // Read before the turn ends. A canvas on its own starts with the pen, so finding the arrow
    // here shows both that creation copied the session's tool and that the new tool has not
    // arrived yet.
    const AnnotationTool toolBefore = canvas.currentTool();
    nextTurn();

    EXPECT_EQ(toolBefore, AnnotationTool::Arrow);
    EXPECT_EQ(canvas.currentTool(), AnnotationTool::Pen);
    EXPECT_EQ(canvas.layers(), session->layers());
    EXPECT_EQ(canvas.overlay(), overlay);
}

// Counts are noted after each step and compared at the end. A new line width updates the canvas
// but keeps the image, so the count stays at 1; load brings a new image object and raises it to 2.
// The last load happens under the arrow tool and adds nothing.
TEST_F(AnnotationCanvasViewTest, RecognitionStartsForANewImageObjectOnlyWithATextAwareTool)
{
    session->setTool(AnnotationTool::Redact);
    addView();
    recognizer.settle();
    const int firstUpdate = recognizer.count();

    session->setLineWidth(9);
    nextTurn();
    recognizer.settle();
    const int sameImage = recognizer.count();
    session->load();
    nextTurn();
    recognizer.settle();
    const int newImage = recognizer.count();
    session->setTool(AnnotationTool::Arrow);
    nextTurn();
    session->load();
    nextTurn();
    recognizer.settle();

    EXPECT_EQ(firstUpdate, 1) << "the first update's tool assignment starts it";
    EXPECT_EQ(sameImage, 1);
    EXPECT_EQ(newImage, 2);
    EXPECT_EQ(recognizer.count(), 2);
}

// Two texts pass through the canvas. The insertion commits "first" as a layer before it opens a
// new, empty field, and ending that field must add neither a layer nor an undo step, which leaves
// one of each.
TEST_F(AnnotationCanvasViewTest, InsertTextAtCenterCommitsTheOpenFieldFirstAndAnEmptyTextAddsNothing)
{
    AnnotationCanvas& canvas = *addView().canvas();
    canvas.beginEditing(TextLayer(QString(), RGBA{1, 0, 0, 1}, 20, QPointF(50, 50)), true);
    canvas.editField()->setText(QStringLiteral("first"));

    session->insertTextAtCenter();
    nextTurn();
    const Layers afterInsert = session->layers();
    TextEditField* field = canvas.editField();
    canvas.endTextEditing();
    nextTurn();

    ASSERT_EQ(afterInsert.size(), 1u);
    ASSERT_TRUE(afterInsert[0].text());
    EXPECT_EQ(afterInsert[0].text()->text, QStringLiteral("first"));
    ASSERT_NE(field, nullptr);
    // The view is 200 × 100, so its centre is (100, 50). Widget geometry is in whole points, hence
    // the tolerance of one.
    EXPECT_LE((QRectF(field->geometry()).center() - QPointF(100, 50)).manhattanLength(), 1);
    EXPECT_EQ(session->layers(), afterInsert);
    EXPECT_EQ(undoSteps(*session), 1);
    EXPECT_FALSE(session->isEditingText());
}

// Both canvases stay alive on one session, yet an action must open a field in one of them, not in
// both. It takes effect within the call, so no turn is needed.
TEST_F(AnnotationCanvasViewTest, ASecondCanvasTakesTheSessionsActionsOver)
{
    AnnotationCanvas& first = *addView().canvas();
    AnnotationCanvas& second = *addView().canvas();

    session->insertTextAtCenter();

    EXPECT_EQ(first.editField(), nullptr);
    EXPECT_NE(second.editField(), nullptr);
}

TEST_F(AnnotationCanvasViewTest, AnUpdateThatChangesNothingHasNoSideEffects)
{
    session->setTool(AnnotationTool::Redact);
    AnnotationCanvasView& view = addView();
    AnnotationCanvas& canvas = *view.canvas();
    const TextLayer note(QStringLiteral("note"), RGBA{0, 0, 1, 1}, 20, QPointF(100, 100));
    session->setLayers({note});
    nextTurn();
    canvas.setSelectedTextID(note.id());
    canvas.beginEditing(TextLayer(QString(), RGBA{1, 0, 0, 1}, 20, QPointF(50, 50)), true);
    canvas.editField()->setText(QStringLiteral("typing"));
    const QFont font = canvas.editField()->font();
    // Lets the reports of the selection and of the open field reach the session before the counts
    // are taken, so that they are not mistaken for effects of the update below.
    nextTurn();
    recognizer.settle();
    const int recognitions = recognizer.count();
    const int steps = undoSteps(*session);

    // The overlay was already empty, so this asks for an update with nothing to change. Restyling
    // the field, replacing its text or starting a recognition again would disturb a user who is
    // typing.
    view.setOverlay(std::nullopt);
    nextTurn();
    recognizer.settle();

    EXPECT_EQ(recognizer.count(), recognitions);
    EXPECT_EQ(undoSteps(*session), steps);
    ASSERT_NE(canvas.editField(), nullptr);
    EXPECT_EQ(canvas.editField()->text(), QStringLiteral("typing"));
    EXPECT_EQ(canvas.editField()->font(), font);
    EXPECT_TRUE(session->isEditingText());
}

TEST_F(AnnotationCanvasViewTest, EitherSideGoneLeavesTheOtherDoingNothing)
{
    AnnotationCanvasView& view = addView();
    QPointer<AnnotationCanvas> canvas = view.canvas();
    session->setTool(AnnotationTool::Pen);
    nextTurn();

    // The bridge and its canvas outlive the session here. The drag and the overlay change that
    // follow must find no session and do nothing.
    session.reset();
    Pointer::drag(*canvas, {{10, 10}, {50, 50}});
    view.setOverlay(overlayAt(QRectF(0, 0, 100, 50)));
    nextTurn();
    EXPECT_EQ(canvas->layers(), Layers()) << "the gesture reached no one";

    session = std::make_unique<EditorSession>(*LibraryService::add(testImage()));
    AnnotationCanvasView& other = addView();
    // Now the session and the bridge remain and the canvas is gone, so the inserted text has no
    // field to open in and the session must not believe that one is being edited.
    delete other.canvas();
    session->setTool(AnnotationTool::Text);
    session->insertTextAtCenter();
    EXPECT_EQ(session->layers(), Layers());
    EXPECT_FALSE(session->isEditingText());
}

// The session starts with the arrow tool, so none is set. At two pixels per point, the press at
// (20, 20) becomes the start (40, 40) and the release at (120, 70) the end (240, 140); the move to
// (80, 60) leaves no trace in the layer.
TEST_F(AnnotationCanvasViewTest, ArrowDrawnOnAHostedCanvasIsOneLayerOneUndoStepAndAnAutosave)
{
    session->setAutosaveEnabled(true);
    AnnotationCanvas& canvas = *addView().canvas();
    host.resize(200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTimer& autosave = *session->findChild<QTimer*>(QStringLiteral("autosaveTimer"));

    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(&canvas, QPoint(80, 60));
    const bool interactingDuringDrag = session->isInteracting();
    // Autosave is on, but its timer must not run while a drag is under way; it starts once the
    // release has made the arrow a layer.
    const bool autosaveDuringDrag = autosave.isActive();
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(120, 70));
    nextTurn();

    EXPECT_TRUE(interactingDuringDrag);
    EXPECT_FALSE(autosaveDuringDrag);
    EXPECT_FALSE(session->isInteracting());
    ASSERT_EQ(session->layers().size(), 1u);
    const ArrowLayer* arrow = session->layers()[0].arrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->start, QPointF(40, 40));
    EXPECT_EQ(arrow->end, QPointF(240, 140));
    EXPECT_EQ(undoSteps(*session), 1);
    EXPECT_EQ(canvas.layers(), session->layers());
    EXPECT_TRUE(autosave.isActive());
}
