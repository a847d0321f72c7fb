/*
 * Runs the quick editor from opening to closing, with real windows, a real library and real
 * message boxes. The controller prepares a window for a screenshot in the background, keeps one
 * for each record, and asks about unsaved edits when a window closes or the application quits.
 * Since the controller is shared by the whole process, a test reaches its windows through it and
 * the fixture closes them afterwards. Opening, closing and most deletions finish through the event
 * loop, so the tests wait for the result before they check it.
 */
#include "Tarnel/QuickEdit/QuickEditorController.h"

#include "QuilloryCore/Annotation/RedactLayer.h"
#include "Support/ClickFocus.h"
#include "Support/ClippedLabels.h"
#include "Support/SampleEdit.h"
#include "Support/TestInChild.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/TextEditField.h"
#include "Tarnel/QuickEdit/BrushSizeSlider.h"
#include "Tarnel/QuickEdit/FloatingPanel.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/MarkupToolbar.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/ProminentButton.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QImage testImage()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    return image;
}

// Waits for the question or alert on a window and answers it with the button of that text.
void answer(const QString& button)
{
    // The box may come up a little after the click that causes it. ASSERT and FAIL end just this
    // helper, not the test that calls it.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == button) {
            candidate->click();
            // The click can close and delete the box, so neither it nor its button list is touched
            // again.
            return;
        }
    FAIL() << button.toStdString();
}

class QuickEditorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { QuickEditor::setShared(&controller); }

    void TearDown() override
    {
        // Records deleted during a test are null here. The others' windows are closed by force,
        // because an ordinary close of a dirty window would bring up a question that no one
        // answers.
        for (Screenshot* record : records)
            if (record && controller.window(record->id()))
                controller.window(record->id())->closeForced();
        QTRY_COMPARE(controller.windowCount(), 0);
        // A toast still up, or still fading out, would outlive the test, and the leak check at exit
        // would find it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("hud"))
                FloatingPanel::orderOut(*widget);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuickEditor::setShared(nullptr);
        // Removes stored settings, such as the key that opens the editor after a capture, so that
        // they do not reach the next test.
        QSettings().clear();
    }

    Screenshot& add()
    {
        records << LibraryService::add(testImage());
        return *records.back();
    }

    // Opens the quick editor of the record and waits for its window.
    QuickEditorWindow& openWindow(Screenshot& record)
    {
        controller.open(record, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.window(record.id()) != nullptr; }, 20'000));
        return *controller.window(record.id());
    }

    // One layer more than the stored edit has is enough to make the session dirty.
    static void makeDirty(QuickEditorWindow& window) { window.session().setLayers({rectangle()}); }

    QuickEditorController& controller = QuickEditorController::shared();
    // The library owns the records and may delete them, so the list holds pointers that turn null
    // when that happens.
    QList<QPointer<Screenshot>> records;
};

} // namespace

TEST_F(QuickEditorControllerTest, WithTheStoredKeyACaptureOpensOneQuickEditorAndNoCard)
{
    QSettings().setValue(QStringLiteral("openEditorAfterCapture"), true);
    QuickPreview::setShared(&QuickPreviewController::shared());

    AppState::shared().didCapture(testImage(), QGuiApplication::primaryScreen());

    QTRY_COMPARE_WITH_TIMEOUT(controller.windowCount(), 1, 20'000);
    EXPECT_EQ(QuickPreviewController::shared().panel(), nullptr);
    QuickPreview::setShared(nullptr);
    // This record came from the capture and not from add(), so it is put on the list for TearDown
    // to close its window.
    for (Screenshot* record : ScreenshotStore::shared().mainContext().fetchAll())
        records << record;
}

TEST_F(QuickEditorControllerTest, OneWindowPerScreenshotTitledWithItsName)
{
    Screenshot& first = add();
    // The window is not there yet when openWindow() asks for the same record again, so this covers
    // a second request during the preparation. The later call covers one while the window is up.
    controller.open(first, {});
    QuickEditorWindow& window = openWindow(first);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit — ") + first.fileName());
    EXPECT_FALSE(controller.isOpening(first.id()));
    controller.open(first, {});
    EXPECT_EQ(controller.windowCount(), 1);

    QuickEditorWindow& second = openWindow(add());
    EXPECT_EQ(controller.windowCount(), 2);
    EXPECT_NE(&second.session(), &window.session());
}

TEST_F(QuickEditorControllerTest, CancelWithoutChangesClosesAndWithChangesAsks)
{
    Screenshot& record = add();
    openWindow(record).cancelButton().click();
    QTRY_COMPARE(controller.windowCount(), 0);

    // Held as a pointer so that the check after Cancel can tell this very window from a new one
    // for the same record.
    QuickEditorWindow* window = &openWindow(record);
    makeDirty(*window);
    window->cancelButton().click();
    answer(QStringLiteral("Cancel"));
    // Gives a window that wrongly closes, or closes late, the time to do so before the check.
    QTest::qWait(300);
    ASSERT_EQ(controller.window(record.id()), window);
    EXPECT_TRUE(window->session().isDirty());

    // The title-bar close asks too, and Discard closes without asking again and saves nothing.
    window->close();
    answer(QStringLiteral("Discard"));
    QTRY_COMPARE(controller.windowCount(), 0);
    // A save started by mistake could still be under way, so the files are checked a moment later.
    QTest::qWait(100);
    EXPECT_EQ(record.editedAt(), std::nullopt);
    EXPECT_FALSE(QFile::exists(EditSideFiles::documentPath(record.id())));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QuickEditorControllerTest, ACleanCancelWhileTypingWritesNothing)
{
    Screenshot& record = add();
    QuickEditorWindow& window = openWindow(record);
    window.session().setTool(AnnotationTool::Text);
    window.session().insertTextAtCenter();
    auto* field = window.findChild<TextEditField*>();
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("thrown away"));
    // The text is still in the open field and not yet a layer. It does not count as a change, so
    // Cancel closes without a question and the text is dropped.
    ASSERT_TRUE(window.session().isEditingText());
    window.cancelButton().click();
    QTRY_COMPARE(controller.windowCount(), 0);
    QTest::qWait(200);
    EXPECT_EQ(record.editedAt(), std::nullopt);
    EXPECT_FALSE(QFile::exists(EditSideFiles::documentPath(record.id())));
}

TEST_F(QuickEditorControllerTest, DoneSavesAndSaveInTheQuestionSavesToo)
{
    Screenshot& record = add();
    QuickEditorWindow& window = openWindow(record);
    makeDirty(window);
    window.doneButton().click();
    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_TRUE(record.editedAt());

    // Reopening starts from the library.
    QuickEditorWindow& again = openWindow(record);
    // The rectangle came back from the saved edit. Removing it is a change as well, so Cancel asks
    // again, and Save then stores an edit without layers.
    EXPECT_EQ(again.session().layers().size(), 1u);
    again.session().setLayers({});
    again.cancelButton().click();
    answer(QStringLiteral("Save"));
    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_TRUE(openWindow(record).session().layers().empty());
}

TEST_F(QuickEditorControllerTest, AFailingSaveAsksAndKeepsTheWindowItsEditsAndTheClipboardUntilItIsSaved)
{
    Screenshot& record = add();
    QuickEditorWindow& window = openWindow(record);
    makeDirty(window);
    // A file where the edits' folder belongs makes the save fail.
    QDir(EditSideFiles::folder()).removeRecursively();
    // absolutePath() gives the parent folder, which has to exist for a plain file to be created
    // under the folder's name.
    QDir().mkpath(QFileInfo(EditSideFiles::folder()).absolutePath());
    {
        QFile blocker(EditSideFiles::folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // A toast of an earlier save may still be up; a new one would replace it.
    const QPointer<QuickPreviewPanel> toast = HUD::panel();

    window.doneButton().click();

    // The question is already up when click() returns, so there is no wait here.
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().startsWith(QLatin1String("Couldn't save: ")))
        << question->text().toStdString();
    answer(QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.window(record.id()), &window);
    EXPECT_TRUE(window.session().isDirty());
    // The toast and the clipboard are as they were before, because both are to change only after a
    // save that worked.
    EXPECT_EQ(HUD::panel(), toast.data());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    window.cancelButton().click();
    answer(QStringLiteral("Save"));
    // The save chosen in the question above fails on the same blocker and brings up the second
    // question. With the blocker gone by then, Try Again can create the folder and save.
    QFile::remove(EditSideFiles::folder());
    answer(QStringLiteral("Try Again"));
    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_TRUE(record.editedAt().has_value());
}

TEST_F(QuickEditorControllerTest, QuittingAsksAboutEachDirtyWindow)
{
    QuickEditorWindow& first = openWindow(add());
    QuickEditorWindow& second = openWindow(add());
    makeDirty(first);
    makeDirty(second);
    // Empty means no answer has come yet, which a plain bool could not tell from a refusal.
    std::optional<bool> proceed;

    controller.confirmQuit([&](bool answer) { proceed = answer; });
    answer(QStringLiteral("Discard"));
    answer(QStringLiteral("Cancel"));
    QTRY_VERIFY(proceed.has_value());
    EXPECT_FALSE(*proceed);
    // The window discarded before the Cancel stays closed, and the refusal keeps the other one.
    // The second round therefore has a single question.
    QTRY_COMPARE(controller.windowCount(), 1);

    proceed.reset();
    controller.confirmQuit([&](bool answer) { proceed = answer; });
    answer(QStringLiteral("Discard"));
    QTRY_VERIFY(proceed.has_value());
    EXPECT_TRUE(*proceed);
    QTRY_COMPARE(controller.windowCount(), 0);
}

TEST_F(QuickEditorControllerTest, ARecordDeletedForGoodClosesItsWindowWithoutAsking)
{
    Screenshot& record = add();
    makeDirty(openWindow(record));
    // With the record gone there is nothing left to save to, so even a dirty window closes without
    // a question.
    LibraryService::deletePermanently(record);
    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Each window is made anew over pictures whose memory is handed on from one opening to the next:
// a second screenshot, opened from its card with its capture in memory, must show its own pixels.
TEST_F(QuickEditorControllerTest, ReopeningOnAnotherScreenshotShowsThatScreenshot)
{
    for (const QColor colour : {QColor(200, 30, 40), QColor(20, 160, 60), QColor(30, 60, 210)}) {
        SCOPED_TRACE(colour.name().toStdString());
        QImage picture(1600, 1000, QImage::Format_RGB32);
        picture.fill(colour);
        records << LibraryService::add(picture);
        Screenshot& record = *records.back();
        controller.open(record, picture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.window(record.id()) != nullptr; }, 20'000));
        QuickEditorWindow& window = *controller.window(record.id());
        const AnnotationCanvas& canvas = *window.findChild<AnnotationCanvas*>();

        ASSERT_TRUE(canvas.baseImage());
        // Looks at the picture handed to the canvas. The grab below looks at what is painted,
        // which could still be an earlier picture.
        EXPECT_EQ(canvas.baseImage()->pixelColor(800, 500), colour);
        const QImage shown = window.grab().toImage();
        const QPoint middle = canvas.mapTo(&window, canvas.rect().center());
        // A grab is in device pixels while the mapped point is in window coordinates: at a ratio
        // of 2, the point (400, 300) is the pixel (800, 600).
        EXPECT_EQ(shown.pixelColor(middle * shown.devicePixelRatio()), colour);

        window.closeForced();
        QTRY_COMPARE(controller.windowCount(), 0);
        // Deletes the closed window now, so that its memory is free to be reused by the next
        // opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The window is made before it shows, while the backdrop and its buffer are prepared: a record
// deleted meanwhile takes that window along, and none shows.
TEST_F(QuickEditorControllerTest, ARecordDeletedWhileItsWindowIsPreparedLeavesNoWindow)
{
    // The delays make the deletion fall at different stages of the preparation. If the window is
    // already up, the case does not apply and TearDown closes it.
    for (const int delayMs : {0, 5, 20, 60}) {
        SCOPED_TRACE(delayMs);
        Screenshot& record = add();
        // The id is copied because the record no longer exists when it is needed below.
        const QUuid id = record.id();
        const QImage picture = testImage();
        controller.open(record, picture);
        QTest::qWait(delayMs);
        if (controller.window(id))
            continue;
        LibraryService::deletePermanently(record);
        QTRY_VERIFY(!controller.isOpening(id));
        QTRY_COMPARE(controller.windowCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The controller gives no window for the id while one is being prepared, so the
        // application's own list is searched, which includes hidden windows.
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::none_of(windows.cbegin(), windows.cend(),
                                 [](QWidget* widget) { return qobject_cast<QuickEditorWindow*>(widget); }));
    }
}

TEST(QuickEditorBackdrop, TheRectangleIsTheWorkAreaInTheScreensOwnCoordinates)
{
    const QScreen& screen = *QGuiApplication::primaryScreen();
    const QRect rect = QuickEditorController::backdropRect(screen);
    EXPECT_EQ(rect.size(), screen.availableGeometry().size());
    // The work area is in desktop coordinates and the snapshot starts at the screen's own corner.
    // For a screen at (1280, 0) with a work area from (1280, 30), the result starts at (0, 30).
    EXPECT_EQ(rect.topLeft(), screen.availableGeometry().topLeft() - screen.geometry().topLeft());
    // Without a snapshot there is no backdrop, and the window falls back on its plain colour.
    EXPECT_TRUE(QuickEditorController::blurredBackdrop(QImage(), rect, 1).isNull());
    QImage frozen(screen.geometry().size(), QImage::Format_RGB32);
    frozen.fill(Qt::white);
    EXPECT_EQ(QuickEditorController::blurredBackdrop(frozen, rect, 1).size(), rect.size());
}

// The offscreen platform takes its screens from a file read at start-up: the test runs again in a
// child with two screens side by side. Nothing can be grabbed offscreen, so the backdrop fails.
TEST_F(QuickEditorControllerTest,
       OnASecondScreenTheWindowCoversItsWorkAreaOverTheWindowColourWhenTheSnapshotFails)
{
    if (!runningInChild()) {
        const auto screen = [](int x, int width, int height) {
            return QJsonObject{{"name", QStringLiteral("screen%1").arg(x)},
                               {"x", x},
                               {"y", 0},
                               {"width", width},
                               {"height", height},
                               {"logicalDpi", 96},
                               {"logicalBaseDpi", 96}};
        };
        // The file is removed with this object, so it has to live until the child has finished.
        QTemporaryFile configuration;
        ASSERT_TRUE(configuration.open());
        configuration.write(
            QJsonDocument(QJsonObject{{"screens", QJsonArray{screen(0, 1280, 800), screen(1280, 1600, 900)}}})
                .toJson());
        // Closing writes out what is still buffered, so the child reads the whole configuration.
        configuration.close();
        const ChildRun run =
            runCurrentTestInChild({}, {QStringLiteral("-platform"),
                                       QStringLiteral("offscreen:configfile=") + configuration.fileName()});
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        return;
    }
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QScreen& second = *QGuiApplication::screens().at(1);
    ASSERT_EQ(second.geometry(), QRect(1280, 0, 1600, 900));
    EXPECT_EQ(QuickEditorController::backdropRect(second),
              QRect(QPoint(0, 0), second.availableGeometry().size()));

    // The window opens on the screen that holds the pointer.
    QCursor::setPos(second.geometry().center());
    QuickEditorWindow& window = openWindow(add());
    EXPECT_EQ(window.screen(), &second);
    // Maximised: the frame, where the platform draws one, fills the work area.
    QTRY_COMPARE(window.frameGeometry(), second.availableGeometry());
    QImage background(window.size(), QImage::Format_ARGB32_Premultiplied);
    // Draws the window's own background without its child widgets, so the pixel shows the colour
    // behind them. rgb() has full alpha, so the comparison also requires an opaque background.
    window.render(&background, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(background.pixel(10, 10), window.palette().color(QPalette::Window).rgb());
}

TEST_F(QuickEditorControllerTest, EscCancelsUnlessATextIsOpenAndCtrlReturnIsDone)
{
    Screenshot& record = add();
    QuickEditorWindow& window = openWindow(record);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    makeDirty(window);

    // The flag is enough to stand for an open text: Escape then belongs to the text and must not
    // bring up the question, although the session is dirty.
    window.session().setIsEditingText(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.session().setIsEditingText(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    answer(QStringLiteral("Cancel"));

    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    // The message box took the activation, and the window needs it back for its shortcuts to
    // receive the keys.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_TRUE(record.editedAt());
}

TEST_F(QuickEditorControllerTest, BeautifySwapsInTheCompactInspectorAndWidensTheRow)
{
    QuickEditorWindow& window = openWindow(add());
    ASSERT_NE(window.toolbar(), nullptr);
    EXPECT_EQ(window.buttonRow().maximumWidth(), QuickEditorWindow::annotateRowWidth);

    window.session().setTab(EditorSession::InspectorTab::Beautify);
    // The toolbar and the panel replace each other and the one not in use is null, so pointers to
    // them do not survive a change of tab. The slider stays and is just hidden.
    ASSERT_NE(window.beautifyPanel(), nullptr);
    EXPECT_TRUE(window.slider().isHidden());
    EXPECT_EQ(window.toolbar(), nullptr);
    EXPECT_EQ(window.buttonRow().maximumWidth(), QuickEditorWindow::beautifyRowWidth);

    window.session().setTab(EditorSession::InspectorTab::Annotate);
    ASSERT_NE(window.toolbar(), nullptr);
    EXPECT_FALSE(window.slider().isHidden());
    EXPECT_EQ(window.beautifyPanel(), nullptr);
}

TEST_F(QuickEditorControllerTest, TheMarkupToolbarAndTheCompactInspectorLeaveTheKeysWithTheCanvas)
{
    QuickEditorWindow& window = openWindow(add());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* canvas = window.findChild<AnnotationCanvas*>();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(window.toolbar(), nullptr);
    EXPECT_EQ(controlsThatTakeTheFocusOnAClick(*window.toolbar()), "");

    const RedactLayer box(QRectF(20, 20, 60, 40));
    window.session().setTool(AnnotationTool::Redact);
    window.session().setLayers({box});
    // Lets the canvas take in the new tool and layer before the click.
    QCoreApplication::processEvents();
    // The box reaches from (20, 20) to (80, 60) in the picture, so (50, 40) is its middle.
    // toView() turns that into a point on the canvas, whatever the zoom.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toView(QPointF(50, 40)).toPoint());
    ASSERT_EQ(canvas->selectedRedactID(), box.id());
    QAbstractButton* arrow = nullptr;
    for (QAbstractButton* button : window.toolbar()->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Arrow"))
            arrow = button;
    }
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    // The key goes to whichever widget has the focus. It deletes the box only if the click on the
    // toolbar left both the focus and the selection with the canvas.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_TRUE(window.session().layers().empty());

    window.session().setTab(EditorSession::InspectorTab::Beautify);
    ASSERT_NE(window.beautifyPanel(), nullptr);
    EXPECT_EQ(controlsThatTakeTheFocusOnAClick(*window.beautifyPanel()), "");
}

TEST_F(QuickEditorControllerTest, DoneAndCopyReadsSoAndIsTheWindowsProminentDefault)
{
    QuickEditorWindow& window = openWindow(add());
    QPushButton& done = window.doneButton();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&done);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Done & Copy"));
    // In a button's text Qt takes a single & as the mark of a shortcut letter and shows && as one
    // &. The label has to read with one & and yet give no mnemonic.
    EXPECT_TRUE(QKeySequence::mnemonic(done.text()).isEmpty());
    EXPECT_NE(qobject_cast<ProminentButton*>(&done), nullptr);
    EXPECT_TRUE(done.isDefault());
    EXPECT_GE(done.width(), done.sizeHint().width());
    EXPECT_EQ(clippedLabels(window), "");
}

TEST_F(QuickEditorControllerTest, ReturnInTheQuestionSavesAndNeverDiscards)
{
    Screenshot& record = add();
    QuickEditorWindow& window = openWindow(record);
    makeDirty(window);
    window.cancelButton().click();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());

    // The key is sent to the box itself, not to a button, so it is the default button that
    // answers; the edit time below shows that this was Save.
    QTest::keyClick(box, Qt::Key_Return);

    QTRY_COMPARE(controller.windowCount(), 0);
    EXPECT_TRUE(record.editedAt());
}
