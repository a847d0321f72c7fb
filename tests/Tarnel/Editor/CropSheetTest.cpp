/*
 * Operates the crop sheet through its own controls and checks what reaches the editor session. The
 * fixture opens a session, gives it a look and opens the sheet over a window; the tests then click
 * controls found by object name and compare the sheet, its canvas and the session's look. Edits
 * stay in the sheet until Done writes them, while Cancel, Esc and the end of the session discard
 * them. Previews are rendered in the background, so tests concerned with them wait for the thread
 * pool and then process events to let queued results arrive.
 */
#include "Tarnel/Editor/CropSheet.h"

#include "QuilloryCore/Annotation/PenLayer.h"
#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Beautify/BeautifyTesting.h"
#include "Tarnel/Beautify/RoundButton.h"
#include "Tarnel/Editor/CropCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

class CropSheetTest : public BeautifyTest
{
protected:
    void TearDown() override
    {
        // The factory is static and would otherwise stay set for the tests that follow.
        BeautifyPanel::setCropSheetFactory({});
        // The window owns the sheets and panels, and these work on the session, so the window has
        // to go first.
        window.reset();
        session.reset();
        // A render still running holds nothing of the test's, but the next test should not wait on it.
        QThreadPool::globalInstance()->waitForDone();
        BeautifyTest::TearDown();
    }

    // A sheet over a shown window, opened as the inspector opens it.
    CropSheet& openSheet(const QImage& image = solidImage(1600, 900), const BeautifyOptions& look = {})
    {
        // A session prepared by the test is kept, and the image is then ignored; such tests pass
        // an empty one.
        if (!session)
            session = openSession(image);
        session->setBeautify(look);
        // A second call replaces the window and destroys the earlier sheet with it, so references
        // from the first call must not be used afterwards.
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        // The window is the parent and deletes the sheet; the caller only gets a reference.
        auto* sheet = new CropSheet(*session, window.get());
        // Unlike exec(), open() returns at once, so the test can go on to operate the sheet.
        sheet->open();
        return *sheet;
    }

    // Gives null for an unknown name, and callers use the result unchecked.
    static QPushButton* button(const CropSheet& sheet, const char* name)
    {
        return sheet.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QComboBox& aspectPicker(const CropSheet& sheet)
    {
        return *sheet.findChild<QComboBox*>(QStringLiteral("aspect"));
    }
    static CropCanvas& canvas(const CropSheet& sheet) { return *sheet.findChild<CropCanvas*>(); }

    std::unique_ptr<EditorSession> session;
    std::unique_ptr<QWidget> window;
};

// A red line of 40 points from x = 50 to 50 + 30 × 39 = 1220, each index 20 lower than the one
// before.
PenLayer stroke(int index)
{
    QList<QPointF> points;
    for (int i = 0; i < 40; ++i)
        points.push_back(QPointF(50 + 30 * i, 40 + 20 * index));
    return PenLayer(RGBA{1, 0, 0, 1}, 6, std::move(points));
}

} // namespace

TEST_F(CropSheetTest, ControlsSayWhatTheyDo)
{
    CropSheet& sheet = openSheet();

    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet.windowTitle().isEmpty());
    EXPECT_EQ(sheet.minimumSize(), QSize(720, 540));
    EXPECT_EQ(sheet.size(), QSize(820, 620));
    EXPECT_EQ(button(sheet, "rotateLeft")->toolTip(), QStringLiteral("Rotate left"));
    EXPECT_EQ(button(sheet, "rotateRight")->toolTip(), QStringLiteral("Rotate right"));
    EXPECT_EQ(button(sheet, "reset")->text(), QStringLiteral("Reset"));
    EXPECT_EQ(button(sheet, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button(sheet, "done")->text(), QStringLiteral("Done"));
    EXPECT_TRUE(button(sheet, "done")->isDefault());
    // A push button with autoDefault becomes the default while it has focus, so Return could then
    // rotate or cancel instead of finishing.
    for (QPushButton* other : sheet.findChildren<QPushButton*>()) {
        if (other != button(sheet, "done")) {
            EXPECT_FALSE(other->autoDefault()) << other->objectName().toStdString();
        }
    }
    QStringList titles;
    for (int i = 0; i < aspectPicker(sheet).count(); ++i)
        titles << aspectPicker(sheet).itemText(i);
    // Other tests choose by position in this list: 0 is Free, 1 is 1:1, 2 is 4:5 and 3 is 16:9.
    EXPECT_EQ(titles, QStringList({"Free", "1:1", "4:5", "16:9", "9:16"}));
    EXPECT_EQ(aspectPicker(sheet).width(), 150);
    QStringList labels;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Aspect")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Markup that falls outside the crop is cut off. The crop and "
                                               "rotation apply to the marked-up screenshot.")));
    EXPECT_EQ(canvas(sheet).accessibleName(), QStringLiteral("Crop area"));
}

TEST_F(CropSheetTest, OpensFromTheLookAndDoneWritesTheReducedTurns)
{
    BeautifyOptions look = tunedLook();
    look.rotationQuarterTurns = 5;
    look.crop = QRectF(0.1, 0.2, 0.3, 0.4);
    CropSheet& sheet = openSheet(solidImage(1600, 900), look);

    EXPECT_EQ(sheet.turns(), 1);
    // The sheet shows the stored crop as the turned picture has it: the left is 1 − 0.2 − 0.4 =
    // 0.4, the top is the old left, and the sides are swapped.
    expectNear(sheet.crop(), QRectF(0.4, 0.1, 0.4, 0.3), 1e-12);
    EXPECT_EQ(sheet.aspect(), CropAspect::Free);
    EXPECT_EQ(aspectPicker(sheet).currentText(), QStringLiteral("Free"));

    QTest::mouseClick(button(sheet, "done"), Qt::LeftButton);

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The turns are written as 1 although the look came with 5, and the crop is mapped back to the
    // unturned picture.
    EXPECT_EQ(session->beautify().rotationQuarterTurns, 1);
    ASSERT_TRUE(session->beautify().crop);
    expectNear(*session->beautify().crop, QRectF(0.1, 0.2, 0.3, 0.4), 1e-12);
    EXPECT_EQ(session->beautify().padding, look.padding);
}

TEST_F(CropSheetTest, ResetIsEnabledWhileThereIsSomethingToReset)
{
    CropSheet& sheet = openSheet();
    QPushButton* reset = button(sheet, "reset");
    EXPECT_TRUE(Geometry::equal(sheet.crop(), CropBox::full()));
    EXPECT_FALSE(reset->isEnabled());

    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);
    EXPECT_TRUE(reset->isEnabled());
    // With the click above this makes four right turns, which end at 0 with the whole crop, so
    // there is nothing left to reset.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);
    EXPECT_EQ(sheet.turns(), 0);
    EXPECT_FALSE(reset->isEnabled());

    // Leaves three turns and a locked square together, so that one Reset has to undo the turns,
    // the crop and the aspect.
    QTest::mouseClick(button(sheet, "rotateLeft"), Qt::LeftButton);
    aspectPicker(sheet).setCurrentIndex(1);
    EXPECT_TRUE(reset->isEnabled());
    QTest::mouseClick(reset, Qt::LeftButton);

    EXPECT_EQ(sheet.turns(), 0);
    EXPECT_TRUE(Geometry::equal(sheet.crop(), CropBox::full()));
    EXPECT_EQ(sheet.aspect(), CropAspect::Free);
    EXPECT_EQ(aspectPicker(sheet).currentIndex(), 0);
    EXPECT_FALSE(reset->isEnabled());
    // The canvas holds a crop of its own, which must follow the sheet's.
    EXPECT_TRUE(Geometry::equal(canvas(sheet).crop(), CropBox::full()));
}

TEST_F(CropSheetTest, AspectChoicesFitThePictureAsShown)
{
    CropSheet& sheet = openSheet(solidImage(1600, 900));

    aspectPicker(sheet).setCurrentIndex(1);
    expectNear(sheet.crop(), QRectF(0.21875, 0, 0.5625, 1), 1e-12);
    // Going back to Free only lifts the lock; the square box stays as it is.
    aspectPicker(sheet).setCurrentIndex(0);
    expectNear(sheet.crop(), QRectF(0.21875, 0, 0.5625, 1), 1e-12);
    EXPECT_EQ(sheet.aspect(), CropAspect::Free);

    // Starts again from the whole, unturned picture, so the numbers below depend on the one turn
    // alone.
    QTest::mouseClick(button(sheet, "reset"), Qt::LeftButton);
    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);
    aspectPicker(sheet).setCurrentIndex(3);
    EXPECT_EQ(sheet.aspect(), CropAspect::SixteenNine);
    // The turned picture is 900 × 1600, so a 16:9 box over its full width is 506.25 high, or
    // 0.31640625 of the height.
    expectNear(sheet.crop(), QRectF(0, 0.341796875, 1, 0.31640625), 1e-12);
    expectNear(canvas(sheet).crop(), sheet.crop());
}

TEST_F(CropSheetTest, CancelAndEscLeaveTheLookExactlyAsItWas)
{
    const BeautifyOptions look = tunedLook();
    // The second round reuses the session but gets the look set again and a new window and sheet.
    for (const bool byKey : {false, true}) {
        CropSheet& sheet = openSheet(solidImage(1600, 900), look);
        // Created after openSheet(), which sets the look itself and could otherwise be counted as
        // a change.
        QSignalSpy changes(session.get(), &EditorSession::beautifyChanged);
        // A turn and an aspect are changed first, so that leaving the sheet has something to
        // discard.
        QTest::mouseClick(button(sheet, "rotateLeft"), Qt::LeftButton);
        aspectPicker(sheet).setCurrentIndex(2);

        if (byKey)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(button(sheet, "cancel"), Qt::LeftButton);

        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_FALSE(sheet.isVisible());
        // No signal at all means the look was not even changed for a moment and then restored.
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(session->beautify(), look);
    }
}

TEST_F(CropSheetTest, ReturnIsDone)
{
    CropSheet& sheet = openSheet();
    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);

    // The key goes to the dialog and not to a button, so it works through the default button.
    QTest::keyClick(&sheet, Qt::Key_Return);

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(session->beautify().rotationQuarterTurns, 1);
}

TEST_F(CropSheetTest, DoneWithNothingToCutStillAssignsTheLook)
{
    // Opened here and not in openSheet(), because the render function, the tab and autosave must
    // be set before the sheet opens.
    session = openSession(solidImage(1600, 900));
    int renders = 0;
    session->setPreviewRender([&](const QImage&, const QSizeF&, const EditorSession::Layers&,
                                  const BeautifyOptions&, double, bool) {
        // The count is raised through the application object, so it happens on the main thread
        // even when the render runs on another one, and the waits below can read it without a
        // lock.
        QMetaObject::invokeMethod(qApp, [&] { ++renders; });
        return QImage(16, 16, QImage::Format_RGBA8888_Premultiplied);
    });
    session->setTab(EditorSession::InspectorTab::Beautify);
    session->setAutosaveEnabled(true);
    BeautifyOptions look = tunedLook();
    // With no crop and no turns, Done produces a look equal to the one already set.
    look.crop.reset();
    look.rotationQuarterTurns = 0;
    CropSheet& sheet = openSheet({}, look);
    // The render caused by opening must be over first, so that a second one can only come from
    // what follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders == 1; }, 10'000));
    auto* autosave = session->findChild<QTimer*>(QStringLiteral("autosaveTimer"));
    // Stopped so that a running timer after Done shows that Done started it again.
    autosave->stop();

    sheet.done();

    EXPECT_EQ(session->beautify(), look);
    EXPECT_FALSE(session->beautify().crop);
    // Assigning an equal look must still start the autosave timer and cause one more render.
    EXPECT_TRUE(autosave->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return renders == 2; }, 10'000));
    autosave->stop();
}

TEST_F(CropSheetTest, TheSessionReleasedWhileOpenClosesTheSheetAndNothingIsWritten)
{
    CropSheet& sheet = openSheet(solidImage(1600, 900), tunedLook());
    // Becomes null if the sheet is deleted, which tells a closed sheet from a destroyed one.
    QPointer<CropSheet> guard(&sheet);
    QSignalSpy finished(&sheet, &QDialog::finished);
    // An edit is left pending, so there is something that must not be written.
    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);

    // The sheet must reject itself when its session goes, but stay alive, since the window still
    // owns it.
    session.reset();

    ASSERT_FALSE(guard.isNull());
    // Finished exactly once, so whoever waits for the sheet to end is told a single time.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(sheet.isVisible());
    // Nothing to write into, and nothing to render from.
    sheet.done();
    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);
    // Neither the late Done nor the late turn may change the result to Accepted.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST_F(CropSheetTest, ARenderFinishingAfterTheSheetHasGoneReachesNothing)
{
    session = openSession(solidImage(3200, 1800));
    // Sixty strokes on a large image make the render heavier, so it can still be running when the
    // sheet is deleted.
    EditorSession::Layers layers;
    for (int i = 0; i < 60; ++i)
        layers.push_back(stroke(i));
    session->setLayers(layers);
    CropSheet& sheet = openSheet({}, tunedLook());
    QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);

    delete &sheet;
    // Waiting lets the render finish after the sheet has gone, and processing events then delivers
    // what it queued. A result still bound to the sheet would reach a deleted object at this
    // point.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    EXPECT_TRUE(window->findChildren<CropSheet*>().isEmpty());
}

TEST_F(CropSheetTest, OnlyThePreviewOfTheCurrentTurnsIsShown)
{
    CropSheet& sheet = openSheet(solidImage(1200, 600));
    // The image is wider than high, so it must show wide after an even number of turns and high
    // after an odd one. No preview yet counts as correct.
    const auto upright = [&] {
        const QImage& shown = canvas(sheet).preview();
        return shown.isNull() || (shown.width() > shown.height()) == (sheet.turns() % 2 == 0);
    };
    for (int turn = 0; turn < 3; ++turn) {
        QTest::mouseClick(button(sheet, "rotateRight"), Qt::LeftButton);
        // A turn drops the old preview at once, so the picture is not shown in its former
        // orientation until the new render arrives.
        EXPECT_TRUE(canvas(sheet).preview().isNull());
    }

    bool alwaysUpright = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Checked on every poll and kept once false, so a wrong preview is noticed even if a
            // correct one replaces it later.
            alwaysUpright = alwaysUpright && upright();
            return !canvas(sheet).preview().isNull();
        },
        30'000));
    // Renders begun for earlier turns may finish last. They are all completed and delivered here,
    // so the checks below would see one that wrongly replaced the current preview.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    EXPECT_TRUE(alwaysUpright);
    EXPECT_EQ(sheet.turns(), 3);
    EXPECT_TRUE(upright());
    EXPECT_LT(canvas(sheet).preview().width(), canvas(sheet).preview().height());
}

TEST_F(CropSheetTest, CropOpensTheSheetFromEveryInspector)
{
    // The panel opens its sheet through this factory; TearDown() clears it again.
    BeautifyPanel::setCropSheetFactory(
        [](EditorSession& forSession, QWidget* parent) { return new CropSheet(forSession, parent); });
    session = openSession();
    // Covers both layouts of the panel with the same session; each round replaces the window
    // together with its panel and sheet.
    for (const bool compact : {false, true}) {
        window = std::make_unique<QWidget>();
        auto* panel = new BeautifyPanel(*session, compact, {}, window.get());
        panel->resize(640, 300);
        window->show();
        // The first click opens the crop setting, whose round button is named by the setting's raw
        // value; the push button inside it then opens the sheet.
        QTest::mouseClick(panel->findChild<RoundButton*>(rawValue(BeautifySetting::Crop)), Qt::LeftButton);

        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("crop")), Qt::LeftButton);

        auto* sheet = window->findChild<CropSheet*>();
        ASSERT_NE(sheet, nullptr) << compact;
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        // The flag is true while the sheet is open and must fall back when the sheet is cancelled,
        // so the panel has to notice the sheet closing.
        EXPECT_TRUE(panel->showCrop());
        QTest::mouseClick(button(*sheet, "cancel"), Qt::LeftButton);
        EXPECT_FALSE(panel->showCrop());
    }
}
