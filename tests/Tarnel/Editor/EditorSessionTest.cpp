/*
 * Checks an editing session from loading to closing: the undo history, tools and colours,
 * autosave, flushing, clipboard copies, and the background renders of preview and backdrop. The
 * tests change a session through its setters and compare its signals, files and pictures with
 * values worked out separately. Saves and renders end in the event loop, so the tests start the
 * autosave timer by hand and wait for a result. Library, side folder, clipboard and app state are
 * shared by the process; the fixture empties the first two around each test.
 */
#include "Tarnel/Editor/EditorSession.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Support/CapturedMessages.h"
#include "Support/SampleEdit.h"
#include "Tarnel/Editor/EditorMemory.h"
#include "Tarnel/Editor/SessionTesting.h"
#include "Tarnel/Editor/StandardColors.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using Layers = EditorSession::Layers;
using Tab = EditorSession::InspectorTab;

// Brings pictures to one format before they are compared, because QImage's == treats images of
// different formats as different even when they look the same.
QImage pixelsOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

TextLayer text(RGBA colour = RGBA{0, 0, 1, 1})
{
    return TextLayer(QStringLiteral("note"), colour, 20, QPointF(30, 20));
}

// The canvas's two actions, recording each call in order.
struct CanvasActions
{
    QStringList calls;

    // The callbacks keep a pointer to this object, so the session must be given empty ones before
    // it goes out of scope.
    void installIn(EditorSession& session)
    {
        session.setEndTextEditing([this] { calls << QStringLiteral("end"); });
        session.setInsertTextAtCenter([this] { calls << QStringLiteral("insert"); });
    }
};

// Gives empty bytes when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates the file, so nothing of a longer old content is left behind the
// new bytes.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file where the side folder belongs makes every save fail.
void blockSideFolder()
{
    // Makes the parent folder only. Opening the file below then takes the side folder's own path,
    // so that folder can no longer be created.
    QDir().mkpath(QFileInfo(EditSideFiles::folder()).absolutePath());
    QFile blocker(EditSideFiles::folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

BeautifyOptions lookWithPadding(double padding)
{
    BeautifyOptions look = solidLook();
    look.padding = padding;
    return look;
}

// What the session's background render of its current state gives: the preview with the layers
// and front effects, the backdrop without either.
QImage expectedRender(const EditorSession& session, bool forPreview)
{
    // The size limit and the flags must match what the session passes to its own render, because
    // waitForRender() compares whole pictures. The base image has to be loaded, as both optionals
    // are read without a check.
    return ImageCompositor::composite(*session.baseBitmap(), session.baseImage()->deviceIndependentSize(),
                                      forPreview ? session.layers() : Layers(), session.beautify(), 1600,
                                      forPreview);
}

// Waits until the session's preview, or its backdrop, is what a render of its current state gives.
bool waitForRender(const EditorSession& session, bool forPreview)
{
    // Worked out once before the wait, so the session's layers and look must not change while it
    // runs.
    const QImage expected = expectedRender(session, forPreview);
    return QTest::qWaitFor(
        [&] {
            // Read again at each poll, since the session replaces the image when a render ends. A
            // missing image counts as not ready yet.
            const std::optional<QImage>& image = forPreview ? session.preview() : session.backdrop();
            return image && *image == expected;
        },
        60'000);
}

QImage clipboardImage()
{
    return QGuiApplication::clipboard()->mimeData()->imageData().value<QImage>();
}

QByteArray clipboardPng()
{
    return QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"));
}

// Every test starts from an empty library in the shared store and the test's own home.
class EditorSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyLibrary(); }
    void TearDown() override { emptyLibrary(); }

    static Screenshot& addScreenshot(const QImage& image = testImage(64, 48))
    {
        return *LibraryService::add(image);
    }

private:
    static void emptyLibrary()
    {
        ScreenshotContext& context = ScreenshotStore::shared().mainContext();
        for (Screenshot* screenshot : context.fetchAll())
            context.remove(screenshot);
        context.save();
        QDir(FileService::shared().saveDirectory()).removeRecursively();
        // blockSideFolder() leaves a plain file at this path, which removeRecursively() would not
        // delete as a folder. For a real folder this call fails and the next line does the work.
        QFile::remove(EditSideFiles::folder());
        QDir(EditSideFiles::folder()).removeRecursively();
    }
};

} // namespace

TEST(InspectorTabTest, RawValuesAreTheSegmentLabelsInOrder)
{
    EXPECT_EQ(allCases<Tab>(), (std::array{Tab::Annotate, Tab::Beautify}));
    EXPECT_EQ(rawValue(Tab::Annotate), "Annotate");
    EXPECT_EQ(rawValue(Tab::Beautify), "Beautify");
    EXPECT_EQ(fromRawValue<Tab>(u"Beautify"), Tab::Beautify);
    // The lookup is case-sensitive, so the lower-case spelling finds nothing.
    EXPECT_EQ(fromRawValue<Tab>(u"annotate"), std::nullopt);
}

TEST_F(EditorSessionTest, NeverEditedScreenshotOpensItsPictureWithNothingToUndo)
{
    Screenshot& screenshot = addScreenshot(testImage(64, 48));

    const EditorSession session(screenshot);

    EXPECT_EQ(session.screenshot(), &screenshot);
    ASSERT_TRUE(session.baseImage());
    // Compared by pixels because the session holds its picture in another format, as the check of
    // the bitmap shows.
    EXPECT_EQ(pixelsOf(*session.baseImage()), testImage(64, 48));
    ASSERT_TRUE(session.baseBitmap());
    EXPECT_EQ(session.baseBitmap()->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(pixelsOf(*session.baseBitmap()), testImage(64, 48));
    EXPECT_TRUE(session.layers().empty());
    EXPECT_TRUE(session.beautify().isIdentity());
    // The loaded state is the start of the history, not a step in it, so a fresh session has
    // nothing to undo.
    EXPECT_FALSE(session.undoStack().canUndo());
    EXPECT_FALSE(session.undoStack().canRedo());
    EXPECT_FALSE(session.isDirty());
    EXPECT_EQ(session.tab(), Tab::Annotate);
    EXPECT_EQ(session.tool(), AnnotationTool::Arrow);
    EXPECT_EQ(session.color(), StandardColors::red);
    EXPECT_EQ(session.lineWidth(), 4);
    EXPECT_FALSE(session.isEditingText());
}

// What makes editing fast stays while any session lives, however it closes.
TEST_F(EditorSessionTest, EachSessionHoldsTheEditingMemoryUntilItIsGone)
{
    Screenshot& screenshot = addScreenshot();
    // Sessions of earlier tests may have left a count behind, so the checks are relative to this
    // number.
    const int before = EditorMemory::shared().openSessions();
    {
        const EditorSession first(screenshot);
        // Made with new because closeDiscarding() ends its life by itself, while the first session
        // ends with its scope. Both ways must give the hold back.
        auto* second = new EditorSession(screenshot);
        EXPECT_EQ(EditorMemory::shared().openSessions(), before + 2);
        second->closeDiscarding();
        ASSERT_TRUE(QTest::qWaitFor([&] { return EditorMemory::shared().openSessions() == before + 1; }, 5000));
    }
    EXPECT_EQ(EditorMemory::shared().openSessions(), before);
}

TEST_F(EditorSessionTest, EditedScreenshotOpensTheKeptOriginalWithItsSavedLayersAsTheOnlyUndoState)
{
    // The original is dark and 64 × 48, the flattened picture red and 80 × 60, so the pixels tell
    // which of them the session opened.
    Screenshot& screenshot = addScreenshot(testImage(64, 48, qRgb(10, 20, 30)));
    const Layers saved{rectangle()};
    LibraryService::saveEdits(screenshot, testImage(80, 60, qRgb(200, 0, 0)), saved, solidLook());

    const EditorSession session(screenshot);

    ASSERT_TRUE(session.baseImage());
    EXPECT_EQ(pixelsOf(*session.baseImage()), testImage(64, 48, qRgb(10, 20, 30)));
    // Stored layers come back with new ids: the document compares them without.
    EXPECT_EQ(EditDocument(session.layers(), solidLook()), EditDocument(saved, solidLook()));
    EXPECT_EQ(session.beautify(), solidLook());
    ASSERT_TRUE(session.undoStack().current());
    // The history already holds the saved layers as its current state. With nothing before them,
    // undo cannot take the user back to a bare picture.
    EXPECT_EQ(*session.undoStack().current(), session.layers());
    EXPECT_FALSE(session.undoStack().canUndo());
    EXPECT_FALSE(session.isDirty());
}

TEST_F(EditorSessionTest, ABackgroundLoadShowsAsLoadingUntilTheSavedEditArrives)
{
    Screenshot& screenshot = addScreenshot(testImage(64, 48, qRgb(10, 20, 30)));
    const Layers saved{rectangle()};
    LibraryService::saveEdits(screenshot, testImage(80, 60, qRgb(200, 0, 0)), saved, solidLook());

    EditorSession session(screenshot, EditorSession::Loading::InBackground);
    session.setAutosaveEnabled(true);
    // Attached after the constructor, when loading is already on, so the one signal expected is
    // the one for its end.
    const QSignalSpy loadingChanges(&session, &EditorSession::isLoadingChanged);

    EXPECT_TRUE(session.isLoading());
    EXPECT_EQ(session.baseImage(), std::nullopt);
    EXPECT_TRUE(session.layers().empty());
    // The result arrives through the event loop, so up to this wait the session has neither
    // picture nor layers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isLoading(); }, 20'000));
    EXPECT_EQ(loadingChanges.count(), 1);
    ASSERT_TRUE(session.baseImage());
    EXPECT_EQ(pixelsOf(*session.baseImage()), testImage(64, 48, qRgb(10, 20, 30)));
    EXPECT_EQ(session.baseImage()->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(EditDocument(session.layers(), solidLook()), EditDocument(saved, solidLook()));
    EXPECT_EQ(session.beautify(), solidLook());
    EXPECT_FALSE(session.undoStack().canUndo());
    // The arriving layers are the saved state and not an edit, even with autosave switched on.
    EXPECT_FALSE(session.isDirty());
}

// A reload asked for meanwhile wins; the background result that comes later is dropped.
TEST_F(EditorSessionTest, ALoadAtOnceOvertakesABackgroundLoad)
{
    Screenshot& screenshot = addScreenshot(testImage(64, 48, qRgb(10, 20, 30)));
    EditorSession session(screenshot, EditorSession::Loading::InBackground);

    // Loads before it returns, while the background load may still be running.
    session.load();
    session.setLayers({rectangle()});
    // Makes sure that the background job has ended, and the next line delivers its queued result.
    // Were that accepted, it would replace the rectangle with the screenshot's empty layer list.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    EXPECT_FALSE(session.isLoading());
    ASSERT_TRUE(session.baseImage());
    EXPECT_EQ(session.layers().size(), 1u);
}

TEST_F(EditorSessionTest, UnreadableSideFilesOpenThePictureAndAMissingPictureLeavesNoBaseImage)
{
    Screenshot& screenshot = addScreenshot(testImage(64, 48, qRgb(10, 20, 30)));
    LibraryService::saveEdits(screenshot, testImage(80, 60, qRgb(200, 0, 0)), {rectangle()}, solidLook());
    QFile document(EditSideFiles::documentPath(screenshot.id()));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    // A document that cannot be parsed makes the load fall back to the flattened picture, 80 × 60
    // and red. Its layers and look are already drawn into it, so the session must start with
    // neither.
    document.write("{ not json");
    document.close();

    EditorSession session(screenshot);

    ASSERT_TRUE(session.baseImage());
    EXPECT_EQ(pixelsOf(*session.baseImage()), testImage(80, 60, qRgb(200, 0, 0)));
    EXPECT_TRUE(session.layers().empty());
    EXPECT_TRUE(session.beautify().isIdentity());

    // With the document unreadable and the picture gone, nothing is left to open, and both images
    // must become empty with one signal.
    ASSERT_TRUE(QFile::remove(screenshot.filePath()));
    const QSignalSpy baseImageChanges(&session, &EditorSession::baseImageChanged);
    session.load();

    EXPECT_EQ(session.baseImage(), std::nullopt);
    EXPECT_EQ(session.baseBitmap(), std::nullopt);
    EXPECT_EQ(baseImageChanges.count(), 1);
}

TEST_F(EditorSessionTest, TheBaseImageIsOneDrawableBitmapInSRGBThatRendersAndCopiesUse)
{
    Screenshot& screenshot = addScreenshot();
    QImage wideGamut = testImage(64, 48, qRgb(200, 40, 40));
    // Sets the tag without converting the pixels, so the same numbers now mean other colours and
    // the load has to convert them.
    wideGamut.setColorSpace(QColorSpace::DisplayP3);
    ASSERT_TRUE(wideGamut.save(screenshot.filePath(), "PNG"));
    const QImage expected = *Platform::imageForDrawing(QImage(screenshot.filePath()));

    EditorSession session(screenshot);

    ASSERT_TRUE(session.baseImage() && session.baseBitmap());
    // Equal cache keys mean that both optionals share one set of pixels, so no second copy is made
    // for rendering.
    EXPECT_EQ(session.baseBitmap()->cacheKey(), session.baseImage()->cacheKey());
    EXPECT_EQ(session.baseImage()->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(session.baseImage()->devicePixelRatio(), 1);
    EXPECT_EQ(*session.baseImage(), expected);
    // Without layers or a look, the rendered picture is the base image itself, unscaled.
    EXPECT_EQ(session.rendered(), expected);
}

TEST_F(EditorSessionTest, EveryLoadReadsTheImageAgainAndRestartsTheHistory)
{
    EditorSession session(addScreenshot());
    session.setLayers({rectangle()});
    // The cache key changes when the image is read anew, even if the pixels are the same, so it
    // tells a real load from a reused picture.
    const qint64 firstImage = session.baseImage()->cacheKey();
    const QSignalSpy baseImageChanges(&session, &EditorSession::baseImageChanged);

    session.load();

    EXPECT_NE(session.baseImage()->cacheKey(), firstImage);
    EXPECT_EQ(baseImageChanges.count(), 1);
    EXPECT_TRUE(session.layers().empty());
    EXPECT_FALSE(session.undoStack().canUndo());
    EXPECT_FALSE(session.undoStack().canRedo());
}

TEST_F(EditorSessionTest, OnlyADifferentLayerArrayNotifiesAndBecomesAnUndoStep)
{
    EditorSession session(addScreenshot());
    const Layers marked{rectangle()};
    session.setLayers(marked);
    const QSignalSpy layerChanges(&session, &EditorSession::layersChanged);
    const QSignalSpy stackChanges(&session, &EditorSession::undoStackChanged);

    // The same array with the same layer ids compares equal and is ignored. That a single undo
    // below reaches the empty state confirms that no second step was added.
    session.setLayers(marked);

    EXPECT_EQ(layerChanges.count(), 0);
    EXPECT_EQ(stackChanges.count(), 0);
    session.undo();
    EXPECT_TRUE(session.layers().empty());
    EXPECT_FALSE(session.undoStack().canUndo());
}

TEST_F(EditorSessionTest, UndoAndRedoStepTheLayersAndANewArrayDiscardsTheFuture)
{
    EditorSession session(addScreenshot());
    const Layers first{rectangle()};
    const Layers second{rectangle(), text()};
    session.setLayers(first);
    session.setLayers(second);
    const QSignalSpy stackChanges(&session, &EditorSession::undoStackChanged);

    session.undo();
    EXPECT_EQ(session.layers(), first);
    session.redo();
    EXPECT_EQ(session.layers(), second);
    session.undo();
    session.undo();
    EXPECT_TRUE(session.layers().empty());
    session.undo();
    EXPECT_TRUE(session.layers().empty());
    // Three undos, a redo and an undo with nothing left to step to make five calls. The last one
    // changes no layers but still notifies.
    EXPECT_EQ(stackChanges.count(), 5);

    session.redo();
    // Redo has gone back to the first state, with the second one still ahead. Setting the second
    // array now counts as a new step, even though it equals that future state, so the old future
    // is dropped.
    session.setLayers(second);
    EXPECT_FALSE(session.undoStack().canRedo());
    session.undo();
    EXPECT_EQ(session.layers(), first);
}

TEST_F(EditorSessionTest, ALookChangeIsUnsavedButNoUndoStep)
{
    EditorSession session(addScreenshot());
    session.setLayers({rectangle()});

    session.setBeautify(solidLook());

    EXPECT_TRUE(session.isDirty());
    // The look was changed after the rectangle was drawn, yet undo removes the rectangle and
    // leaves the look alone, since the history holds layers and nothing else.
    session.undo();
    EXPECT_TRUE(session.layers().empty());
    EXPECT_EQ(session.beautify(), solidLook());
    EXPECT_FALSE(session.undoStack().canUndo());
    session.setBeautify(BeautifyOptions());
    // The rectangle is undone and the look is plain again, which equals the loaded state. Being
    // unsaved is thus a matter of comparison, not of having been touched.
    EXPECT_FALSE(session.isDirty());
}

TEST_F(EditorSessionTest, ToolChangesCommitTheOpenTextAndTheTextToolOpensANewOne)
{
    struct Case
    {
        AnnotationTool from;
        AnnotationTool to;
        QStringList calls;
    };
    // Choosing the current tool again does nothing. A real change first commits the open text, and
    // a change to the text tool then opens a new one; in the other order the new text would be
    // committed at once.
    const Case cases[] = {
        {AnnotationTool::Arrow, AnnotationTool::Arrow, {}},
        {AnnotationTool::Text, AnnotationTool::Text, {}},
        {AnnotationTool::Arrow, AnnotationTool::Text, {"end", "insert"}},
        {AnnotationTool::Text, AnnotationTool::Pen, {"end"}},
        {AnnotationTool::Pen, AnnotationTool::Eraser, {"end"}},
    };
    EditorSession session(addScreenshot());
    for (const Case& test : cases) {
        // Done before the callbacks are installed, so that moving to the starting tool is not
        // recorded.
        session.setTool(test.from);
        CanvasActions canvas;
        canvas.installIn(session);
        const QSignalSpy toolChanges(&session, &EditorSession::toolChanged);

        session.setTool(test.to);

        EXPECT_EQ(canvas.calls, test.calls)
            << rawValue(test.from).toStdString() << " to " << rawValue(test.to).toStdString();
        // The cases with an empty call list are the ones where the tool stays the same, so the
        // list also tells whether a signal is due.
        EXPECT_EQ(toolChanges.count(), test.calls.isEmpty() ? 0 : 1);
        EXPECT_EQ(session.tool(), test.to);
        // The callbacks point to the canvas object of this round, which is destroyed at its end,
        // while the session lives on into the next round.
        session.setEndTextEditing({});
        session.setInsertTextAtCenter({});
    }
}

TEST_F(EditorSessionTest, WithoutACanvasToolChangesAndTextInsertionDoNothingElse)
{
    EditorSession session(addScreenshot());

    // No callbacks were set, so both calls below meet empty functions and must skip them.
    session.setTool(AnnotationTool::Text);
    session.insertTextAtCenter();

    EXPECT_EQ(session.tool(), AnnotationTool::Text);
    EXPECT_TRUE(session.layers().empty());
}

TEST_F(EditorSessionTest, AColourRecoloursTheSelectedTextAsOneUndoStepUnlessAFieldIsOpen)
{
    EditorSession session(addScreenshot());
    const TextLayer note = text();
    const RectangleLayer box = rectangle();
    session.setLayers({box, note});
    // Plays the canvas's part: the session learns from this call which layer a colour change has
    // to reach.
    session.textSelectionChanged(note);

    session.setColor(RGBA{0, 1, 0, 1});

    // A copy keeps the layer's id, so the comparison also checks that the text was recoloured in
    // place and not replaced by a new layer.
    TextLayer green = note;
    green.color = RGBA{0, 1, 0, 1};
    EXPECT_EQ(session.layers(), (Layers{box, green}));
    EXPECT_EQ(session.color(), (RGBA{0, 1, 0, 1}));
    session.undo();
    EXPECT_EQ(session.layers(), (Layers{box, note}));

    // With a field open, the colour becomes the session's current one but the stored layer stays
    // as it is, and so the history gets no step.
    session.setIsEditingText(true);
    session.setColor(RGBA{1, 1, 0, 1});
    EXPECT_EQ(session.layers(), (Layers{box, note}));
    EXPECT_EQ(session.color(), (RGBA{1, 1, 0, 1}));

    session.setIsEditingText(false);
    // Without a selection there is no layer to recolour, even though the same text still exists.
    session.textSelectionChanged(std::nullopt);
    session.setColor(RGBA{0, 0, 0, 1});
    EXPECT_EQ(session.layers(), (Layers{box, note}));
}

TEST_F(EditorSessionTest, SelectingATextShowsItsColour)
{
    EditorSession session(addScreenshot());
    const QSignalSpy colourChanges(&session, &EditorSession::colorChanged);

    session.textSelectionChanged(text(RGBA{0, 0, 1, 1}));
    // A second text in the same colour gives no new signal, and dropping the selection keeps the
    // colour, which makes one signal for the three calls.
    session.textSelectionChanged(text(RGBA{0, 0, 1, 1}));
    session.textSelectionChanged(std::nullopt);

    EXPECT_EQ(session.color(), (RGBA{0, 0, 1, 1}));
    EXPECT_EQ(colourChanges.count(), 1);
    EXPECT_TRUE(session.layers().empty());
}

TEST_F(EditorSessionTest, ColoursReachTheSelectedTextExactlyAndItsOwnColourChangesNothing)
{
    Screenshot& screenshot = addScreenshot();
    const RGBA gray{0.3, 0.3, 0.3, 1};
    // These values do not survive rounding to eight bits: 0.1 × 255 is 25.5. A colour that passed
    // through whole channel values would fail the exact comparison below.
    const RGBA chosen{0.1, 0.7, 1.0 / 3, 0.9};
    LibraryService::saveEdits(screenshot, testImage(64, 48), {text(gray)}, BeautifyOptions());
    EditorSession session(screenshot);
    // Taken from the session because stored layers come back with new ids; the layer passed to
    // saveEdits() would match nothing.
    const TextLayer stored = *session.layers().front().text();
    session.textSelectionChanged(stored);

    // The text already has this colour, so the layer array stays equal and neither an undo step
    // nor an unsaved change may result.
    session.setColor(gray);

    EXPECT_EQ(session.color(), gray);
    EXPECT_FALSE(session.undoStack().canUndo());
    EXPECT_FALSE(session.isDirty());

    session.setColor(chosen);

    EXPECT_EQ(session.color(), chosen);
    ASSERT_TRUE(session.layers().front().text());
    EXPECT_EQ(session.layers().front().text()->color, chosen);
}

TEST_F(EditorSessionTest, SettersNotifyOnlyARealChange)
{
    EditorSession session(addScreenshot());
    const QSignalSpy changes[] = {
        {&session, &EditorSession::beautifyChanged},      {&session, &EditorSession::tabChanged},
        {&session, &EditorSession::colorChanged},         {&session, &EditorSession::lineWidthChanged},
        {&session, &EditorSession::isEditingTextChanged},
    };

    // The first round changes each value away from its default and the second sets the same ones
    // again, so a count of 1 means that the repeat was silent.
    for (int round = 0; round < 2; ++round) {
        session.setBeautify(solidLook());
        session.setTab(Tab::Beautify);
        session.setColor(RGBA{0.1, 0.2, 0.3, 1});
        session.setLineWidth(12.5);
        session.setIsEditingText(true);
    }

    for (const QSignalSpy& spy : changes)
        EXPECT_EQ(spy.count(), 1) << spy.signal().toStdString();
}

TEST_F(EditorSessionTest, EachChangeRestartsTheAutosaveWhichSavesTheLatestStateOnce)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    const Layers final{rectangle(), text()};
    session.setLayers({rectangle()});
    // Autosave is off in a new session, so this change is unsaved but starts no timer.
    EXPECT_FALSE(autosaveTimer(session).isActive());
    session.setAutosaveEnabled(true);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);

    session.setBeautify(solidLook());
    EXPECT_TRUE(autosaveTimer(session).isActive());
    // The single-shot timer waits 1.5 seconds. As each change restarts it, a run of quick changes
    // ends in one save after the last of them.
    EXPECT_EQ(autosaveTimer(session).interval(), 1500);
    EXPECT_TRUE(autosaveTimer(session).isSingleShot());
    // Stopping the timer by hand leaves it to the next change to start it again.
    autosaveTimer(session).stop();
    session.setLayers(final);
    runAutosave(session);

    // The flag goes on and off again, which makes two signals for one save. The change of look and
    // the change of layers were therefore written together.
    EXPECT_EQ(savingChanges.count(), 2);
    EXPECT_FALSE(session.isDirty());
    EXPECT_FALSE(autosaveTimer(session).isActive());
    ASSERT_TRUE(screenshot.editedAt());
    EXPECT_EQ(session.lastSavedAt(), screenshot.editedAt());
    EXPECT_EQ(savedDocument(screenshot), EditDocument(final, solidLook()));
    // The file must hold the unedited picture composed with the final state in full size, not an
    // edit drawn over an earlier result.
    EXPECT_EQ(pixelsOf(QImage(screenshot.filePath())),
              pixelsOf(ImageCompositor::composite(testImage(64, 48), final, solidLook())));
}

TEST_F(EditorSessionTest, AnOpenTextFieldOrADragHoldsTheAutosaveBack)
{
    EditorSession session(addScreenshot());
    session.setAutosaveEnabled(true);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);

    session.setIsEditingText(true);
    session.setLayers({rectangle()});
    runAutosave(session);
    // The timer has run out while the field was open, and no save has started. Closing the field
    // must start the timer again, or the change would stay unwritten.
    EXPECT_EQ(savingChanges.count(), 0);
    session.setIsEditingText(false);
    EXPECT_TRUE(autosaveTimer(session).isActive());

    session.setIsInteracting(true);
    // The start of a drag stops a timer that is already running, so no save begins between two
    // mouse moves.
    EXPECT_FALSE(autosaveTimer(session).isActive());
    session.setIsInteracting(false);
    runAutosave(session);
    EXPECT_EQ(savingChanges.count(), 2);
    EXPECT_FALSE(session.isDirty());
}

TEST_F(EditorSessionTest, AChangeBackToTheSavedStateLeavesThePendingAutosaveToFindNothing)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);

    session.setLayers({rectangle()});
    // Undo brings back the saved state without cancelling the timer. When it runs out, the
    // comparison finds nothing to write, so neither the saving flag nor the edit date changes.
    session.undo();
    runAutosave(session);

    EXPECT_EQ(savingChanges.count(), 0);
    EXPECT_EQ(screenshot.editedAt(), std::nullopt);
}

TEST_F(EditorSessionTest, AChangeMadeDuringASaveStaysUnsavedAndIsSavedNext)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    const Layers first{rectangle()};
    const Layers second{rectangle(), text()};
    session.setLayers(first);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);
    // The change comes after the save has taken its state and before it ends.
    whenASaveHasStarted(session, [&] { session.setLayers(second); });

    autosaveTimer(session).start(0);
    // Two signals mean that the first save has started and ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return savingChanges.count() == 2; }, 60'000));

    EXPECT_TRUE(session.isDirty());
    // The save wrote the state it had started with. Marking the session clean at its end would
    // lose the text added meanwhile, so it must still count as unsaved.
    EXPECT_EQ(savedDocument(screenshot), EditDocument(first, BeautifyOptions()));
    runAutosave(session);
    EXPECT_FALSE(session.isDirty());
    EXPECT_EQ(savedDocument(screenshot), EditDocument(second, BeautifyOptions()));
}

TEST_F(EditorSessionTest, AutosavesCarryTheLoadedUnknownEntriesAndKeepAnUnchangedBackgroundFile)
{
    Screenshot& screenshot = addScreenshot();
    BeautifyOptions pictureLook = solidLook();
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(screenshot, testImage(64, 48), {rectangle()}, pictureLook);
    const QString documentPath = EditSideFiles::documentPath(screenshot.id());
    const QString backgroundPath =
        *EditSideFiles::backgroundPath(screenshot.id(), EditDocument::decode(contentOf(documentPath)));
    // A layer kind that the decoder does not know. Its bytes are kept as they are, so that saving
    // does not lose it.
    const QByteArray unknown = R"({"kind":"hologram"})";
    // Puts the unknown entry first in the stored list, before the rectangle, with a comma between
    // them to keep the JSON valid.
    replaceFile(documentPath,
                contentOf(documentPath).replace(R"("layers":[)", R"("layers":[)" + unknown + ','));
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    // Changed behind the session's back, the files show what its save reads and writes.
    replaceFile(documentPath, "not read");
    replaceFile(backgroundPath, "not written");

    session.setLayers({rectangle(), text()});
    runAutosave(session);

    EXPECT_FALSE(session.isDirty());
    // The document on disk was overwritten after the load, so the entry can come only from what
    // the session remembered.
    EXPECT_EQ(EditDocument::decode(contentOf(documentPath)).unknownLayers, std::vector<QByteArray>{unknown});
    // The background picture did not change, so the save must leave its file alone, and the false
    // content is still there.
    EXPECT_EQ(contentOf(backgroundPath), "not written");
}

TEST_F(EditorSessionTest, ASaveAfterAnotherSessionsSaveWritesItsOwnBackgroundPicture)
{
    Screenshot& screenshot = addScreenshot();
    BeautifyOptions pictureLook = solidLook();
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(screenshot, testImage(64, 48), {rectangle()}, pictureLook);
    EditorSession first(screenshot);
    EditorSession second(screenshot);
    BeautifyOptions otherLook = second.beautify();
    otherLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(20, 20)));
    second.setBeautify(otherLook);
    // The side files now hold the second session's 20 × 20 picture, so what the first session knew
    // about the file from its load no longer holds.
    second.save();

    first.setLayers({rectangle(), text()});
    // The first session's own background has not changed since its load. Skipping the write for
    // that reason would pair its document with the other picture, so it must write its 30 × 10 one
    // again.
    first.save();

    EXPECT_EQ(savedDocument(screenshot).layers, EditDocument(first.layers(), first.beautify()).layers);
    const EditorSession reloaded(screenshot);
    ASSERT_TRUE(reloaded.beautify().background.picture());
    EXPECT_EQ(reloaded.beautify().background.picture()->size(), QSize(30, 10));
}

TEST_F(EditorSessionTest, AFailedAutosaveShowsAToastKeepsTheChangesAndTriesAgain)
{
    Screenshot& screenshot = addScreenshot();
    const Screenshot::Fields before = screenshot.fields();
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    blockSideFolder();

    session.setLayers({rectangle()});
    runAutosave(session);

    ASSERT_TRUE(AppState::shared().toast());
    EXPECT_TRUE(AppState::shared().toast()->startsWith(QStringLiteral("Couldn't save: ")));
    // Longer than the prefix, so the message also gives a reason.
    EXPECT_GT(AppState::shared().toast()->size(), QStringLiteral("Couldn't save: ").size());
    EXPECT_TRUE(session.isDirty());
    EXPECT_EQ(session.lastSavedAt(), std::nullopt);
    // The record must look as before, since no edit has reached the disk.
    EXPECT_EQ(screenshot.fields(), before);
    // The timer is running again, so the save is retried without a further change by the user.
    EXPECT_TRUE(autosaveTimer(session).isActive());
}

TEST_F(EditorSessionTest, FlushCommitsTheOpenTextAndSavesAtOnceEvenDuringADrag)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    const TextLayer note = text();
    // Plays the canvas: committing the open text adds its layer and closes the field. The flush
    // has to do this first, or the typed text would be missing from the save.
    session.setEndTextEditing([&] {
        session.setLayers({note});
        session.setIsEditingText(false);
    });
    session.setIsEditingText(true);
    // An open field and a drag would each hold the autosave back; a flush must go ahead in spite
    // of both.
    session.setIsInteracting(true);
    bool flushed = false;

    session.flushPendingSave([&] { flushed = true; });

    // The save has started before flushPendingSave() returns, but the callback comes later, when
    // the save has ended.
    EXPECT_TRUE(session.isSaving());
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed; }, 60'000));
    EXPECT_FALSE(session.isSaving());
    EXPECT_FALSE(session.isDirty());
    EXPECT_EQ(savedDocument(screenshot), EditDocument({note}, BeautifyOptions()));
}

TEST_F(EditorSessionTest, FlushWaitsForTheRunningSaveThenSavesTheRest)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    const Layers second{rectangle(), text()};
    session.setLayers({rectangle()});
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);
    int flushes = 0;
    whenASaveHasStarted(session, [&] {
        session.setLayers(second);
        session.flushPendingSave([&] { ++flushes; });
        // Two flushes wait on the same running save, and each must get its own callback.
        session.flushPendingSave([&] { ++flushes; });
        // The flush takes over the remaining work, so the timer is stopped and cannot start a save
        // of its own.
        EXPECT_FALSE(autosaveTimer(session).isActive());
        EXPECT_EQ(flushes, 0);
    });

    autosaveTimer(session).start(0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return flushes == 2; }, 60'000));
    // Each save switches the flag on and off, so four signals are two saves: the one already
    // running and one more that serves both flushes.
    EXPECT_EQ(savingChanges.count(), 4);
    EXPECT_FALSE(session.isDirty());
    EXPECT_EQ(savedDocument(screenshot), EditDocument(second, BeautifyOptions()));
}

TEST_F(EditorSessionTest, FlushWithNothingUnsavedEndsAtOnce)
{
    EditorSession session(addScreenshot());
    bool flushed = false;

    session.flushPendingSave([&] { flushed = true; });

    // The callback has already run inside the call, without a turn of the event loop.
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(session.isSaving());
}

TEST_F(EditorSessionTest, ASessionReleasedDuringASaveLetsTheSaveFinish)
{
    Screenshot& screenshot = addScreenshot();
    auto session = std::make_unique<EditorSession>(screenshot);
    session->setLayers({rectangle()});
    bool flushed = false;
    session->flushPendingSave([&] { flushed = true; });

    // Destroys the session while its save is running. The save must own what it needs and still
    // call back, so whatever the callback captures has to outlive the session.
    session.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed; }, 60'000));
    EXPECT_TRUE(screenshot.editedAt());
}

TEST_F(EditorSessionTest, ASessionClosedWhenSavedWritesEveryChangeEndsEachFlushOnceThenGoes)
{
    Screenshot& screenshot = addScreenshot();
    auto host = std::make_unique<QObject>();
    // Given a parent, as in a window, so that the test can delete the parent before the work is
    // done.
    auto* session = new EditorSession(screenshot, host.get());
    const QPointer<EditorSession> alive(session);
    const Layers second{rectangle(), text()};
    int firstFlushes = 0;
    int secondFlushes = 0;
    session->setLayers({rectangle()});
    session->flushPendingSave([&] { ++firstFlushes; });
    ASSERT_TRUE(session->isSaving());
    // Unsaved when the session is closed: the running save has the first state, so a second save
    // is needed for this one.
    session->setLayers(second);
    session->flushPendingSave([&] { ++secondFlushes; });

    session->closeWhenSaved();
    // Deleting a QObject deletes its children. The session must no longer belong to the host by
    // now, or the second save would never happen.
    host.reset();

    // The pointer turns null when the session deletes itself, which it may do only after both
    // saves and their callbacks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60'000));
    EXPECT_EQ(firstFlushes, 1);
    EXPECT_EQ(secondFlushes, 1);
    EXPECT_EQ(savedDocument(screenshot), EditDocument(second, BeautifyOptions()));
}

TEST_F(EditorSessionTest, ASaveOvertakenByARevertAndALoadLeavesTheRevertedStateClean)
{
    Screenshot& screenshot = addScreenshot();
    LibraryService::saveEdits(screenshot, testImage(80, 60), {rectangle()}, solidLook());
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);
    // Reverts the record and reloads the session between the start and the end of a save, so the
    // result that comes back belongs to a state nobody wants any more.
    whenASaveHasStarted(session, [&] {
        LibraryService::revert(screenshot);
        session.load();
    });

    session.setLayers({rectangle(), text()});
    autosaveTimer(session).start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return savingChanges.count() == 2; }, 60'000));

    EXPECT_FALSE(session.isDirty());
    EXPECT_TRUE(session.layers().empty());
    EXPECT_FALSE(autosaveTimer(session).isActive());
    // The overtaken save must leave no trace: no save date in the session, no edit date or backup
    // path in the record, and no side files that would bring the edit back at the next opening.
    EXPECT_EQ(session.lastSavedAt(), std::nullopt);
    EXPECT_EQ(screenshot.editedAt(), std::nullopt);
    EXPECT_EQ(screenshot.originalBackupPath(), std::nullopt);
    EXPECT_TRUE(QDir(EditSideFiles::folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(EditorSessionTest, CopyPutsTheBaseImageOrTheFlattenedEditOnTheClipboard)
{
    EditorSession session(addScreenshot());

    ASSERT_TRUE(session.copy());
    EXPECT_EQ(pixelsOf(clipboardImage()), pixelsOf(*session.baseImage()));

    const Layers marks{rectangle()};
    session.setLayers(marks);
    session.setBeautify(solidLook());
    ASSERT_TRUE(session.copy());
    EXPECT_EQ(pixelsOf(clipboardImage()),
              pixelsOf(ImageCompositor::composite(*session.baseImage(), marks, solidLook())));
    // Copying flattens the edit for the clipboard but saves nothing, so the changes stay unsaved.
    EXPECT_TRUE(session.isDirty());
}

TEST_F(EditorSessionTest, CopiesOfferOurOwnPngAndSaveAndCopyOffersTheBytesOfTheFileItWrote)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    session.setLayers({rectangle()});

    ASSERT_TRUE(session.copy());
    // The clipboard carries ready PNG bytes beside the image. They equal our own encoding of that
    // image, so a receiving program does not depend on Qt's encoder.
    EXPECT_EQ(clipboardPng(), FileService::encodePNG(clipboardImage()));
    ASSERT_TRUE(session.saveAndCopy());
    QFile picture(screenshot.filePath());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // After a save the clipboard has the same bytes as the file, so pasting and opening the file
    // give the same picture.
    EXPECT_EQ(clipboardPng(), picture.readAll());
}

TEST_F(EditorSessionTest, WithoutABaseImageNothingIsRenderedCopiedOrSaved)
{
    Screenshot& screenshot = addScreenshot();
    ASSERT_TRUE(QFile::remove(screenshot.filePath()));
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    // Gives the session a change it cannot save, since there is no picture to draw it on.
    session.setLayers({rectangle()});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    bool flushed = false;

    session.flushPendingSave([&] { flushed = true; });

    // The flush must end at once even though the change stays; waiting for a save that cannot
    // start would keep a closing page open for good.
    EXPECT_TRUE(flushed);
    EXPECT_EQ(session.rendered(), std::nullopt);
    EXPECT_FALSE(session.copy());
    EXPECT_EQ(session.saveAndCopy(), std::nullopt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(screenshot.editedAt(), std::nullopt);
}

TEST_F(EditorSessionTest, SaveAndCopyCommitsTheOpenTextSavesAndCopies)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    const TextLayer note = text();
    session.setEndTextEditing([&] {
        // The session calls this on a tool change even when no field is open, so the callback
        // commits only an open one, as a canvas has to.
        if (session.isEditingText())
            session.setLayers({note});
        session.setIsEditingText(false);
    });
    session.setIsEditingText(true);

    const std::optional<QImage> image = session.saveAndCopy();

    ASSERT_TRUE(image);
    EXPECT_EQ(session.layers(), Layers{note});
    // The committed text is an ordinary undo step, so the user can still take it back after the
    // save.
    EXPECT_TRUE(session.undoStack().canUndo());
    EXPECT_FALSE(session.isDirty());
    ASSERT_TRUE(screenshot.editedAt());
    EXPECT_EQ(session.lastSavedAt(), screenshot.editedAt());
    EXPECT_EQ(savedDocument(screenshot), EditDocument({note}, BeautifyOptions()));
    // The file, the clipboard and the returned image must show the same pixels.
    EXPECT_EQ(pixelsOf(QImage(screenshot.filePath())), pixelsOf(*image));
    EXPECT_EQ(pixelsOf(clipboardImage()), pixelsOf(*image));
}

TEST_F(EditorSessionTest, SaveAndCopyWithNothingUnsavedOnlyCopies)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);

    const std::optional<QImage> image = session.saveAndCopy();

    ASSERT_TRUE(image);
    // The same cache key shows that the base image itself is returned, with no render and no copy
    // of its pixels.
    EXPECT_EQ(image->cacheKey(), session.baseImage()->cacheKey());
    EXPECT_EQ(pixelsOf(clipboardImage()), pixelsOf(*image));
    EXPECT_EQ(screenshot.editedAt(), std::nullopt);
}

TEST_F(EditorSessionTest, AFailedSaveAndCopyThrowsCopiesNothingAndKeepsTheChanges)
{
    Screenshot& screenshot = addScreenshot();
    EditorSession session(screenshot);
    session.setLayers({rectangle()});
    blockSideFolder();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // Unlike the autosave, which reports a failure in a toast, this call hands the error to its
    // caller.
    EXPECT_THROW(session.saveAndCopy(), QuilloryError);

    EXPECT_TRUE(session.isDirty());
    EXPECT_EQ(session.lastSavedAt(), std::nullopt);
    // The old text is still there, so nothing is put on the clipboard until the save has
    // succeeded.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(EditorSessionTest, ThePlainLookRendersNothingAndClearsBothImages)
{
    EditorSession session(addScreenshot());
    const QSignalSpy previewChanges(&session, &EditorSession::previewChanged);
    const QSignalSpy backdropChanges(&session, &EditorSession::backdropChanged);
    session.setTab(Tab::Beautify);
    session.setLayers({rectangle()});
    // Renders start from the event loop, so one turn would be enough for a wrongly requested one
    // to begin. A rectangle without a look needs none.
    QCoreApplication::processEvents();
    EXPECT_EQ(previewChanges.count(), 0);
    EXPECT_EQ(backdropChanges.count(), 0);

    session.setBeautify(solidLook());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.preview().has_value(); }, 10'000));
    // The preview belongs to the Beautify tab and the backdrop to the Annotate tab. Visiting both
    // gives the session two images to clear.
    session.setTab(Tab::Annotate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.backdrop().has_value(); }, 10'000));
    session.setBeautify({});

    // Checked without a wait: the plain look clears both images within the setter.
    EXPECT_EQ(session.preview(), std::nullopt);
    EXPECT_EQ(session.backdrop(), std::nullopt);
}

TEST_F(EditorSessionTest, OnTheBeautifyTabEachChangeRendersANewPreviewOfLayersAndLook)
{
    EditorSession session(addScreenshot());
    const QSignalSpy previewChanges(&session, &EditorSession::previewChanged);
    // The inspector's switch: the starter look, then the tab, in one turn.
    session.setBeautify(solidLook());
    session.setTab(Tab::Beautify);
    ASSERT_TRUE(waitForRender(session, true));
    // The look and the tab changed in the same turn of the event loop and are answered by one
    // render, not by one for each setter.
    EXPECT_EQ(previewChanges.count(), 1);
    EXPECT_EQ(session.backdrop(), std::nullopt);

    session.setLayers({rectangle()});

    ASSERT_TRUE(waitForRender(session, true));
    EXPECT_EQ(previewChanges.count(), 2);
}

TEST_F(EditorSessionTest, ChangesDuringARenderLeadToExactlyOneMoreFromTheLatestState)
{
    // Large enough that the render outlasts the changes below.
    EditorSession session(addScreenshot(testImage(2400, 1800)));
    session.setTab(Tab::Beautify);
    const QSignalSpy previewChanges(&session, &EditorSession::previewChanged);
    // Five changes in one turn make one request. The render that starts at the next line uses the
    // last of them, a padding of 0.05.
    for (int step = 1; step <= 5; ++step)
        session.setBeautify(lookWithPadding(0.01 * step));
    QCoreApplication::processEvents();

    // These changes arrive while the first render runs, each with a turn of the event loop in
    // which another could start. They must wait and end in one render with the final padding of
    // 0.10.
    for (int step = 6; step <= 10; ++step) {
        session.setBeautify(lookWithPadding(0.01 * step));
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(waitForRender(session, true));
    // One signal for the render with 0.05 and one for that with 0.10; the paddings between them
    // are never shown.
    EXPECT_EQ(previewChanges.count(), 2);
    // The source is 2400 pixels wide, so the preview has been scaled down to the limit.
    EXPECT_EQ(session.preview()->width(), 1600);
}

TEST_F(EditorSessionTest, ARenderStartedBeforeThePlainLookNeverShowsAfterIt)
{
    EditorSession session(addScreenshot(testImage(2400, 1800)));
    session.setTab(Tab::Beautify);
    session.setBeautify(lookWithPadding(0.1));
    // Starts the render with a padding of 0.1, which is still running when the look is cleared and
    // set again.
    QCoreApplication::processEvents();
    session.setBeautify({});
    session.setBeautify(lookWithPadding(0.3));
    const QSignalSpy previewChanges(&session, &EditorSession::previewChanged);

    ASSERT_TRUE(QTest::qWaitFor([&] { return session.preview().has_value(); }, 60'000));
    // The first preview to appear must already have the padding of 0.3. The result of the earlier
    // render is dropped without a signal, which the count of 1 confirms.
    EXPECT_TRUE(*session.preview() == expectedRender(session, true));
    EXPECT_EQ(previewChanges.count(), 1);
}

TEST_F(EditorSessionTest, TheBackdropRendersOnlyForANewLookThatNeitherCropsNorTurns)
{
    EditorSession session(addScreenshot());
    const QSignalSpy backdropChanges(&session, &EditorSession::backdropChanged);
    const QSignalSpy previewChanges(&session, &EditorSession::previewChanged);
    session.setBeautify(solidLook());
    ASSERT_TRUE(waitForRender(session, false));
    // This copy shares the pixels and the cache key of the session's image, so the last check can
    // tell whether the backdrop was replaced by an equal one.
    const QImage backdrop = *session.backdrop();

    // Neither drawing nor a round trip through the Beautify tab renders the same backdrop again,
    // and a cropped look keeps the last one: the previews rendered after them show that nothing
    // else was.
    session.setLayers({rectangle()});
    QCoreApplication::processEvents();
    BeautifyOptions cropped = solidLook();
    // Keeps the top left quarter. While drawing, such a look has no backdrop of its own, so the
    // last one stays.
    cropped.crop = QRectF(0, 0, 0.5, 0.5);
    session.setBeautify(cropped);
    QCoreApplication::processEvents();
    session.setBeautify(solidLook());
    session.setTab(Tab::Beautify);
    // Waiting for a preview gives a wrongly started backdrop render the time to finish and be
    // counted below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewChanges.count() == 1; }, 10'000));
    session.setTab(Tab::Annotate);
    // Gives a backdrop render the chance to start on the Annotate tab. The look is the one already
    // rendered, so none is due.
    QCoreApplication::processEvents();
    session.setTab(Tab::Beautify);
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewChanges.count() == 2; }, 10'000));

    EXPECT_EQ(backdropChanges.count(), 1);
    EXPECT_EQ(session.backdrop()->cacheKey(), backdrop.cacheKey());
}

TEST_F(EditorSessionTest, AFailedRenderKeepsTheLastPreviewLogsOneLineAndLaterRendersStillCome)
{
    EditorSession session(addScreenshot());
    session.setTab(Tab::Beautify);
    session.setBeautify(lookWithPadding(0.1));
    ASSERT_TRUE(waitForRender(session, true));
    const qint64 shown = session.preview()->cacheKey();
    const CapturedMessages messages;
    // Replaces the render with one that throws, as a real one may when memory runs out. The error
    // must not escape from the background work.
    session.setPreviewRender([](const QImage&, const QSizeF&, const Layers&, const BeautifyOptions&, double,
                                bool) -> QImage { throw std::bad_alloc(); });

    session.setBeautify(lookWithPadding(0.2));
    // The failure sends no signal, so the log line is the sign that the render has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.lines().isEmpty(); }, 60'000));

    EXPECT_EQ(session.preview()->cacheKey(), shown);
    ASSERT_EQ(messages.lines().size(), 1);
    EXPECT_TRUE(messages.lines().front().startsWith(QStringLiteral("Preview render failed")));
    // A 1 × 1 picture that no real render of this screenshot gives. Its cache key shows that the
    // preview is exactly what the new function returned.
    const QImage marker = testImage(1, 1);
    session.setPreviewRender([marker](const QImage&, const QSizeF&, const Layers&, const BeautifyOptions&,
                                      double, bool) { return marker; });
    // A further change is needed to ask for a render. That one comes shows that the failure did
    // not leave the session believing a render was still running.
    session.setBeautify(lookWithPadding(0.3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.preview()->cacheKey() == marker.cacheKey(); }, 60'000));
}

TEST_F(EditorSessionTest, LoadClearsBothImagesAndRendersTheLoadedLookAgain)
{
    Screenshot& screenshot = addScreenshot();
    LibraryService::saveEdits(screenshot, testImage(80, 60), {rectangle()}, solidLook());
    EditorSession session(screenshot);
    // The constructor loads the look but leaves the render to the event loop, so there is no
    // backdrop yet.
    EXPECT_EQ(session.backdrop(), std::nullopt);
    ASSERT_TRUE(waitForRender(session, false));

    const QSignalSpy backdropChanges(&session, &EditorSession::backdropChanged);
    session.load();

    // The old backdrop goes within load(), as it may not fit the newly read picture.
    EXPECT_EQ(session.backdrop(), std::nullopt);
    ASSERT_TRUE(waitForRender(session, false));
    // One signal for the clearing and one for the new render, although the loaded look is the same
    // as before.
    EXPECT_EQ(backdropChanges.count(), 2);
}
