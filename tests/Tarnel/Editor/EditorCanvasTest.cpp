/*
 * Runs the editor's canvas widget on a real session over a screenshot put in the test library, and
 * checks what it shows, where, and when that changes. The fixture owns both objects: the tests
 * change the session's tab, look, tool or picture, and the host must follow with the right
 * presentation. Loads and renders arrive through the event loop, so a check made right after a
 * change sees the state before such work is done, and the later state has to be waited for. The
 * host must be destroyed before its session unless a test replaces neither.
 */
#include "Tarnel/Editor/EditorCanvas.h"

#include "Support/SampleEdit.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Beautify/BusySpinner.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/CapsuleNote.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/TextEditField.h"
#include "Tarnel/Shared/ContentUnavailableView.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace {

using EditorCanvasLayout::Presentation;
using Tab = EditorSession::InspectorTab;

QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
}

BeautifyOptions croppingLook()
{
    BeautifyOptions look = solidLook();
    look.crop = QRectF(0.1, 0.1, 0.5, 0.5);
    return look;
}

class EditorCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyTestLibrary(); }
    void TearDown() override
    {
        // The host refers to the session, so it has to go first. The library is emptied last, when
        // neither is left to use its screenshot.
        host.reset();
        session.reset();
        emptyTestLibrary();
    }

    // In the default area a 400 × 300 shot is centred at (1000 - 400) / 2 = 300 and (800 - 300) /
    // 2 = 250, the offsets the tests expect.
    void open(const QImage& image, QSize area = QSize(1000, 800))
    {
        session = std::make_unique<EditorSession>(*LibraryService::add(image));
        host = std::make_unique<EditorCanvas>(*session, true);
        host->resize(area);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Turns the event loop while it waits, which lets results from other threads arrive, and
    // returns as soon as the condition holds. The 60'000 ms are only the upper limit.
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60'000); }

    bool fileMissingShown() const
    {
        // Null when the host has no such view, which counts as not shown.
        const auto* view = host->findChild<ContentUnavailableView*>();
        return view && view->isVisible() && view->title() == "File missing" &&
               view->description() == "The image file for this screenshot couldn't be opened.";
    }

    // Declared before the host, so that plain member destruction takes the host first as well.
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<EditorCanvas> host;
};

} // namespace

TEST_F(EditorCanvasTest, ThePlainScreenshotLiesCentredAtItsOwnSizeUnderTheLiveCanvas)
{
    open(testImage(400, 300));

    EXPECT_EQ(host->presentation(), Presentation::PlainCanvas);
    EXPECT_EQ(host->contentRect(), QRectF(300, 250, 400, 300));
    ASSERT_NE(host->canvas(), nullptr);
    EXPECT_TRUE(host->canvas()->isVisible());
    EXPECT_EQ(host->canvas()->geometry(), QRect(300, 250, 400, 300));
    EXPECT_EQ(host->canvas()->overlay(), std::nullopt);
    EXPECT_FALSE(host->uncroppedNote().isVisible());
    EXPECT_FALSE(fileMissingShown());

    // More room must not enlarge a shot that is already at its own size.
    host->resize(1064, 864);
    EXPECT_EQ(host->contentRect().size(), QSizeF(400, 300));
}

TEST_F(EditorCanvasTest, ALoadingSessionShowsASpinnerAndThenItsScreenshot)
{
    session = std::make_unique<EditorSession>(*LibraryService::add(testImage(400, 300)),
                                              EditorSession::Loading::InBackground);
    host = std::make_unique<EditorCanvas>(*session, true);
    host->resize(QSize(1000, 800));
    // Drawn before the event loop can deliver the loaded screenshot.
    host->grab();

    EXPECT_EQ(host->presentation(), Presentation::Loading);
    EXPECT_FALSE(fileMissingShown());
    EXPECT_EQ(host->canvas(), nullptr);
    EXPECT_TRUE(BusySpinner::shared().isTurning());

    host->show();
    ASSERT_TRUE(waitFor([&] { return !session->isLoading(); }));
    EXPECT_EQ(host->presentation(), Presentation::PlainCanvas);
    EXPECT_EQ(host->contentRect(), QRectF(300, 250, 400, 300));
    EXPECT_TRUE(host->canvas()->isVisible());
    // The shared spinner may stop some time after the load has ended, so this is waited for
    // instead of checked at once.
    EXPECT_TRUE(waitFor([&] { return !BusySpinner::shared().isTurning(); }));
}

TEST_F(EditorCanvasTest, AMissingPictureShowsFileMissingOnEitherTab)
{
    open(testImage(40, 30));
    QFile::remove(session->screenshot()->filePath());

    // The session was opened while the file existed. This second load finds it gone, and the
    // canvas made earlier is hidden, not removed.
    session->load();
    EXPECT_EQ(host->presentation(), Presentation::FileMissing);
    EXPECT_TRUE(fileMissingShown());
    EXPECT_FALSE(host->canvas()->isVisible());

    session->setBeautify(solidLook());
    session->setTab(Tab::Beautify);
    EXPECT_EQ(host->presentation(), Presentation::FileMissing);
    EXPECT_TRUE(fileMissingShown());
}

TEST_F(EditorCanvasTest, APaddedLookPutsTheSameCanvasOverItsBackdropAndThePreviewHidesIt)
{
    open(testImage(400, 300));
    // A QPointer turns null if the canvas is destroyed, so the checks below prove that the host
    // kept the same one through each change of presentation.
    const QPointer<AnnotationCanvas> canvas = host->canvas();
    session->setTool(AnnotationTool::Text);
    ASSERT_TRUE(canvas->editField());

    session->setBeautify(solidLook());
    // The look is set but its backdrop has not been rendered yet, so the canvas stays plain until
    // it comes.
    EXPECT_EQ(host->presentation(), Presentation::PlainCanvas);
    ASSERT_TRUE(waitFor([&] { return session->backdrop().has_value(); }));

    // The text field opened before the backdrop came is still open on the same canvas.
    EXPECT_EQ(host->presentation(), Presentation::BeautifiedCanvas);
    EXPECT_EQ(host->canvas(), canvas.data());
    EXPECT_TRUE(canvas->editField());
    EXPECT_TRUE(session->isEditingText());
    // Worked out from the same picture, look and area, so the host is held to the shared layout
    // rule and not to fixed numbers.
    const auto placement =
        EditorCanvasLayout::beautifiedPlacement(QSizeF(400, 300), solidLook(), host->size());
    ASSERT_TRUE(placement);
    EXPECT_EQ(host->contentRect().size(), placement->shownSize);
    EXPECT_EQ(canvas->geometry().topLeft(), host->contentRect().topLeft().toPoint());
    ASSERT_TRUE(waitFor([&] { return canvas->overlay().has_value(); }));
    EXPECT_EQ(canvas->overlay()->shotRect, placement->overlay.shotRect);

    session->setTab(Tab::Beautify);
    ASSERT_TRUE(waitFor([&] { return session->preview().has_value(); }));
    EXPECT_EQ(host->presentation(), Presentation::Preview);
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_EQ(host->contentRect().size(), QSizeF(session->preview()->size()));

    // The backdrop is still at hand, so the way back needs no wait.
    session->setTab(Tab::Annotate);
    EXPECT_EQ(host->presentation(), Presentation::BeautifiedCanvas);
    EXPECT_TRUE(canvas->isVisible());
}

TEST_F(EditorCanvasTest, ALookThatCropsShowsTheWholeShotWithTheNoteAboveItOnAnnotateOnly)
{
    open(testImage(400, 300));

    session->setBeautify(croppingLook());

    EXPECT_EQ(host->presentation(), Presentation::PlainCanvas);
    EXPECT_EQ(host->contentRect(), QRectF(300, 250, 400, 300));
    const CapsuleNote& note = host->uncroppedNote();
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text(), "Uncropped for markup. Crop and rotation show in Beautify.");
    // The note's top lies 30 above the shot's top at 250. QRect::center works in whole pixels,
    // hence the tolerance of 1 around 300 + 400 / 2 = 500.
    EXPECT_EQ(note.geometry().top(), 250 - 30);
    EXPECT_NEAR(note.geometry().center().x(), 500, 1);
    EXPECT_TRUE(note.testAttribute(Qt::WA_TransparentForMouseEvents));

    session->setTab(Tab::Beautify);
    // The event loop has not turned since the tab changed, so no preview can have arrived. With
    // one, the presentation would be Preview and this case would not be tested.
    ASSERT_FALSE(session->preview().has_value());
    EXPECT_EQ(host->presentation(), Presentation::PlainCanvas);
    EXPECT_FALSE(note.isVisible());
}

TEST_F(EditorCanvasTest, TheHostOutlivedByItsSessionLetsTheCanvasGoLater)
{
    open(testImage(40, 30));
    const QPointer<AnnotationCanvas> canvas = host->canvas();

    host.reset();

    // The canvas may still be alive when the host has gone. Turning the event loop lets a deferred
    // deletion happen, while the session lives on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.isNull(); }, 5000));
}

// A stroke begun while the screenshot still loads (the press lands on the host's spinner) reaches
// the canvas whole once it shows: the press and every move and release, in order, whether the load
// ends during the drag or only after the release.
TEST_F(EditorCanvasTest, AStrokeBegunWhileTheScreenshotLoadsDrawsWholeOnceTheCanvasShows)
{
    struct Event
    {
        QEvent::Type type;
        QPointF at;
    };
    const std::vector<Event> stroke{{QEvent::MouseButtonPress, {400, 300}},
                                    {QEvent::MouseMove, {420, 320}},
                                    {QEvent::MouseMove, {500, 350}},
                                    {QEvent::MouseMove, {900, 700}},
                                    {QEvent::MouseButtonRelease, {560, 380}}};
    // The shot lies at (300, 250), at its own size; a move off the shot still belongs to the stroke.
    const QList<QPointF> points{{100, 50}, {120, 70}, {200, 100}, {600, 450}, {260, 130}};
    // The press alone, the press with two moves, and all five events are sent before the load can
    // end.
    for (const std::size_t whileLoading : {std::size_t(1), std::size_t(3), stroke.size()}) {
        SCOPED_TRACE(whileLoading);
        // The pool's threads wait until those events are sent, so that the load cannot end before.
        QThreadPool& pool = *QThreadPool::globalInstance();
        QSemaphore sent;
        for (int thread = 0; thread < pool.maxThreadCount(); ++thread)
            pool.start([&sent] { sent.acquire(); });
        // A failed ASSERT leaves the test at once, and without this guard the pool's threads would
        // stay blocked. It is declared after the semaphore, so it runs before the semaphore is
        // destroyed.
        auto letThreadsGo = qScopeGuard([&] { sent.release(pool.maxThreadCount()); });
        session = std::make_unique<EditorSession>(*LibraryService::add(testImage(400, 300)),
                                                  EditorSession::Loading::InBackground);
        session->setTool(AnnotationTool::Pen);
        host = std::make_unique<EditorCanvas>(*session, true);
        host->resize(QSize(1000, 800));
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_EQ(host->canvas(), nullptr);
        // In Qt a move has no causing button, only the left one held, and a release has the left
        // one as its cause and none held. sendEvent delivers straight to the host, even once the
        // canvas lies over it, as for a drag whose press landed on the host.
        const auto send = [&](const Event& event) {
            const bool release = event.type == QEvent::MouseButtonRelease;
            QMouseEvent mouse(event.type, event.at, host->mapToGlobal(event.at),
                              event.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(host.get(), &mouse);
        };
        for (std::size_t i = 0; i < whileLoading; ++i)
            send(stroke[i]);
        // The permits are now handed out by hand, one for each blocked thread, so the guard must
        // not hand them out again.
        letThreadsGo.dismiss();
        sent.release(pool.maxThreadCount());

        ASSERT_TRUE(waitFor([&] { return !session->isLoading(); }));
        for (std::size_t i = whileLoading; i < stroke.size(); ++i)
            send(stroke[i]);

        // When the whole stroke was sent early, nothing follows the load, so the layer can come
        // only from events the host kept.
        ASSERT_TRUE(waitFor([&] { return !session->layers().empty(); }));
        ASSERT_EQ(session->layers().size(), 1u);
        const PenLayer* pen = session->layers()[0].pen();
        ASSERT_NE(pen, nullptr);
        // Each point is the event's position less the shot's corner: (400, 300) becomes (100, 50),
        // and the release at (560, 380) adds (260, 130).
        EXPECT_EQ(pen->points, points);
        // The next round replaces the session, so the host that refers to it must be gone by then.
        host.reset();
        session.reset();
    }
}
