/*
 * Checks when the shared quit guard calls the ending it is given: after the page was told to
 * leave, once no save runs and no page holds it. The guard and the count of running saves are
 * shared by the whole process, so each test has to leave both idle. The library is emptied around
 * each test for the same reason.
 */
#include "Tarnel/App/QuitGuard.h"

#include "Support/SampleEdit.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/RunningSaves.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QuitGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyTestLibrary(); }
    void TearDown() override { emptyTestLibrary(); }
};

} // namespace

TEST_F(QuitGuardTest, EndsAtOnceWhenNothingIsSavingAndAsksThePageToLeaveFirst)
{
    QSignalSpy leaving(&QuitGuard::shared(), &QuitGuard::leavePage);
    int ended = 0;

    // No event loop runs between here and the check below, so the ending has to be called within
    // run() itself.
    QuitGuard::shared().run([&] {
        EXPECT_EQ(leaving.count(), 1);
        ++ended;
    });

    EXPECT_EQ(ended, 1);
}

TEST_F(QuitGuardTest, WaitsForTheSavesAlsoOneStartedByAnotherSavesCompletion)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    Screenshot* screenshot = LibraryService::add(image);
    bool secondSaved = false;
    LibraryService::saveEditsInBackground(
        *screenshot, image, QSizeF(40, 30), {rectangle()}, solidLook(),
        [&](const LibraryService::SaveOutcome&) {
            // Started from inside the first save's completion: a guard that ended as soon as the
            // first save was done would leave secondSaved false.
            LibraryService::saveEditsInBackground(
                *screenshot, image, QSizeF(40, 30), {rectangle(), rectangle()}, solidLook(),
                [&](const LibraryService::SaveOutcome& outcome) { secondSaved = outcome.applied; });
        });
    bool ended = false;

    QuitGuard::shared().run([&] { ended = true; });

    EXPECT_FALSE(ended);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    EXPECT_TRUE(secondSaved);
    EXPECT_EQ(RunningSaves::shared().count(), 0);
}

// A page that asks the user before it is left holds the end until it is left, or drops it when the
// user goes on editing.
TEST_F(QuitGuardTest, WaitsForThePageAskingTheUserAndEndsOnlyWhenItIsLeft)
{
    QuitGuard& guard = QuitGuard::shared();
    const QMetaObject::Connection asking =
        QObject::connect(&guard, &QuitGuard::leavePage, &guard, &QuitGuard::waitForPage);
    // The guard outlives this test. With the connection left in place, a later run() would wait
    // for a page that nobody answers for.
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(asking); });
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left);
        int ended = 0;

        guard.run([&] { ++ended; });
        EXPECT_EQ(ended, 0);
        if (left)
            guard.pageLeft();
        else
            guard.keepRunning();

        EXPECT_EQ(ended, left ? 1 : 0);
        // After keepRunning() the dropped ending must stay dropped (0), and after pageLeft() it
        // must not be called twice (1).
        guard.pageLeft();
        EXPECT_EQ(ended, left ? 1 : 0) << "a later answer ends nothing more";
    }
}
