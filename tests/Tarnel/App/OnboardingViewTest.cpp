/*
 * Walks through the onboarding window with keys and clicks, then builds single pages on their own,
 * and reads the results from the labels and buttons that are visible. The fixture puts fakes for
 * the screen access, the launcher and the hotkeys behind one ScreenPermission. A test changes what
 * a fake or the environment answers, lets the application report itself active, and expects the
 * permission page to follow. Finishing only counts calls of a callback, since the view leaves its
 * closing to whoever presents it. The last test covers how a shortcut is split into keycaps.
 */
#include "Tarnel/App/OnboardingView.h"

#include "Support/ApplicationSettings.h"
#include "Support/CaptureHotkeys.h"
#include "Support/FakeAppLauncher.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/FakeScreenCaptureAccess.h"
#include "Tarnel/App/Keycaps.h"
#include "Tarnel/App/OnboardingPages.h"
#include "Tarnel/App/PermissionPage.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The texts of the labels the widget shows (hidden ones left out).
QStringList shownTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the widget did, so pages that were
        // never put on screen can be read too.
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// The titles come in the order in which findChildren walks the widget tree, not by their position
// on screen, and the expected lists follow that order.
QStringList shownButtons(const QWidget& widget)
{
    QStringList titles;
    for (const QPushButton* button : widget.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&widget))
            titles << button->text();
    }
    return titles;
}

class OnboardingViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override { QSettings().clear(); }
    // The variable belongs to the process, so it is removed here even when the test that sets it
    // stops halfway.
    void TearDown() override { qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION"); }

    std::unique_ptr<OnboardingView> makeView()
    {
        auto view =
            std::make_unique<OnboardingView>([this] { ++finishes; }, nullptr, &permission, &capture.hotkeys);
        view->show();
        // Not fatal, because an ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    FakeScreenCaptureAccess access;
    FakeAppLauncher launcher;
    CaptureHotkeys capture;
    // Built from the three members above, so it has to be declared after them.
    ScreenPermission permission{access, launcher, capture.hotkeys};
    int finishes = 0;
};

} // namespace

TEST_F(OnboardingViewTest, ReturnWalksThePagesAlsoAfterBackAndFinishesOnTheLast)
{
    const auto view = makeView();
    EXPECT_EQ(view->page(), 0);
    // The first page has nothing to go back to and shows no Back; on the last page it is Skip that
    // is missing.
    EXPECT_EQ(shownButtons(*view), (QStringList{QStringLiteral("Skip"), QStringLiteral("Next")}));

    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->page(), 2);
    EXPECT_EQ(shownButtons(*view),
              (QStringList{QStringLiteral("Skip"), QStringLiteral("Back"), QStringLiteral("Next")}));
    QTest::mouseClick(&view->backButton(), Qt::LeftButton);
    EXPECT_EQ(view->page(), 1);
    // Back has the focus now, and Return still presses the primary button.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->page(), 2);
    // Three presses, for pages 3, 4 and 5, lead from page 2 to the last one.
    for (int page = 3; page <= 5; ++page)
        QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->page(), 5);
    EXPECT_EQ(shownButtons(*view), (QStringList{QStringLiteral("Back"), QStringLiteral("Start Capturing")}));
    EXPECT_EQ(finishes, 0);

    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(finishes, 1);
    // Finishing does not turn the page: the view stays where it is until it is dismissed.
    EXPECT_EQ(view->page(), 5);
}

TEST_F(OnboardingViewTest, SkipAndTheWindowsCloseButtonFinishAndEscDoesNothing)
{
    const auto view = makeView();
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Return);

    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(finishes, 0);

    view->skipButton().click();
    EXPECT_EQ(finishes, 1);
    QCloseEvent close;
    // Sent by hand so that the test can see whether the view accepted the event. The view must
    // refuse it, but still report a finish.
    QApplication::sendEvent(view.get(), &close);
    EXPECT_FALSE(close.isAccepted()) << "the presenter closes it";
    // Skip gave the first finish and the close event the second; Esc in between added none.
    EXPECT_EQ(finishes, 2);
    view->dismiss();
    EXPECT_FALSE(view->isVisible());
}

// Linux words: where the tray is (the offscreen platform has none), and no permission on X11.
TEST_F(OnboardingViewTest, NoPageSpeaksOfAnotherSystem)
{
    const auto view = makeView();
    QStringList texts;
    for (int page = 0; page < OnboardingView::pageCount; ++page) {
        // The texts are read before the click, because on the last page the button finishes
        // instead of leading to another page.
        texts << shownTexts(*view->currentPage());
        view->primaryButton().click();
    }

    EXPECT_TRUE(texts.contains(QStringLiteral("Main window")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No permission is needed on X11")));
    // as_const keeps the loop from detaching the list, which Qt containers may do when they are
    // iterated as non-const.
    for (const QString& text : std::as_const(texts)) {
        for (const char* word : {"macOS", "Mac", "menu bar", "top of your screen", "Screen Recording"})
            EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
    }
}

TEST_F(OnboardingViewTest, ThePermissionPageTakesItsThreeFormsInPlace)
{
    const auto view = makeView();
    for (int page = 1; page <= 5; ++page)
        view->primaryButton().click();
    // Taken once and used to the end of the test: the page must change its own contents, since a
    // page replaced by a new widget would leave this reference behind.
    QWidget& last = *view->currentPage();
    EXPECT_TRUE(shownTexts(last).contains(QStringLiteral("You're all set")));
    EXPECT_TRUE(shownTexts(last).contains(QStringLiteral("No permission is needed on X11")));
    EXPECT_TRUE(
        shownTexts(last).contains(QStringLiteral("Quillory can capture your screen. Try Ctrl+Shift+2 now.")));
    EXPECT_TRUE(shownButtons(last).isEmpty());
    // The keys the desktop binds now; no invitation to press keys that are not bound.
    capture.keys->chooseTrigger(1, QStringLiteral("Ctrl+@"));
    // Trigger 1 belongs to the area capture, whose default Ctrl+Shift+2 was named above, so the
    // sentence has to change with it.
    EXPECT_TRUE(
        shownTexts(last).contains(QStringLiteral("Quillory can capture your screen. Try Ctrl+@ now.")));
    // An empty trigger means that no keys are bound, and the sentence then ends before its "Try".
    capture.keys->chooseTrigger(1, QString());
    EXPECT_TRUE(shownTexts(last).contains(QStringLiteral("Quillory can capture your screen.")));

    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    // Setting the variable changes nothing by itself; the permission is looked at again when the
    // application becomes active, as after a visit to another window.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY(!permission.granted());
    EXPECT_TRUE(shownTexts(last).contains(QStringLiteral("One permission to go")));
    EXPECT_TRUE(
        shownTexts(last).contains(QStringLiteral("Click Continue below to see your desktop's prompt.")));
    EXPECT_EQ(shownButtons(last), QStringList{QStringLiteral("Continue")});

    for (QPushButton* button : last.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Continue"))
            button->click();
    }
    EXPECT_EQ(access.requests, 1);
    // Relaunch is offered only once a request was made, and Continue stays beside it.
    EXPECT_EQ(shownButtons(last),
              (QStringList{QStringLiteral("Continue"), QStringLiteral("Relaunch Quillory")}));
    EXPECT_EQ(view->page(), 5);
}

// A desktop that asks applies its answer at once; after a refusal, Continue asks again.
TEST_F(OnboardingViewTest, OnADesktopThatAsksThePermissionPageOffersNoRelaunch)
{
    access.asks = true;
    access.granted = false;
    // The fixture built the permission before the access was changed, so it has to look again
    // before a page is made from it.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    const PermissionPage page(permission, capture.hotkeys);
    ASSERT_TRUE(shownTexts(page).contains(QStringLiteral("One permission to go")));
    EXPECT_TRUE(
        shownTexts(page).contains(QStringLiteral("If you chose Deny, click Continue to be asked again.")));

    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Continue"))
            button->click();
    }

    // This button asks through askedAgain here, while the test above counts its click in requests.
    EXPECT_EQ(access.askedAgain, 1);
    EXPECT_EQ(shownButtons(page), QStringList{QStringLiteral("Continue")});
}

// Where the desktop binds the keys itself, the page shows no keys and says where the commands are;
// elsewhere the keys bound now, none for a capture without keys.
TEST(OnboardingCapturePage, ShowsTheKeysOnlyWhereTheApplicationBindsThem)
{
    for (const bool binds : {true, false}) {
        CaptureHotkeys capture;
        // Set before the page is made, which picks its texts by it.
        capture.keys->binds = binds;

        const std::unique_ptr<QWidget> page(
            OnboardingPages::capture(capture.hotkeys, {.listsWindows = true}));

        const QStringList texts = shownTexts(*page);
        // Compared with binds rather than merely expected, so each text must also be absent in the
        // other case.
        EXPECT_EQ(texts.contains("These shortcuts work in any app, even when Quillory's window is closed."),
                  binds);
        EXPECT_EQ(
            texts.contains("Your desktop binds global keys itself: add the capture commands, listed under "
                           "Shortcuts in Quillory's settings, to its keyboard settings."),
            !binds);
        const QList<Keycaps*> caps = page->findChildren<Keycaps*>();
        // One set of caps for each of the three captures, or none at all where the desktop binds
        // the keys.
        ASSERT_EQ(caps.size(), binds ? 3 : 0);
        if (!binds)
            continue;
        // The page exists already, so its caps must follow the change: the first becomes Ctrl and
        // @, the second loses its keys, and the third keeps Ctrl, Shift and 1.
        capture.keys->chooseTrigger(1, QStringLiteral("Ctrl+@"));
        capture.keys->chooseTrigger(2, QString());
        EXPECT_EQ(caps[0]->keys(), (QStringList{"Ctrl", "@"}));
        EXPECT_EQ(caps[1]->keys(), QStringList());
        // findChildren also finds hidden labels, so the old caps have to be gone and not just out
        // of sight.
        EXPECT_EQ(caps[1]->findChildren<QLabel*>().size(), 0);
        EXPECT_EQ(caps[2]->keys(), (QStringList{"Ctrl", "Shift", "1"}));
    }
}

// The window capture as the desktop offers it: a picker, its own dialog, or a drag over the window.
TEST(OnboardingCapturePage, SaysHowThisDesktopCapturesAWindow)
{
    struct Row
    {
        ScreenGrabber::Capabilities grabber;
        const char* detail;
    };
    // The last row has neither capability and gets the words that need nothing from the desktop.
    const Row rows[] = {
        {{.listsWindows = true}, "Click a window to capture just that window."},
        {{.desktopChoosesWindow = true}, "Choose a window in your desktop's screenshot dialog."},
        {{}, "Drag over a window to capture just that window."},
    };
    for (const Row& row : rows) {
        CaptureHotkeys capture;
        const std::unique_ptr<QWidget> page(OnboardingPages::capture(capture.hotkeys, row.grabber));
        EXPECT_TRUE(shownTexts(*page).contains(QString::fromUtf8(row.detail))) << row.detail;
    }
}

TEST(Keycaps, OneCapPerModifierAndOneForTheKey)
{
    struct Row
    {
        QKeySequence shortcut;
        QStringList caps;
    };
    // The modifiers are expected in the order Ctrl, Alt, Shift. Ctrl with Plus reads "Ctrl++" as
    // text, so a plain split at the plus signs would lose the key; its caps must still be "Ctrl"
    // and "+". An empty shortcut gives no caps.
    const Row rows[] = {
        {shortcut(CaptureMode::Area), {"Ctrl", "Shift", "2"}},
        {shortcut(CaptureMode::Window), {"Ctrl", "Alt", "Shift", "2"}},
        {shortcut(CaptureMode::FullScreen), {"Ctrl", "Shift", "1"}},
        {QKeySequence(Qt::CTRL | Qt::Key_V), {"Ctrl", "V"}},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), {"Ctrl", "+"}},
        {QKeySequence(), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shortcut.toString().toStdString());
        EXPECT_EQ(Keycaps::keys(row.shortcut), row.caps);
        // The widget's labels must agree with the static function; it can be read without being
        // shown.
        EXPECT_EQ(shownTexts(Keycaps(row.shortcut)), row.caps);
    }
}
