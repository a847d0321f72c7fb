/*
 * Drives the updater with a fake checker and a clock held by the fixture, and looks at which
 * checks go out and which message boxes appear. A check starts either from checkForUpdates() or,
 * when the stored setting asks for it, in the event loop turn after construction; it stays pending
 * until the test calls finish() with a result. Settings and open windows outlive a single test, so
 * the fixture clears the settings before a test and closes leftover boxes after it.
 */
#include "Tarnel/Settings/AppUpdater.h"

#include "Support/ApplicationSettings.h"
#include "Support/FakeDesktopServices.h"
#include "Support/FakeUpdateChecker.h"
#include "Support/ShownWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

const QUrl page(QStringLiteral("https://quillory.example/download"));

// The turn of the event loop that the updater's first value waits for.
void nextTurn()
{
    // Handles the events that are already pending and then returns, so it doesn't wait for a timer
    // that has yet to expire.
    QCoreApplication::processEvents();
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts << button->text();
    // Sorting makes the comparison independent of the order in which the box lists its buttons.
    // Expected lists must therefore be in sorted order too, as {"Download", "Later"} is.
    texts.sort();
    return texts;
}

void click(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        // The text must match exactly. Returning with the click means the box isn't touched again
        // after a click that may close it.
        if (button->text() == text)
            return button->click();
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// What the user reads below the headline.
QString shownNotes(const QMessageBox& box)
{
    QTextDocument document;
    // Reading the text through a document undoes escaping the way a label would. If the box held
    // raw markup, "<b>saves</b>" would come back as "saves" and the comparison with the source
    // text would fail.
    document.setHtml(box.informativeText());
    return document.toPlainText();
}

class AppUpdaterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override { QSettings().clear(); }
    void TearDown() override
    {
        // Several tests end with their box still open. Left there, it would be counted by the next
        // test that asks for the shown boxes.
        for (QMessageBox* box : shownWindows<QMessageBox>())
            box->close();
        nextTurn();
    }

    // An updater whose automatic checks read the time from `now`, past its first turn.
    std::unique_ptr<AppUpdater> startedUpdater(FakeUpdateChecker& checker)
    {
        // The updater takes the checker by reference. Tests declare the checker before the
        // updater, so it is destroyed after it.
        auto updater = std::make_unique<AppUpdater>(checker, [this] { return now; });
        nextTurn();
        return updater;
    }

    // The clock lambda reads this member through the fixture at each call, so a new value reaches
    // an updater that already exists.
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
};

} // namespace

TEST_F(AppUpdaterTest, CanCheckTakesItsFirstValueOneTurnLate)
{
    for (const bool hasFeed : {true, false}) {
        SCOPED_TRACE(hasFeed ? "with a feed" : "without a feed");
        FakeUpdateChecker checker(hasFeed);
        AppUpdater updater(checker);
        // The spy is attached before the turn runs, so the first assignment is counted. Without a
        // feed the value goes from false to false, and one signal is still expected.
        QSignalSpy changed(&updater, &AppUpdater::canCheckForUpdatesChanged);

        EXPECT_FALSE(updater.canCheckForUpdates());
        nextTurn();

        EXPECT_EQ(updater.canCheckForUpdates(), hasFeed);
        EXPECT_EQ(changed.size(), 1) << "every assignment is announced, a false one too";
    }
}

TEST_F(AppUpdaterTest, CannotCheckWhileACheckRuns)
{
    FakeUpdateChecker checker;
    const auto updater = startedUpdater(checker);

    updater->checkForUpdates();
    // The second request arrives while the first is pending and must not start another check, so
    // the count stays at 1 until finish() makes checking possible again.
    updater->checkForUpdates();

    EXPECT_EQ(checker.checks, 1);
    EXPECT_FALSE(updater->canCheckForUpdates());
    checker.finish(UpdateCheckResult::upToDate());
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(AppUpdaterTest, AskingDuringAnAutomaticCheckMakesItAnswer)
{
    // The setting has to be stored before the updater is made, because the automatic check goes
    // out during the turn that startedUpdater() runs.
    QSettings().setValue("automaticallyCheckForUpdates", true);
    FakeUpdateChecker checker;
    const auto updater = startedUpdater(checker);
    ASSERT_EQ(checker.checks, 1);

    // The request joins the check that is already running instead of starting a second one. "Up to
    // date" would stay silent for a purely automatic check, so the single box shows that the
    // request turned it into one that answers.
    updater->checkForUpdates();
    checker.finish(UpdateCheckResult::upToDate());

    EXPECT_EQ(checker.checks, 1);
    EXPECT_EQ(shownWindows<QMessageBox>().size(), 1u);
}

TEST_F(AppUpdaterTest, WithoutAFeedNothingIsChecked)
{
    FakeUpdateChecker checker(false);
    const auto updater = startedUpdater(checker);

    updater->checkForUpdates();

    EXPECT_EQ(checker.checks, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AppUpdaterTest, EveryOutcomeAnswersOnTheWindowThatAsked)
{
    struct Row
    {
        const char* what;
        UpdateCheckResult result;
        QString text;
        QStringList buttons;
        QString clicked;
        QList<QUrl> opened;
    };
    // Holds a tag, an ampersand and a link, so that notes rendered as rich text would differ from
    // the notes as written.
    const QString notes = QStringLiteral("Faster <b>saves</b> & <a href=\"file:///etc\">links</a>.");
    const Row rows[] = {
        {"download",
         UpdateCheckResult::available("9.0", notes, page),
         "Quillory 9.0 is available.",
         {"Download", "Later"},
         "Download",
         {page}},
        {"later",
         UpdateCheckResult::available("9.0", notes, page),
         "Quillory 9.0 is available.",
         {"Download", "Later"},
         "Later",
         {}},
        {"up to date", UpdateCheckResult::upToDate(), "Quillory is up to date.", {"OK"}, "OK", {}},
        {"failed",
         UpdateCheckResult::failed("Host quillory.example not found"),
         "Couldn't check for updates: Host quillory.example not found",
         {"OK"},
         "OK",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new recorder for each row keeps the page opened by "download" out of the list that
        // "later" expects to be empty.
        FakeDesktopServices desktop;
        FakeUpdateChecker checker;
        const auto updater = startedUpdater(checker);
        QWidget window;
        window.show();
        window.activateWindow();
        // Activation is granted asynchronously by the window system. The box is expected to get
        // the active window as its parent, so the check must not be asked for before the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        updater->checkForUpdates();
        checker.finish(row.result);

        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), row.text);
        if (row.result.kind == UpdateCheckResult::Kind::Available) {
            EXPECT_EQ(shownNotes(*box), notes) << "the feed's notes are shown as the text they are";
        }
        EXPECT_EQ(buttonTexts(*box), row.buttons);
        click(*box, row.clicked);
        EXPECT_EQ(desktop.opened, row.opened);
    }
}

TEST_F(AppUpdaterTest, AskedWithoutAWindowTheAnswerIsAWindowOfItsOwn)
{
    FakeUpdateChecker checker;
    const auto updater = startedUpdater(checker);
    // A precondition: with an active window the box would become its child, and the test would no
    // longer cover the case without a parent.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    updater->checkForUpdates();
    checker.finish(UpdateCheckResult::upToDate());

    const std::vector<QMessageBox*> shown = shownWindows<QMessageBox>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->parentWidget(), nullptr);
    EXPECT_EQ(shown.front()->text(), "Quillory is up to date.");
}

TEST_F(AppUpdaterTest, AutomaticChecksAreOffUntilTurnedOnAndThenStored)
{
    FakeUpdateChecker checker;
    {
        const auto updater = startedUpdater(checker);
        EXPECT_FALSE(updater->automaticallyChecksForUpdates());
        EXPECT_EQ(checker.checks, 0) << "nothing goes out unasked";
        QSignalSpy changed(updater.get(), &AppUpdater::automaticallyChecksForUpdatesChanged);

        updater->setAutomaticallyChecksForUpdates(true);
        updater->setAutomaticallyChecksForUpdates(true);

        // Setting the same value twice is announced twice, yet one check goes out, since the
        // second call finds the first still pending and its time just stored.
        EXPECT_EQ(changed.size(), 2);
        EXPECT_EQ(checker.checks, 1) << "never checked before: due at once";
        checker.finish(UpdateCheckResult::upToDate());
        updater->setAutomaticallyChecksForUpdates(false);
    }
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The temporary updater is destroyed at the end of this statement, so the one created
        // below can know the value only from the stored settings.
        startedUpdater(checker)->setAutomaticallyChecksForUpdates(on);
        rereadSettingsAsAfterRestart();

        EXPECT_EQ(startedUpdater(checker)->automaticallyChecksForUpdates(), on);
    }
}

TEST_F(AppUpdaterTest, AutomaticChecksRunAtMostOnceADay)
{
    QSettings().setValue("automaticallyCheckForUpdates", true);
    const QDateTime lastCheck = now;
    struct Row
    {
        const char* what;
        // Empty means that no earlier check is stored at all, which differs from a check zero
        // seconds ago.
        std::optional<qint64> secondsSinceLastCheck;
        int checks;
    };
    // The limit is inclusive: 86399 seconds after the last check nothing goes out, at 86400 a
    // check does. A stored time that lies in the future, here by an hour, counts as due, so a
    // clock set back can't hold checks off until it catches up.
    const Row rows[] = {
        {"never checked", std::nullopt, 1},
        {"a minute later", 60, 0},
        {"a second short of a day", 24 * 3600 - 1, 0},
        {"a day later", 24 * 3600, 1},
        {"the clock set back", -3600, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QSettings().remove("lastUpdateCheck");
        if (row.secondsSinceLastCheck)
            QSettings().setValue("lastUpdateCheck", lastCheck);
        rereadSettingsAsAfterRestart();
        now = lastCheck.addSecs(row.secondsSinceLastCheck.value_or(0));
        FakeUpdateChecker checker;

        const auto updater = startedUpdater(checker);

        EXPECT_EQ(checker.checks, row.checks);
        if (row.checks) {
            // finish() is never called here, so the time must be stored when the check goes out,
            // not when its answer arrives.
            EXPECT_EQ(QSettings().value("lastUpdateCheck").toDateTime(), now);
        }
    }
}

TEST_F(AppUpdaterTest, AnAutomaticCheckSpeaksOnlyOfAnUpdate)
{
    QSettings().setValue("automaticallyCheckForUpdates", true);
    const UpdateCheckResult results[] = {UpdateCheckResult::failed("offline"), UpdateCheckResult::upToDate(),
                                         UpdateCheckResult::available("9.0", QString(), page)};
    for (const UpdateCheckResult& result : results) {
        SCOPED_TRACE(int(result.kind));
        // All rounds share the same `now`. Without this removal the second updater would find a
        // check made zero seconds ago and start none.
        QSettings().remove("lastUpdateCheck");
        FakeUpdateChecker checker;
        const auto updater = startedUpdater(checker);
        ASSERT_EQ(checker.checks, 1);

        checker.finish(result);

        const std::vector<QMessageBox*> shown = shownWindows<QMessageBox>();
        // A failure and "up to date" leave no box behind, as nobody asked; an available update
        // brings up exactly one.
        EXPECT_EQ(shown.size(), result.kind == UpdateCheckResult::Kind::Available ? 1u : 0u);
        for (QMessageBox* box : shown)
            box->close();
    }
}
