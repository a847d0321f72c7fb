/*
 * Runs the panel's thumbnail building one event-loop turn at a time and checks what it asked the
 * renderer to draw. The build steps arrive as posted calls, so the tests can count passes, while a
 * signal spy tells when a build has published. A test first opens a session, then shows a panel
 * built on it, which gets the counting renderer unless the test passes its own. The renderer's log
 * then gives the order, source size and look of the renders. The last test draws with the
 * compositor instead and checks single pixels.
 */
#include "Tarnel/Beautify/LookThumbnails.h"

#include "BeautifyTesting.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Beautify/RoundButton.h"

#include <QSignalSpy>
#include <QTest>
#include <mutex>

namespace {

// A stand-in for the compositor that records each call and answers with a small image in the
// colour of the screenshot it was given, so that a thumbnail tells which screenshot it shows.
struct CountingRenderer
{
    struct Call
    {
        QSize imageSize;
        BeautifyOptions look;
        double maxPixelSide;
        bool frontEffects;
    };
    std::vector<Call> calls;

    // The returned function keeps a pointer to this object, so the counter has to outlive the
    // panel that renders with it.
    LookRenderer renderer()
    {
        return [this](const QImage& image, const QSizeF& size, const BeautifyOptions& look,
                      double maxPixelSide, bool frontEffects) {
            EXPECT_EQ(size, QSizeF(image.size()));
            calls.push_back({image.size(), look, maxPixelSide, frontEffects});
            // One pixel is enough to carry the colour over, because the screenshots in these tests
            // are filled with a single colour.
            return solidImage(20, 10, image.pixel(0, 0));
        };
    }
};

// One turn of the event loop: the posted calls that were waiting when it started.
void onePass()
{
    QCoreApplication::sendPostedEvents();
}

class LookThumbnailsTest : public BeautifyTest
{
protected:
    // The panel is built on the session, so it goes first, and both are gone before the base class
    // cleans up.
    void TearDown() override
    {
        panel.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    // A panel on the session, shown with the counting renderer (or the one given).
    BeautifyPanel& showPanel(LookRenderer renderer = {})
    {
        panel = std::make_unique<BeautifyPanel>(*session, false);
        // Set before any posted call has run, so that even the first build draws with this
        // renderer. A default-constructed renderer counts as false and selects the counting one.
        panel->setRenderer(renderer ? std::move(renderer) : counter.renderer());
        // A new spy for each panel, so the count starts at zero and holds only this panel's
        // builds.
        published = std::make_unique<QSignalSpy>(&panel->thumbnails(), &LookThumbnails::changed);
        panel->resize(400, 300);
        panel->show();
        return *panel;
    }
    // Passes until a build has published, at most `limit`; the number taken.
    int passesUntilPublished(int limit = 100)
    {
        // Compared with the count at the start, so an earlier build does not end the wait. When
        // nothing is published the result is -1, which callers check for directly or rule out with
        // "> 0".
        const qsizetype before = published->count();
        for (int pass = 1; pass <= limit; ++pass) {
            onePass();
            if (published->count() > before)
                return pass;
        }
        return -1;
    }
    // Overwrites the file behind the open screenshot and has the session read it again, which
    // gives it a new base image. If saving fails, the assertion leaves this helper before the
    // reload.
    void replacePicture(QRgb colour, QSize size = {64, 48})
    {
        ASSERT_TRUE(solidImage(size.width(), size.height(), colour).save(session->screenshot()->filePath()));
        session->load();
    }

    CountingRenderer counter;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<BeautifyPanel> panel;
    std::unique_ptr<QSignalSpy> published;
};

} // namespace

TEST_F(LookThumbnailsTest, OneBuildRendersEachLookInItsOwnStepAndPublishesOnce)
{
    session = openSession(solidImage(64, 48, qRgb(200, 0, 0)));
    const BeautifyPanel& shown = showPanel();

    std::vector<size_t> rendersAfterPass;
    // The bound of 100 passes ends the loop when a build never publishes; the comparison below
    // then fails.
    while (published->isEmpty() && rendersAfterPass.size() < 100) {
        onePass();
        rendersAfterPass.push_back(counter.calls.size());
    }

    // The blurred swatch and the first template share the first step, then one render per step
    // and a last step that publishes.
    std::vector<size_t> expected;
    // Gives 2, 3, … 24 and then 24 again. The repeated number is the pass that publishes without
    // rendering.
    for (size_t renders = 2; renders <= 24; ++renders)
        expected.push_back(renders);
    expected.push_back(24);
    EXPECT_EQ(rendersAfterPass, expected);
    ASSERT_EQ(published->count(), 1);

    const std::vector<BeautifyPresets::Template>& templates = BeautifyPresets::templates();
    // One swatch, the templates and ten frames make the 24 renders, and the calls lie in that
    // order: the swatch at index 0, the templates from index 1, the frames after them.
    ASSERT_EQ(counter.calls.size(), 1 + templates.size() + 10);
    EXPECT_EQ(counter.calls[0].look, BeautifyPresets::blurredSwatch());
    EXPECT_EQ(counter.calls[0].maxPixelSide, 72);
    for (size_t i = 0; i < templates.size(); ++i) {
        EXPECT_EQ(counter.calls[1 + i].look, templates[i].options()) << i;
        EXPECT_FALSE(shown.thumbnails().thumbnail(LookThumbnails::templateKey(templates[i].id())).isNull());
    }
    for (const FrameStyle frame : allCases<FrameStyle>()) {
        // Uses the frame's enum value as its offset, so the frames have to be rendered in the
        // order of their values, starting at 0.
        const CountingRenderer::Call& call = counter.calls[1 + templates.size() + size_t(frame)];
        EXPECT_EQ(call.look.frame, frame);
        EXPECT_EQ(call.look.background, BeautifyBackground::solid(RGB(0xE9E9EE)));
        EXPECT_EQ(call.look.padding, 0.08);
        EXPECT_EQ(call.look.cornerRadius, 0.6);
        EXPECT_EQ(call.look.shadow, 0);
        EXPECT_FALSE(shown.thumbnails().thumbnail(LookThumbnails::frameKey(frame)).isNull());
    }
    for (const CountingRenderer::Call& call : counter.calls) {
        EXPECT_TRUE(call.frontEffects);
        // Compares addresses to leave out the first call, the swatch, which has its own limit of
        // 72.
        if (&call != &counter.calls.front()) {
            EXPECT_EQ(call.maxPixelSide, 200);
        }
    }
    EXPECT_EQ(shown.thumbnails().thumbnail(LookThumbnails::blurredKey).toImage().pixel(0, 0),
              qRgb(200, 0, 0));
}

TEST_F(LookThumbnailsTest, ScreenshotIsShrunkOnceToAtMost420Pixels)
{
    const struct
    {
        QSize shot;
        // The longer side comes down to 420 and the other follows: 2000 × 420 / 3000 = 280 and
        // 1000 × 420 / 3000 = 140. The 300 × 200 shot is under the limit and is not enlarged.
        QSize source;
    } cases[] = {{{3000, 2000}, {420, 280}}, {{300, 200}, {300, 200}}, {{1000, 3000}, {140, 420}}};
    for (const auto& [shot, source] : cases) {
        SCOPED_TRACE(testing::Message() << shot.width() << "x" << shot.height());
        counter.calls.clear();
        session = openSession(solidImage(shot.width(), shot.height()));
        showPanel();

        ASSERT_GT(passesUntilPublished(), 0);

        ASSERT_EQ(counter.calls.size(), 24u);
        for (const CountingRenderer::Call& call : counter.calls)
            EXPECT_EQ(call.imageSize, source);
        // The next round replaces the session this panel is built on, so the panel has to go
        // first.
        panel.reset();
    }
}

TEST_F(LookThumbnailsTest, WithoutABaseImageNothingIsRendered)
{
    Screenshot* screenshot = LibraryService::add(solidImage(64, 48));
    ASSERT_TRUE(QFile::remove(screenshot->filePath()));
    session = std::make_unique<EditorSession>(*screenshot);
    ASSERT_FALSE(session->baseImage());

    showPanel();

    // A whole build takes 24 passes, so 30 would be enough for one to show up.
    EXPECT_EQ(passesUntilPublished(30), -1);
    EXPECT_TRUE(counter.calls.empty());
    EXPECT_TRUE(panel->thumbnails().thumbnail(LookThumbnails::blurredKey).isNull());
}

TEST_F(LookThumbnailsTest, LookAndSettingChangesRebuildNothingButANewBaseImageDoes)
{
    session = openSession();
    showPanel();
    ASSERT_GT(passesUntilPublished(), 0);

    session->setBeautify(BeautifyPresets::templates()[2].options());
    panel->findChild<RoundButton*>(QStringLiteral("background"))->click();
    BeautifyOptions slid = session->beautify();
    slid.padding = 0.21;
    session->setBeautify(slid);
    EXPECT_EQ(passesUntilPublished(30), -1);
    EXPECT_EQ(counter.calls.size(), 24u);

    // The file has not changed, yet loading it again counts as a new base image and costs a second
    // full build of 24 renders.
    session->load();
    EXPECT_GT(passesUntilPublished(), 0);
    EXPECT_EQ(counter.calls.size(), 48u);
}

TEST_F(LookThumbnailsTest, BaseImageReplacedMidBuildLeavesTheNewImagesThumbnails)
{
    session = openSession(solidImage(64, 48, qRgb(200, 0, 0)));
    showPanel();
    // Five passes leave the first build at six renders, well before it publishes.
    for (int pass = 0; pass < 5; ++pass)
        onePass();

    replacePicture(qRgb(0, 0, 200));
    for (int pass = 0; pass < 100 && published->count() < 2; ++pass)
        onePass();

    // Two publications and 48 renders mean that both builds ran in full. What matters is that the
    // new image's thumbnails are the ones left at the end.
    EXPECT_EQ(published->count(), 2);
    EXPECT_EQ(counter.calls.size(), 48u);
    for (const QString& key : {LookThumbnails::blurredKey, LookThumbnails::frameKey(FrameStyle::Stack)})
        EXPECT_EQ(panel->thumbnails().thumbnail(key).toImage().pixel(0, 0), qRgb(0, 0, 200));
}

TEST_F(LookThumbnailsTest, BuildStopsWithThePanel)
{
    session = openSession();
    showPanel();
    for (int pass = 0; pass < 3; ++pass)
        onePass();
    const size_t rendered = counter.calls.size();

    // The build still has steps to go here; destroying the panel must keep them from rendering.
    panel.reset();
    for (int pass = 0; pass < 30; ++pass)
        onePass();

    EXPECT_EQ(counter.calls.size(), rendered);
}

TEST_F(LookThumbnailsTest, NoneFrameShowsTheShotRoundedWithAMarginOnLightGrey)
{
    session = openSession(solidImage(300, 200, qRgb(220, 30, 30)));
    showPanel(compositorRenderer());
    ASSERT_GT(passesUntilPublished(), 0);

    const QImage thumbnail =
        panel->thumbnails().thumbnail(LookThumbnails::frameKey(FrameStyle::None)).toImage();

    // 300 × 200 with a margin of 0.08 × 300 on every side: 348 × 248, scaled to 200 wide.
    ASSERT_EQ(thumbnail.size(), QSize(200, 143));
    const QColor grey(0xE9, 0xE9, 0xEE);
    const QColor red(220, 30, 30);
    // The margin of 0.08 × 300 = 24 pixels shrinks by 200 / 348 to 13.8, so the shot begins at
    // about pixel 14. At its corner the green channel tells the colours apart: 233 in the grey
    // against 30 in the red, so a value above 150 is more than half grey.
    const int margin = 14;
    EXPECT_EQ(thumbnail.pixelColor(2, 2), grey);
    EXPECT_EQ(thumbnail.pixelColor(margin / 2, 71), grey);
    EXPECT_EQ(thumbnail.pixelColor(100, 71), red);
    EXPECT_EQ(thumbnail.pixelColor(margin + 1, 71), red);
    // The shot's corner, rounded with a radius of 200 × 0.06 × 0.6 × 200 / 348 ≈ 4 pixels, is mostly
    // grey, while the pixel beside it at the middle of the edge is the shot's.
    EXPECT_GT(thumbnail.pixelColor(margin, margin).green(), 150);
    EXPECT_EQ(thumbnail.pixelColor(margin, 71), red);
    saveGrab(*panel, QStringLiteral("look-thumbnails-panel"));
}
