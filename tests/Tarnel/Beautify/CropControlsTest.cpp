/*
 * Clicks the crop, rotate and reset buttons and reads the outcome back from the editor session,
 * which holds the look they change. The fixture opens a session on a small plain screenshot,
 * builds the controls on it and counts the requests for the crop sheet through the callback it
 * passes in. Tests put a starting look into the session, click, then compare the look or the
 * number of beautifyChanged signals. The base set-up has to run first, because opening a session
 * adds a screenshot to the library it has just emptied.
 */
#include "Tarnel/Beautify/CropControls.h"

#include "BeautifyTesting.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class CropControlsTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        session = openSession();
        controls = std::make_unique<CropControls>(*session, false, [this] { ++cropSheetRequests; });
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the controls work on the session, and the
        // session on a screenshot that the base class then removes from the library.
        controls.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    QPushButton* button(const char* name) const
    {
        return controls->findChild<QPushButton*>(QLatin1String(name));
    }
    void setLook(const std::function<void(BeautifyOptions&)>& change)
    {
        // Starts from the current look, so a change to one field leaves the others as the session
        // has them.
        BeautifyOptions look = session->beautify();
        change(look);
        session->setBeautify(look);
    }

    std::unique_ptr<EditorSession> session;
    std::unique_ptr<CropControls> controls;
    int cropSheetRequests = 0;
};

} // namespace

TEST_F(CropControlsTest, ButtonsAndCaptionSayWhatTheyDo)
{
    EXPECT_EQ(button("crop")->text(), QStringLiteral("Crop…"));
    EXPECT_FALSE(button("crop")->icon().isNull());
    for (const auto& [name, help] :
         {std::pair{"rotateLeft", "Rotate left"}, std::pair{"rotateRight", "Rotate right"}}) {
        EXPECT_TRUE(button(name)->text().isEmpty()) << name;
        EXPECT_FALSE(button(name)->icon().isNull()) << name;
        EXPECT_EQ(button(name)->toolTip(), QLatin1String(help));
        EXPECT_EQ(button(name)->accessibleName(), QLatin1String(help));
    }
    EXPECT_EQ(button("reset")->text(), QStringLiteral("Reset"));
    const QLabel* caption = controls->findChild<QLabel*>();
    EXPECT_EQ(caption->text(), QStringLiteral("Markup outside the crop is cut off."));
    EXPECT_TRUE(caption->wordWrap());
}

TEST_F(CropControlsTest, TurnsAreReducedBeforeTheyAreTurnedAndWrittenAsZeroToThree)
{
    // Stored turns may lie outside 0 to 3 and are reduced first: 5 counts as 1, so right gives 2
    // and left gives 0; -1 counts as 3, so right wraps to 0 and left gives 2.
    const struct
    {
        qint64 stored;
        const char* button;
        qint64 written;
    } cases[] = {
        {0, "rotateLeft", 3},  {0, "rotateRight", 1}, {3, "rotateRight", 0},  {3, "rotateLeft", 2},
        {5, "rotateRight", 2}, {5, "rotateLeft", 0},  {-1, "rotateRight", 0}, {-1, "rotateLeft", 2},
    };
    for (const auto& [stored, name, written] : cases) {
        SCOPED_TRACE(testing::Message() << stored << " " << name);
        setLook([&, stored = stored](BeautifyOptions& look) { look.rotationQuarterTurns = stored; });
        // Created after the starting look is set, so the count covers the click alone.
        QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

        QTest::mouseClick(button(name), Qt::LeftButton);

        EXPECT_EQ(assignments.count(), 1);
        EXPECT_EQ(session->beautify().rotationQuarterTurns, written);
    }
}

TEST_F(CropControlsTest, ResetIsEnabledExactlyWhileTheLookCropsOrTurns)
{
    EXPECT_FALSE(button("reset")->isEnabled());

    QTest::mouseClick(button("rotateRight"), Qt::LeftButton);
    EXPECT_EQ(session->beautify().rotationQuarterTurns, 1);
    EXPECT_TRUE(button("reset")->isEnabled());

    QTest::mouseClick(button("reset"), Qt::LeftButton);
    EXPECT_EQ(session->beautify().rotationQuarterTurns, 0);
    EXPECT_FALSE(button("reset")->isEnabled());

    // A crop to the whole unit square cuts nothing off, so it counts as no crop and leaves Reset
    // disabled.
    setLook([](BeautifyOptions& look) { look.crop = QRectF(0, 0, 1, 1); });
    EXPECT_FALSE(button("reset")->isEnabled());
    setLook([](BeautifyOptions& look) { look.crop = QRectF(0.1, 0.1, 0.5, 0.5); });
    EXPECT_TRUE(button("reset")->isEnabled());
}

TEST_F(CropControlsTest, TurningKeepsTheCropAndResetKeepsEveryOtherField)
{
    BeautifyOptions tuned = tunedLook();
    session->setBeautify(tuned);

    QTest::mouseClick(button("rotateLeft"), Qt::LeftButton);
    EXPECT_EQ(session->beautify().crop, tuned.crop);
    QTest::mouseClick(button("reset"), Qt::LeftButton);

    // Only crop and turns are cleared in the expected look; comparing whole looks then shows that
    // the other tuned fields survived both clicks.
    tuned.crop.reset();
    tuned.rotationQuarterTurns = 0;
    EXPECT_EQ(session->beautify(), tuned);
}

TEST_F(CropControlsTest, CropButtonAsksForTheSheetAndChangesNothing)
{
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

    QTest::mouseClick(button("crop"), Qt::LeftButton);

    EXPECT_EQ(cropSheetRequests, 1);
    EXPECT_EQ(assignments.count(), 0);
}
