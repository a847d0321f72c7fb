/*
 * Exercises the application delegate end to end: the hot keys it registers at launch, Ctrl+V
 * pasting an image into the library, and the activation policy after windows close. The fixture
 * launches a fresh delegate on a fake hot key backend for each test and puts a small image on the
 * clipboard. Paste tests focus a widget, send the key through its native window, let the
 * background import settle, then compare the record count and the keys the widget saw. The library
 * store, clipboard, toast and activation policy are shared by the whole process, so tests compare
 * against a count taken beforehand or reset the state first.
 */
#include "Tarnel/App/AppDelegate.h"

#include "KeyRecorder.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/PanelWindow.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageImporter.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A window that refuses to close, as one with unsaved edits whose user chose Cancel.
class RefusingWindow : public QWidget
{
protected:
    // An ignored close event makes close() return false and leaves the window visible.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The ASSERT leaves only this helper when it fails; the calling test records the failure and goes
// on.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // isActiveWindow() is true as well for a window whose parent window is the active one.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
}

// Works for a window as well as for a child, since window() of a top-level widget is the widget
// itself. The window must be active first, because focusWidget() reports the focus of the active
// window.
void focus(QWidget& widget)
{
    showActive(*widget.window());
    widget.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &widget);
}

// Counts what earlier tests left as well, so a result has meaning only as a difference between two
// calls.
std::size_t recordCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

QImage clipboardImage()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(20, 140, 220));
    return image;
}

// Encodes in memory, for tests that offer raw image/png bytes instead of a ready QImage.
QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Launching comes first, so that the policy set next is the one the test starts from,
        // whatever launching leaves behind.
        m_delegate.applicationDidFinishLaunching();
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Regular);
        QGuiApplication::clipboard()->setImage(clipboardImage());
    }

    // Presses the keys in the active window, as the window system delivers them; true when the
    // press imported a screenshot.
    static bool pasteImports(QWidget* window, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The count is taken before the key and again after the workers are done. Exactly one more
        // record counts as an import, so a paste stored twice would give false too.
        const std::size_t before = recordCount();
        QTest::keyClick(window->windowHandle(), Qt::Key_V, modifiers);
        settleImports();
        return recordCount() == before + 1;
    }

    // Lets the workers that read and prepare pasted images finish, and what they hand back to the
    // GUI thread run.
    static void settleImports()
    {
        // One round may not be enough: a result delivered by processEvents() can start further
        // pool work, whose own result needs another round. Within a round the reads are awaited
        // before the pool, and the events come last to run what both handed back.
        for (int handOver = 0; handOver < 3; ++handOver) {
            ImageImporter::waitForReads();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // The manager owns the fake; this plain pointer stays for looking at the grabs and pressing
    // keys. The order of the members matters: the manager takes the pointer, and the delegate,
    // declared last, is destroyed before the manager and the list its callback fills.
    FakeGlobalHotkeys* m_keys = new FakeGlobalHotkeys;
    HotkeyManager m_hotkeys{std::unique_ptr<GlobalHotkeys>(m_keys)};
    std::vector<CaptureMode> m_started;
    AppDelegate m_delegate{[this](CaptureMode mode) { m_started.push_back(mode); }, m_hotkeys};
};

} // namespace

// Uses no fixture, because the folders must be in place before the launch that the fixture would
// already have made.
TEST(AppDelegate, LaunchRepairsThePictureFolderBeforeRegisteringTheHotKeys)
{
    const QString folder = FileService::shared().saveDirectory();
    QDir pictures(QFileInfo(folder).path());
    // Two leftovers beside the expected folder: one whose name differs only in case, and one with
    // another name that holds a picture.
    ASSERT_TRUE(pictures.mkpath(QStringLiteral("quillory")));
    ASSERT_TRUE(pictures.mkpath(QStringLiteral("Corvane")));
    ASSERT_TRUE(QFile(pictures.filePath(QStringLiteral("Corvane/former.png"))).open(QIODevice::WriteOnly));
    auto* keys = new FakeGlobalHotkeys;
    HotkeyManager hotkeys{std::unique_ptr<GlobalHotkeys>(keys)};
    std::vector<QStringList> foldersAtEachGrab;
    // Lists the folders at the moment of each grab, so the first entry shows whether the repair
    // was finished before any key was registered.
    keys->duringGrab = [&] {
        foldersAtEachGrab.push_back(pictures.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    };
    AppDelegate delegate([](CaptureMode) {}, hotkeys);

    delegate.applicationDidFinishLaunching();

    ASSERT_EQ(foldersAtEachGrab.size(), 3u);
    EXPECT_EQ(foldersAtEachGrab.front(), QStringList{"Quillory"});
    // The picture must have moved along into the save directory, not vanished with its old folder.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("former.png"))));
}

TEST_F(AppDelegateTest, LaunchRegistersTheCaptureKeysAndClosingTheLastWindowDoesNotQuit)
{
    ASSERT_EQ(m_keys->grabs.size(), 3u);
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        // Ids count from 1 and the grabs are expected in id order, so id 2 is found at index 1.
        const FakeGlobalHotkeys::Grab& grab = m_keys->grabs[hotkeyId(mode) - 1];
        EXPECT_EQ(grab.id, quint32(hotkeyId(mode)));
        EXPECT_EQ(grab.keys, QKeyCombination(shortcutModifiers(mode), key(mode)));
    }
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    m_keys->press(2);
    m_keys->press(3);

    EXPECT_EQ(m_started, (std::vector<CaptureMode>{CaptureMode::Window, CaptureMode::FullScreen}));
}

TEST_F(AppDelegateTest, CtrlVAloneImportsTheClipboardsImageInsteadOfReachingTheFocus)
{
    // The modifiers must be Control and nothing else; even the keypad flag turns the press into an
    // ordinary key.
    const std::pair<Qt::KeyboardModifiers, bool> cases[] = {
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::ControlModifier | Qt::MetaModifier, false},
        {Qt::ControlModifier | Qt::KeypadModifier, false},
        {Qt::NoModifier, false},
    };
    for (const auto& [modifiers, imports] : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(modifiers, Qt::Key_V)).toString().toStdString());
        KeyRecorder window;
        focus(window);

        EXPECT_EQ(pasteImports(&window, modifiers), imports);
        // An imported press is swallowed, so the focused widget sees 0 keys; otherwise it sees the
        // press once.
        EXPECT_EQ(window.keys, imports ? 0 : 1);
    }
}

TEST_F(AppDelegateTest, CtrlVWhereTextIsEditedIsTheTextsOwn)
{
    using MakeEditor = std::function<QWidget*(QWidget & window)>;
    const std::pair<const char*, MakeEditor> cases[] = {
        {"line edit", [](QWidget& window) { return new QLineEdit(&window); }},
        {"read-only line edit",
         [](QWidget& window) {
             auto* edit = new QLineEdit(&window);
             edit->setReadOnly(true);
             return edit;
         }},
        {"text edit", [](QWidget& window) { return new QTextEdit(&window); }},
        {"plain text edit", [](QWidget& window) { return new QPlainTextEdit(&window); }},
        {"spin box", [](QWidget& window) { return new QSpinBox(&window); }},
        {"editable combo box",
         [](QWidget& window) {
             auto* comboBox = new QComboBox(&window);
             comboBox->setEditable(true);
             return comboBox;
         }},
    };
    for (const auto& [name, makeEditor] : cases) {
        SCOPED_TRACE(name);
        QWidget window;
        QWidget* editor = makeEditor(window);
        // For the spin box and the combo box this also checks that the outer widget, not its inner
        // line edit, holds the focus, so the delegate has to recognise those types too.
        focus(*editor);

        EXPECT_FALSE(pasteImports(&window));
    }
    // The counterpart to the editable combo box: without a text field the same class lets the
    // paste through.
    QWidget window;
    auto* comboBox = new QComboBox(&window);
    focus(*comboBox);
    EXPECT_TRUE(pasteImports(&window));
}

TEST_F(AppDelegateTest, CtrlVInAPanelImportsNothingUnlessItIsASheet)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget& window)> make;
        bool imports;
    };
    // The two tool window cases differ in modality alone: window-modal makes it a sheet, which
    // turns the result from false to true.
    const Case cases[] = {
        {"tool window", [](QWidget& window) { window.setWindowFlag(Qt::Tool); }, false},
        {"window marked as a panel", [](QWidget& window) { markAsPanel(window); }, false},
        {"dialog", [](QWidget& window) { window.setWindowFlag(Qt::Dialog); }, true},
        {"window-modal dialog of another window",
         [](QWidget& window) {
             window.setWindowFlag(Qt::Dialog);
             window.setWindowModality(Qt::WindowModal);
         },
         true},
        {"window-modal tool window of another window",
         [](QWidget& window) {
             window.setWindowFlag(Qt::Tool);
             window.setWindowModality(Qt::WindowModal);
         },
         true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QWidget mainWindow;
        showActive(mainWindow);
        KeyRecorder window(&mainWindow, Qt::Window);
        // Flags and modality are set before focus() shows the window, since changing flags hides a
        // shown window and modality has no effect on a visible one.
        item.make(window);
        focus(window);

        EXPECT_EQ(pasteImports(&window), item.imports);
        EXPECT_EQ(window.keys, item.imports ? 0 : 1);
    }
}

TEST_F(AppDelegateTest, CtrlVWithOnlyTextOnTheClipboardReachesTheFocus)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    KeyRecorder window;
    focus(window);

    EXPECT_FALSE(pasteImports(&window));
    EXPECT_EQ(window.keys, 1);
}

TEST_F(AppDelegateTest, CtrlVWithImageDataThatEndsEarlyTakesTheKeyAndAddsNothing)
{
    const QByteArray png = pngOf(QImage(300, 200, QImage::Format_RGB32));
    auto* data = new QMimeData;
    // Half of the bytes still begin like a PNG and are offered as one, so the key is taken, and
    // the failure shows up only on decoding. The clipboard takes ownership of the mime data.
    data->setData(QStringLiteral("image/png"), png.first(png.size() / 2));
    QGuiApplication::clipboard()->setMimeData(data);
    KeyRecorder window;
    focus(window);

    EXPECT_FALSE(pasteImports(&window));

    EXPECT_EQ(window.keys, 0);
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("That doesn't look like an image Quillory can open"));
}

TEST_F(AppDelegateTest, CtrlVReadsAndEncodesThePictureAwayFromTheGuiThread)
{
    // One colour: quick to store, yet slow to decode and encode again.
    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(qRgb(30, 90, 160));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngOf(large));
    QGuiApplication::clipboard()->setMimeData(data);
    KeyRecorder window;
    focus(window);
    const std::size_t before = recordCount();
    QElapsedTimer sincePosted;
    std::optional<qint64> handledAfterMs;
    // Queued before the key press, this can run only once the GUI thread is back in its event
    // loop. The elapsed time therefore includes whatever the key handler blocks for, and decoding
    // 12 million pixels there would exceed the limit. The clock starts on the next line, before
    // any event can run the callback.
    QTimer::singleShot(0, [&] { handledAfterMs = sincePosted.elapsed(); });
    sincePosted.start();

    QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handledAfterMs.has_value(); }));

    EXPECT_LT(*handledAfterMs, 50);
    EXPECT_EQ(window.keys, 0);
    settleImports();
    EXPECT_EQ(recordCount(), before + 1);
}

TEST_F(AppDelegateTest, CtrlVWithoutAnActiveWindowImportsNothing)
{
    KeyRecorder window;
    // Creates the native window without showing it, so that windowHandle() exists to receive the
    // key while no window is active.
    window.winId();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    EXPECT_FALSE(pasteImports(&window));
    EXPECT_EQ(window.keys, 1);
}

TEST_F(AppDelegateTest, ClosingAWindowWhileAnOrdinaryOneStaysShownKeepsThePolicy)
{
    QWidget mainWindow;
    QWidget settingsWindow;
    showActive(mainWindow);
    showActive(settingsWindow);

    settingsWindow.close();
    // Gives a policy change put off until after the close a chance to run; without it the check
    // could pass too early.
    QCoreApplication::processEvents();

    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
}

TEST_F(AppDelegateTest, ClosingTheLastOrdinaryWindowMakesTheApplicationAccessoryThoughOthersRemain)
{
    const std::pair<const char*, std::function<void(QWidget & window)>> cases[] = {
        {"tool window", [](QWidget& window) { window.setWindowFlag(Qt::Tool); }},
        {"window marked as a panel", [](QWidget& window) { markAsPanel(window); }},
        {"dialog", [](QWidget& window) { window.setWindowFlag(Qt::Dialog); }},
    };
    for (const auto& [name, makePanel] : cases) {
        SCOPED_TRACE(name);
        // The previous case ended as Accessory, so without this reset the later ones would pass
        // without any change happening.
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Regular);
        QWidget mainWindow;
        QWidget panel;
        makePanel(panel);
        showActive(mainWindow);
        // Stays shown while the main window closes, which proves that such a window does not count
        // as an ordinary one.
        panel.show();

        mainWindow.close();

        // Waits because the policy may change only after close() has returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return ActivationPolicy::shared().policy() == ActivationPolicy::Accessory; }));
    }
}

TEST_F(AppDelegateTest, ClosingAPanelWithNoOrdinaryWindowShownMakesTheApplicationAccessory)
{
    // The policy is Regular from the setup although no ordinary window is open, so closing the
    // panel has to bring the change.
    QWidget panel(nullptr, Qt::Tool);
    panel.show();

    panel.close();

    EXPECT_TRUE(
        QTest::qWaitFor([] { return ActivationPolicy::shared().policy() == ActivationPolicy::Accessory; }));
}

TEST_F(AppDelegateTest, AWindowThatRefusesToCloseChangesNothing)
{
    RefusingWindow mainWindow;
    showActive(mainWindow);

    mainWindow.close();
    QCoreApplication::processEvents();

    // Confirms that the close was really refused, so the unchanged policy is not just a matter of
    // timing.
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
}
