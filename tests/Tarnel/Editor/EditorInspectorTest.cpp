/*
 * Drives the editor's inspector with clicks, signals and session calls, and checks that its tabs,
 * palette, save status and revert button agree with the session in both directions. ShownInspector
 * puts a visible inspector round a session that the test owns, and finds its controls by text or
 * object name. Saves and reverts work on files in the test library and report through the shared
 * AppState, so tests compare file contents and the toast as well as widgets. Autosaves and
 * previews finish through the event loop; an autosave is made due at once instead of being waited
 * out.
 */
#include "Tarnel/Editor/EditorInspector.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Support/ClippedLabels.h"
#include "Support/SampleEdit.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Beautify/RoundButton.h"
#include "Tarnel/Editor/AnnotationToolbar.h"
#include "Tarnel/Editor/SessionTesting.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/InjectedFaults.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QColorDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Tab = EditorSession::InspectorTab;
using Layers = EditorSession::Layers;

QByteArray contentOf(const QString& path)
{
    // A file that can't be opened gives an empty array, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList sideFiles()
{
    // Names only; a folder that doesn't exist lists as empty too.
    return QDir(EditSideFiles::folder()).entryList(QDir::Files);
}

// Everything the footer shows, laid out in a window of the inspector's usual size.
struct ShownInspector
{
    // The inspector goes on using the session, so a test must declare the session first. EXPECT is
    // used because gtest's ASSERT returns from the enclosing function in a way a constructor does
    // not allow.
    explicit ShownInspector(EditorSession& session, bool showsSaveControls = true)
        : inspector(session, showsSaveControls)
    {
        inspector.resize(280, 900);
        inspector.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&inspector));
    }

    // Compares the whole text and returns the first match, hidden buttons included, or null.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* button : inspector.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    bool shows(const QString& text) const
    {
        QPushButton* found = button(text);
        // isVisibleTo asks whether the button would show along with the inspector, whatever the
        // inspector's own state. A button that is absent and one that is hidden both count as not
        // shown.
        return found && found->isVisibleTo(&inspector);
    }

    QString status() const { return inspector.findChild<QLabel*>(QStringLiteral("saveStatus"))->text(); }

    // Presses "Revert to Original" and answers the confirmation.
    void answerRevert(bool revert)
    {
        // The click returns while the confirmation is still open, which lets this same function
        // read its texts and then press one of its buttons.
        QTest::mouseClick(button(QStringLiteral("Revert to Original")), Qt::LeftButton);
        QMessageBox* box = inspector.revertConfirmation();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), "Revert to the original screenshot?");
        EXPECT_EQ(box->informativeText(), "All saved edits to this screenshot are discarded.");
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* candidate : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(candidate);
            // Revert is recognised by its role and text, Cancel by its identity as a standard
            // button. The conditional binds more loosely than &&, so both tests on the role and
            // text belong to the first branch.
            if (revert ? role == QMessageBox::DestructiveRole && candidate->text() == "Revert"
                       : box->standardButton(candidate) == QMessageBox::Cancel)
                answer = candidate;
        }
        ASSERT_NE(answer, nullptr);
        QTest::mouseClick(answer, Qt::LeftButton);
        EXPECT_TRUE(box->isHidden());
    }

    EditorInspector inspector;
};

class EditorInspectorTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyTestLibrary(); }
    void TearDown() override { emptyTestLibrary(); }

    // A screenshot whose edit has been saved once, so that it keeps its original.
    static Screenshot& editedScreenshot()
    {
        // The saved picture is 80 × 60 and the original 64 × 48, so the two files can be told
        // apart. A session opened on the result starts with one layer and the solid look.
        Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
        LibraryService::saveEdits(screenshot, testImage(80, 60), {rectangle()}, solidLook());
        return screenshot;
    }
};

} // namespace

TEST(EditorInspectorSaveStatus, ARunningSaveWinsOverUnsavedChanges)
{
    using Status = EditorInspector::SaveStatus;
    // Each pair of flags has its row. With a save running, the dirty flag makes no difference.
    const std::vector<std::tuple<bool, bool, Status>> table{
        {true, true, {"Saving…", "arrow.triangle.2.circlepath"}},
        {true, false, {"Saving…", "arrow.triangle.2.circlepath"}},
        {false, true, {"Edited, saves when you pause", "pencil.circle"}},
        {false, false, {"All changes saved", "checkmark.circle"}},
    };
    for (const auto& [saving, dirty, status] : table)
        EXPECT_EQ(EditorInspector::saveStatus(saving, dirty), status) << saving << dirty;
}

TEST_F(EditorInspectorTest, BeautifyOnThePlainLookAppliesTheStarterLookInOneRenderEveryTime)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    // A render may run on another thread, hence the atomic. The callback shares ownership of the
    // counter, so the counter lives for as long as the callback does.
    auto renders = std::make_shared<std::atomic<int>>(0);
    session.setPreviewRender([renders](const QImage& base, const QSizeF& size, const Layers& layers,
                                       const BeautifyOptions& look, double maxSide, bool front) {
        ++*renders;
        // Still composes the real picture, so counting does not change what the preview shows.
        return ImageCompositor::composite(base, size, layers, look, maxSide, front);
    });
    ShownInspector shown(session);
    QPushButton* beautify = shown.button(QStringLiteral("Beautify"));
    QPushButton* annotate = shown.button(QStringLiteral("Annotate"));
    ASSERT_TRUE(beautify && annotate);

    QTest::mouseClick(beautify, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.preview().has_value(); }, 60'000));
    EXPECT_EQ(session.beautify(), BeautifyPresets::starter());
    EXPECT_EQ(session.tab(), Tab::Beautify);
    EXPECT_TRUE(beautify->isChecked());
    // The click changes both the look and the tab, yet the preview must be rendered once, not once
    // for each change.
    EXPECT_EQ(*renders, 1);

    QTest::mouseClick(annotate, Qt::LeftButton);
    EXPECT_EQ(session.tab(), Tab::Annotate);
    EXPECT_EQ(session.beautify(), BeautifyPresets::starter());

    // Every option turned off again: the starter look comes back.
    session.setBeautify(BeautifyOptions());
    shown.inspector.chooseTab(Tab::Beautify);
    EXPECT_EQ(session.beautify(), BeautifyPresets::starter());

    // A look of the user's own stays.
    shown.inspector.chooseTab(Tab::Annotate);
    session.setBeautify(solidLook());
    shown.inspector.chooseTab(Tab::Beautify);
    EXPECT_EQ(session.beautify(), solidLook());
}

TEST_F(EditorInspectorTest, EachBeautifyTabShowsAFreshPanelAndAnnotateThePalette)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    ShownInspector shown(session);
    EXPECT_TRUE(shown.inspector.toolbar().isVisible());
    EXPECT_EQ(shown.inspector.beautifyArea(), nullptr);

    session.setTab(Tab::Beautify);
    // The QPointer turns null when the area is deleted, which is how the test can tell later that
    // the old panel has gone.
    const QPointer<QScrollArea> first = shown.inspector.beautifyArea();
    ASSERT_TRUE(first);
    EXPECT_NE(first->findChild<BeautifyPanel*>(), nullptr);
    EXPECT_FALSE(shown.inspector.toolbar().isVisible());

    // Back and forth within one turn: the old panel goes all the same, and a new one shows.
    session.setTab(Tab::Annotate);
    EXPECT_TRUE(shown.inspector.toolbar().isVisible());
    EXPECT_EQ(shown.inspector.beautifyArea(), nullptr);
    session.setTab(Tab::Beautify);
    const QPointer<QScrollArea> second = shown.inspector.beautifyArea();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->isVisible(); }, 5000));
    EXPECT_NE(second->findChild<BeautifyPanel*>(), nullptr);
    // The old area's deletion waits for the event loop. Once it has happened, the new area must
    // still be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    EXPECT_FALSE(second.isNull());
}

TEST_F(EditorInspectorTest, ThePaletteDrivesTheSessionAndFollowsIt)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    ShownInspector shown(session);
    AnnotationToolbar& palette = shown.inspector.toolbar();

    // Emitting the palette's signals stands for a user's choice, which the session must take over.
    // The width then set on the session replaces the 9, and the palette has to follow to 7.9.
    Q_EMIT palette.toolChosen(AnnotationTool::Blur);
    Q_EMIT palette.lineWidthChosen(9);
    session.setLineWidth(7.9);
    session.setLayers({rectangle()});

    EXPECT_EQ(session.tool(), AnnotationTool::Blur);
    EXPECT_EQ(palette.selectedTool(), AnnotationTool::Blur);
    EXPECT_EQ(session.lineWidth(), 7.9);
    EXPECT_EQ(palette.lineWidth(), 7.9);
    QToolButton* undo = nullptr;
    for (QToolButton* button : palette.findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Undo")
            undo = button;
    }
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_TRUE(session.layers().empty());
    // A single undo empties the stack: setting the layers was a step, choosing the tool and the
    // widths was not.
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(EditorInspectorTest, TheDialogRecoloursLiveAndASelectedTextsColourShownAddsNoUndoStep)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    ShownInspector shown(session);
    AnnotationToolbar& palette = shown.inspector.toolbar();
    const TextLayer note(QStringLiteral("note"), RGBA{0.1, 0.7, 0.3, 1}, 20, QPointF(10, 10));
    session.setLayers({note});
    QTest::mouseClick(palette.findChild<QToolButton*>(QStringLiteral("colorSwatch")), Qt::LeftButton);
    QColorDialog* dialog = palette.colorDialog();
    ASSERT_NE(dialog, nullptr);
    // Made after the layer is in place and the dialog open, so that no step from the setup is
    // counted.
    const QSignalSpy steps(&session, &EditorSession::undoStackChanged);

    // The selected text's colour goes to the session and on to the open dialog. If the dialog
    // reported it back as a new choice, a recolouring step could follow; the count of 0 rules that
    // out.
    session.textSelectionChanged(note);

    EXPECT_EQ(session.color(), note.color);
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(dialog->currentColor().rgba(), note.color.toColor().rgba());

    // Two choices are made with the dialog still open. The layer must already have the later one,
    // including its alpha of 128.
    dialog->setCurrentColor(QColor(200, 10, 10, 255));
    dialog->setCurrentColor(QColor(10, 10, 200, 128));

    EXPECT_EQ(session.color(), RGBA::fromColor(QColor(10, 10, 200, 128)));
    ASSERT_EQ(session.layers().size(), 1u);
    ASSERT_NE(session.layers()[0].text(), nullptr);
    EXPECT_EQ(session.layers()[0].text()->color, session.color());
}

TEST_F(EditorInspectorTest, TheStatusFollowsSavesAndChanges)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    session.setAutosaveEnabled(true);
    ShownInspector shown(session);
    QStringList whileSaving;
    // The signal comes once when the save starts and once when it ends. Qt calls slots in the
    // order they were connected, so those the inspector connected while it was built have already
    // updated the label read here.
    QObject::connect(&session, &EditorSession::isSavingChanged, &shown.inspector,
                     [&] { whileSaving << shown.status(); });
    EXPECT_EQ(shown.status(), "All changes saved");

    session.setLayers({rectangle()});
    EXPECT_EQ(shown.status(), "Edited, saves when you pause");
    // Zero makes the save due at the next turn of the event loop instead of after the usual pause.
    autosaveTimer(session).start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whileSaving.size() == 2; }, 60'000));

    EXPECT_EQ(whileSaving, (QStringList{"Saving…", "All changes saved"}));
}

TEST_F(EditorInspectorTest, WithoutSaveControlsThereIsNoFooter)
{
    EditorSession session(editedScreenshot());
    // This screenshot has an original to go back to, so the flag is the reason the button is
    // absent. Both controls must not exist at all, not merely be hidden.
    ShownInspector shown(session, false);

    EXPECT_EQ(shown.button(QStringLiteral("Revert to Original")), nullptr);
    EXPECT_EQ(shown.inspector.findChild<QLabel*>(QStringLiteral("saveStatus")), nullptr);
}

TEST_F(EditorInspectorTest, RevertShowsTheUneditedScreenshotCleanAndHidesItself)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    EditorSession session(screenshot);
    ShownInspector shown(session);
    // No edit has been saved yet, so there is no original kept apart to go back to.
    EXPECT_FALSE(shown.shows(QStringLiteral("Revert to Original")));
    session.setLayers({rectangle()});
    session.setBeautify(solidLook());
    session.save();
    EXPECT_TRUE(shown.shows(QStringLiteral("Revert to Original")));

    // Cancelling first shows that opening the confirmation changes nothing by itself.
    shown.answerRevert(false);
    EXPECT_EQ(session.layers().size(), 1u);
    EXPECT_TRUE(shown.shows(QStringLiteral("Revert to Original")));

    shown.answerRevert(true);

    EXPECT_TRUE(session.layers().empty());
    EXPECT_TRUE(session.beautify().isIdentity());
    EXPECT_FALSE(session.undoStack().canUndo());
    EXPECT_FALSE(session.isDirty());
    // A picture read back from disk may have another pixel format, and QImage's equality compares
    // formats as well as pixels.
    EXPECT_EQ(session.baseImage()->convertToFormat(QImage::Format_RGB32), testImage(64, 48));
    EXPECT_EQ(AppState::shared().toast(), "Reverted to original");
    EXPECT_FALSE(shown.shows(QStringLiteral("Revert to Original")));
    EXPECT_EQ(shown.status(), "All changes saved");
}

TEST_F(EditorInspectorTest, AFailedRevertSaysWhyAndKeepsMarksAndLook)
{
    // The row with a reason overwrites the original with bytes that are no picture, and its whole
    // message is compared. The null row stands for an injected full disk, where only the opening
    // of the message is checked.
    const std::vector<std::pair<const char*, std::function<void(Screenshot&)>>> failures{
        {"Couldn't read the original screenshot.",
         [](Screenshot& screenshot) {
             QFile original(*screenshot.originalBackupPath());
             ASSERT_TRUE(original.open(QIODevice::WriteOnly | QIODevice::Truncate));
             original.write("not a picture");
         }},
        {nullptr, {}},
    };
    for (const auto& [reason, breakIt] : failures) {
        SCOPED_TRACE(reason ? reason : "full disk");
        emptyTestLibrary();
        Screenshot& screenshot = editedScreenshot();
        EditorSession session(screenshot);
        ShownInspector shown(session);
        const QByteArray picture = contentOf(screenshot.filePath());
        // The toast is shared by the whole process, so whatever an earlier test or round left is
        // cleared before the revert.
        AppState::shared().flash(QString());
        std::optional<InjectedFaults> faults;
        if (breakIt) {
            breakIt(screenshot);
        } else {
            // Created only now, after the edit was saved and the session opened, so that the
            // revert is the step that meets the full disk. The reset after it comes before the
            // picture is read again.
            faults.emplace();
            faults->fillDiskAfter(0);
        }

        shown.answerRevert(true);
        faults.reset();

        const QString toast = AppState::shared().toast().value_or(QString());
        EXPECT_TRUE(toast.startsWith("Couldn't revert: ")) << toast.toStdString();
        if (reason) {
            EXPECT_EQ(toast, QStringLiteral("Couldn't revert: ") + QLatin1String(reason));
        }
        EXPECT_EQ(session.layers().size(), 1u);
        EXPECT_EQ(session.beautify(), solidLook());
        // Compared byte for byte, so a revert that failed halfway through replacing the picture
        // would show here.
        EXPECT_EQ(contentOf(screenshot.filePath()), picture);
        EXPECT_TRUE(shown.shows(QStringLiteral("Revert to Original")));
    }
}

TEST_F(EditorInspectorTest, ARevertDuringASaveStaysRevertedAndClean)
{
    Screenshot& screenshot = editedScreenshot();
    // Read in advance, because a successful revert gives up the backup and its path.
    const QByteArray original = contentOf(*screenshot.originalBackupPath());
    EditorSession session(screenshot);
    session.setAutosaveEnabled(true);
    ShownInspector shown(session);
    const QSignalSpy savingChanges(&session, &EditorSession::isSavingChanged);
    bool answered = false;
    // Answers the confirmation from inside the signal that announces the save, so the revert
    // happens while that save is under way. The flag is set before the click, so that another
    // signal raised meanwhile cannot answer a second time.
    QObject::connect(&session, &EditorSession::isSavingChanged, &shown.inspector, [&] {
        if (!session.isSaving() || answered)
            return;
        answered = true;
        EXPECT_EQ(shown.status(), "Saving…");
        shown.answerRevert(true);
    });

    session.setLayers({rectangle(), rectangle()});
    autosaveTimer(session).start(0);
    // One signal for the start of the save and one for its end, so the checks below run after the
    // save has had its chance to write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return savingChanges.count() == 2; }, 60'000));

    EXPECT_TRUE(answered);
    EXPECT_TRUE(session.layers().empty());
    EXPECT_FALSE(session.isDirty());
    EXPECT_FALSE(autosaveTimer(session).isActive());
    EXPECT_EQ(shown.status(), "All changes saved");
    EXPECT_FALSE(shown.shows(QStringLiteral("Revert to Original")));
    // The save that was overtaken carried two rectangles, and nothing of it may remain: the
    // picture has the original's bytes again, with no side file and no backup beside it.
    EXPECT_TRUE(sideFiles().isEmpty());
    EXPECT_EQ(contentOf(screenshot.filePath()), original);
    EXPECT_EQ(screenshot.originalBackupPath(), std::nullopt);
}

TEST_F(EditorInspectorTest, ReturnInTheRevertConfirmationCancelsIt)
{
    EditorSession session(editedScreenshot());
    ShownInspector shown(session);
    QTest::mouseClick(shown.button(QStringLiteral("Revert to Original")), Qt::LeftButton);
    QMessageBox* box = shown.inspector.revertConfirmation();
    ASSERT_NE(box, nullptr);

    // Return presses a message box's default button, so this holds only while Cancel is that
    // default.
    QTest::keyClick(box, Qt::Key_Return);

    EXPECT_EQ(box->standardButton(box->clickedButton()), QMessageBox::Cancel);
    EXPECT_EQ(session.layers().size(), 1u);
    EXPECT_TRUE(session.screenshot()->originalBackupPath());
}

// The inspector's column, 260 wide, in the main window at its default size (1240 × 820) and at its
// minimum size (980 × 620).
TEST_F(EditorInspectorTest, NothingIsCutOrJumpsAtTheMainWindowsDefaultAndMinimumSizes)
{
    for (const QSize size : {QSize(260, 765), QSize(260, 555)}) {
        SCOPED_TRACE(size.height());
        Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
        EditorSession session(screenshot);
        ShownInspector shown(session);
        shown.inspector.resize(size);
        // Layout changes are carried out through posted events, so they are processed before
        // anything is measured.
        QCoreApplication::processEvents();
        const AnnotationToolbar& palette = shown.inspector.toolbar();
        // The palette's visible part in the inspector's coordinates, taken before the revert
        // button appears. The same rectangle must come out after the save, or the palette would
        // jump as the footer changes.
        const QRect viewport(palette.viewport()->mapTo(&shown.inspector, QPoint()),
                             palette.viewport()->size());
        EXPECT_LE(palette.widget()->width(), palette.viewport()->width());

        // Brings up the longest of the three status texts, the one most easily cut in a narrow
        // column.
        session.setLayers({rectangle()});
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.status(), "Edited, saves when you pause");
        EXPECT_EQ(clippedLabels(shown.inspector), "");
        session.save();
        ASSERT_TRUE(shown.shows(QStringLiteral("Revert to Original")));
        QCoreApplication::processEvents();

        EXPECT_EQ(QRect(palette.viewport()->mapTo(&shown.inspector, QPoint()), palette.viewport()->size()),
                  viewport);
        EXPECT_EQ(clippedLabels(shown.inspector), "");

        shown.inspector.chooseTab(Tab::Beautify);
        SteadyScrollArea* area = shown.inspector.beautifyArea();
        ASSERT_NE(area, nullptr);
        // The list is taken once, before the first click, so these buttons have to outlive the
        // clicks that change the chosen setting.
        for (RoundButton* setting : area->findChildren<RoundButton*>()) {
            SCOPED_TRACE(setting->text().toStdString());
            QTest::mouseClick(setting, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_LE(area->widget()->width(), area->viewport()->width());
            // The panel must have the same width to itself as the palette had. A scroll bar that
            // took room from the viewport would make it narrower and shift the controls.
            EXPECT_EQ(area->viewport()->width(), viewport.width());
            EXPECT_EQ(clippedLabels(shown.inspector), "");
        }
    }
}

TEST_F(EditorInspectorTest, TheSelectedSettingsControlsFollowTheButtonsInATallInspector)
{
    EditorSession session(*LibraryService::add(testImage(64, 48)));
    ShownInspector shown(session);
    shown.inspector.chooseTab(Tab::Beautify);
    SteadyScrollArea* area = shown.inspector.beautifyArea();
    ASSERT_NE(area, nullptr);
    QCoreApplication::processEvents();
    // Becomes the lowest bottom edge among the round buttons, in the area's coordinates, so that
    // other positions mapped to the area can be compared with it.
    int buttonsBottom = 0;
    for (const RoundButton* button : area->findChildren<RoundButton*>())
        buttonsBottom = std::max(buttonsBottom, button->mapTo(area, QPoint(0, button->height())).y());

    for (const char* setting : {"margin", "crop"}) {
        SCOPED_TRACE(setting);
        QTest::mouseClick(area->findChild<RoundButton*>(QLatin1String(setting)), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Looked up again in each round, after the click, so that a content widget replaced by the
        // new choice is not used by mistake.
        QWidget* content = area->findChild<QWidget*>(QStringLiteral("content"));
        ASSERT_NE(content, nullptr);

        // The search starts at the content because the round button clicked above bears the name
        // "crop" too. The cast gives both branches of the conditional a common pointer type.
        QWidget* control =
            std::string(setting) == "crop"
                ? static_cast<QWidget*>(content->findChild<QPushButton*>(QStringLiteral("crop")))
                : content->findChild<QSlider*>();
        ASSERT_NE(control, nullptr);

        // The content starts 12 below the buttons, and the control may start at most another 12
        // lower, 24 in all. The window is 900 high, so a control centred in the spare room would
        // lie well beyond that.
        EXPECT_EQ(content->mapTo(area, QPoint()).y() - buttonsBottom, 12);
        // Within the row, not pushed down into the room below.
        EXPECT_LE(control->mapTo(area, QPoint()).y() - buttonsBottom, 12 + 12);
    }
}
