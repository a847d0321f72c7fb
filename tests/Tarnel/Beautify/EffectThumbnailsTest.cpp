#include "Tarnel/Beautify/EffectThumbnails.h"

#include "BeautifyTesting.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Beautify/PreviewTile.h"
#include "Tarnel/Beautify/RoundButton.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace {

// A renderer that records each call and, while held, makes background renders wait before they
// begin until released (renders on the GUI thread, the look thumbnails', never wait). Its state is
// shared with the renderer it hands out, so a render still running when a test ends stays safe.
class HoldingRenderer
{
public:
    struct Call
    {
        BeautifyOptions look;
        QSize imageSize;
        double maxPixelSide;
        bool frontEffects;
        bool inBackground;
    };

    LookRenderer renderer() const
    {
        // The lambda holds its own shared pointer to the state and nothing of this object, so a
        // copy of it may outlive the renderer that handed it out.
        return [state = m_state](const QImage& image, const QSizeF&, const BeautifyOptions& look,
                                 double maxPixelSide, bool frontEffects) {
            const bool inBackground = QThread::currentThread() != qApp->thread();
            std::unique_lock lock(state->mutex);
            // Recorded before the wait, so that waitForRenders can see that a held render has
            // begun.
            state->calls.push_back({look, image.size(), maxPixelSide, frontEffects, inBackground});
            // Waiting gives up the mutex, so the test can still read the calls and release the
            // hold. On the GUI thread the condition is true at once; blocking there would stop the
            // test that has to call release.
            state->changed.wait(lock, [&] { return !inBackground || !state->held; });
            // The red value tells which effect an image was rendered for: effect 2 gives 80, and
            // the last of the five, 4, gives 160, which still fits a colour channel.
            return solidImage(20, 10, qRgb(int(look.effect) * 40, 0, 0));
        };
    }
    void hold()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->held = true;
    }
    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->held = false;
        m_state->changed.notify_all();
    }
    // The effect renders: those in the background.
    std::vector<Call> effectRenders() const
    {
        // Returns a copy made under the lock, because a worker may add a call while the test looks
        // through the result.
        const std::lock_guard lock(m_state->mutex);
        std::vector<Call> effects;
        std::copy_if(m_state->calls.begin(), m_state->calls.end(), std::back_inserter(effects),
                     [](const Call& call) { return call.inBackground; });
        return effects;
    }
    // Waits with the event loop running until `count` effect renders have begun.
    bool waitForRenders(size_t count) const
    {
        // Gives false after ten seconds, so a render that does not begin fails the test instead of
        // hanging it.
        return QTest::qWaitFor([&] { return effectRenders().size() >= count; }, 10'000);
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        std::vector<Call> calls;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class EffectThumbnailsTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        // Larger than a thumbnail needs, so that the reduction to 240 × 120 before rendering can
        // be observed.
        session = openSession(solidImage(600, 300));
    }
    void TearDown() override
    {
        // A held render waits without a time limit. Releasing comes first so that a test that
        // stopped early, with the hold still on, does not leave a worker blocked during teardown.
        renders.release();
        panel.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    BeautifyPanel& showPanel(bool compact = false)
    {
        panel = std::make_unique<BeautifyPanel>(*session, compact);
        // The renderer and the spy are in place before a test selects Effects, so the run that
        // this starts is both recorded and counted. The spy is new for each panel and counts from
        // zero.
        panel->setRenderer(renders.renderer());
        published = std::make_unique<QSignalSpy>(&panel->effectThumbnails(), &EffectThumbnails::changed);
        panel->resize(400, 300);
        panel->show();
        return *panel;
    }
    void select(BeautifySetting setting) { panel->findChild<RoundButton*>(rawValue(setting))->click(); }
    bool waitForPublications(qsizetype count)
    {
        return QTest::qWaitFor([&] { return published->count() >= count; }, 10'000);
    }
    std::vector<HoldingRenderer::Call> effectRenders() const { return renders.effectRenders(); }
    // Effect runs wait for each other on one thread: once a new run has published, every run
    // before it has ended.
    void selectEffectsAgainAndWaitForItsRun()
    {
        // Effects may already be selected. Going through Margin makes the next click a real change
        // of setting, which starts a new run.
        select(BeautifySetting::Margin);
        const qsizetype before = published ? published->count() : 0;
        select(BeautifySetting::Effects);
        // A failed assertion here returns from this helper only; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(waitForPublications(before + 1));
    }

    HoldingRenderer renders;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<BeautifyPanel> panel;
    std::unique_ptr<QSignalSpy> published;
};

} // namespace

// The default look gets a grey background and a padding of 0.18, so that an effect has something
// to show on, while a background and a padding of 0.25 already set are kept. Effect, crop and
// turns are dropped, and the remaining fields pass through.
TEST(EffectLook, ReadableComparablePreviewsOfTheLook)
{
    const BeautifyBackground gradient = BeautifyBackground::gradient(BeautifyPresets::gradients()[2]);
    BeautifyOptions tuned = tunedLook();
    tuned.background = gradient;
    tuned.padding = 0.25;

    const BeautifyOptions plain = EffectThumbnails::effectLook(BeautifyOptions());
    const BeautifyOptions kept = EffectThumbnails::effectLook(tuned);

    EXPECT_EQ(plain.background, BeautifyBackground::solid(RGB(0x3A3A3C)));
    EXPECT_EQ(plain.padding, 0.18);
    EXPECT_EQ(kept.background, gradient);
    EXPECT_EQ(kept.padding, 0.25);
    EXPECT_EQ(kept.effect, OverlayEffect::None);
    EXPECT_EQ(kept.crop, std::nullopt);
    EXPECT_EQ(kept.rotationQuarterTurns, 0);
    EXPECT_EQ(kept.frame, tuned.frame);
    EXPECT_EQ(kept.cornerRadius, tuned.cornerRadius);
    EXPECT_EQ(kept.shadow, tuned.shadow);
    EXPECT_EQ(kept.aspect, tuned.aspect);
    EXPECT_EQ(kept.position, tuned.position);
}

TEST_F(EffectThumbnailsTest, SelectingEffectsRendersEachEffectOnceInTheBackgroundAndPublishes)
{
    showPanel();
    select(BeautifySetting::Effects);

    ASSERT_TRUE(waitForPublications(1));

    const std::vector<HoldingRenderer::Call> calls = effectRenders();
    ASSERT_EQ(calls.size(), 5u);
    for (const OverlayEffect effect : allCases<OverlayEffect>()) {
        // Uses the effect's value as the index, so this also checks that effects are rendered in
        // case order.
        const HoldingRenderer::Call& call = calls[size_t(effect)];
        EXPECT_EQ(call.look.effect, effect);
        EXPECT_TRUE(call.frontEffects);
        // 600 × 300 scaled by 0.4, with its 2:1 shape kept.
        EXPECT_EQ(call.imageSize, QSize(240, 120));
        // Compares the pixel with the colour the renderer gave for this effect, so a thumbnail
        // stored under the wrong effect would show.
        EXPECT_EQ(panel->effectThumbnails().thumbnail(effect).toImage().pixel(0, 0),
                  qRgb(int(effect) * 40, 0, 0));
    }
    const std::vector<PreviewTile*> tiles = inReadingOrder<PreviewTile>(*panel);
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[2]->toolTip(), QStringLiteral("Sparkles"));
    EXPECT_EQ(tiles[2]->text(), QStringLiteral("Sparkles"));
}

TEST_F(EffectThumbnailsTest, TappingAnEffectSelectsItAndRendersNothing)
{
    showPanel();
    select(BeautifySetting::Effects);
    ASSERT_TRUE(waitForPublications(1));
    const std::vector<PreviewTile*> tiles = inReadingOrder<PreviewTile>(*panel);
    BeautifyOptions cropped = session->beautify();
    // The crop is not part of the look that effects are rendered with, so changing it must not
    // start another run; the count below stays at the first five.
    cropped.crop = QRectF(0, 0, 0.5, 0.5);
    session->setBeautify(cropped);

    QTest::mouseClick(tiles[2], Qt::LeftButton);

    EXPECT_EQ(session->beautify().effect, OverlayEffect::Sparkles);
    EXPECT_TRUE(tiles[2]->isChecked());
    EXPECT_FALSE(tiles[0]->isChecked());
    EXPECT_EQ(effectRenders().size(), 5u);
}

TEST_F(EffectThumbnailsTest, LeavingEffectsDuringARunPublishesNothing)
{
    showPanel();
    // Held before the selection; otherwise the run could finish before the test leaves the
    // setting.
    renders.hold();
    select(BeautifySetting::Effects);
    ASSERT_TRUE(renders.waitForRenders(1));

    select(BeautifySetting::Margin);
    EXPECT_TRUE(panel->effectThumbnails().thumbnail(OverlayEffect::None).isNull());
    renders.release();
    selectEffectsAgainAndWaitForItsRun();

    // The cancelled run stopped before its second effect and published nothing.
    EXPECT_EQ(effectRenders().size(), 1u + 5u);
    EXPECT_EQ(published->count(), 1);
}

TEST_F(EffectThumbnailsTest, OnlyTheRunForTheLastLookPublishes)
{
    showPanel();
    renders.hold();
    select(BeautifySetting::Effects);
    ASSERT_TRUE(renders.waitForRenders(1));

    // All three changes arrive while the first render is held, so the runs for 0.1 and 0.2 are
    // superseded before they can begin an effect.
    for (const double shadow : {0.1, 0.2, 0.3}) {
        BeautifyOptions look = session->beautify();
        look.shadow = shadow;
        session->setBeautify(look);
    }
    renders.release();
    ASSERT_TRUE(waitForPublications(1));

    // Each superseded run stopped before its next effect: the held one rendered one effect, the two
    // in between none, the last all five.
    const std::vector<HoldingRenderer::Call> calls = effectRenders();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].look.shadow, 0);
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].look.shadow, 0.3) << i;
    EXPECT_EQ(published->count(), 1);
}

TEST_F(EffectThumbnailsTest, WithoutABaseImageEveryTileKeepsItsSpinner)
{
    Screenshot* screenshot = LibraryService::add(solidImage(64, 48));
    // The file goes before the session is opened on the screenshot, so the session has no image to
    // load.
    ASSERT_TRUE(QFile::remove(screenshot->filePath()));
    session = std::make_unique<EditorSession>(*screenshot);

    showPanel(true);
    select(BeautifySetting::Effects);

    EXPECT_TRUE(effectRenders().empty());
    for (const OverlayEffect effect : allCases<OverlayEffect>())
        EXPECT_TRUE(panel->effectThumbnails().thumbnail(effect).isNull());
    saveGrab(*panel, QStringLiteral("effects-without-base-image"));
}

TEST_F(EffectThumbnailsTest, PanelDestroyedDuringARenderIsNotTouchedByIt)
{
    showPanel();
    renders.hold();
    select(BeautifySetting::Effects);
    ASSERT_TRUE(renders.waitForRenders(1));

    // The render is still held here. It finishes only after the release below, when the panel it
    // was started for no longer exists.
    panel.reset();
    renders.release();
    showPanel();
    select(BeautifySetting::Effects);
    ASSERT_TRUE(waitForPublications(1));

    // Both panels use the same recorded state: one render from the destroyed panel's run, then
    // five from the new one.
    EXPECT_EQ(effectRenders().size(), 1u + 5u);
}

TEST_F(EffectThumbnailsTest, GrabOfTheEffects)
{
    session->setBeautify(BeautifyPresets::templates()[0].options());
    // Built without showPanel, which would install the recording renderer; here the grab is to
    // show real effects rather than plain colours.
    panel = std::make_unique<BeautifyPanel>(*session, false);
    panel->resize(400, 300);
    panel->show();
    published = std::make_unique<QSignalSpy>(&panel->effectThumbnails(), &EffectThumbnails::changed);
    select(BeautifySetting::Effects);

    ASSERT_TRUE(waitForPublications(1));
    // Resized to the height that the panel asks for at this width, so the grab takes in its whole
    // content.
    panel->resize(400, panel->heightForWidth(400));
    saveGrab(*panel, QStringLiteral("effects-full"));
}
