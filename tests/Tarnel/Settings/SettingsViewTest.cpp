/*
 * Builds the settings view on fakes for the login item, hotkeys, update checker and desktop, then
 * works it through its visible texts and clicks. Toggles are compared with the settings that
 * readCaptureSettings() returns, so the screen and the stored values are checked against each
 * other in both directions. Several tests hide and show the same view, or destroy it and build
 * another, to prove that it reads the current state when shown. Clicks that leave the application
 * end in a recorded URL or, when the desktop refuses, in a logged message and the clipboard.
 */
#include "Tarnel/Settings/SettingsView.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Support/ApplicationSettings.h"
#include "Support/ChildWithText.h"
#include "Support/FakeDesktopServices.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUpdateChecker.h"
#include "Support/RecordingPreview.h"
#include "Support/ShownWindows.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Settings/LinkRow.h"
#include "Tarnel/Shared/CaptureSettings.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Storage/FileService.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// The order is that of the object tree, not of positions on the screen.
QStringList groupTitles(const QWidget& view)
{
    QStringList titles;
    for (const QGroupBox* group : view.findChildren<QGroupBox*>())
        titles << group->title();
    return titles;
}

class SettingsViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        QSettings().clear();
        // The shortcuts group lists keys of registered hotkeys, so all capture modes are
        // registered before a view is built. The handlers are empty because no test here presses a
        // key.
        for (const CaptureMode mode : allCases<CaptureMode>())
            hotkeys.registerHotkey(hotkey(mode), [] {});
    }

    std::unique_ptr<SettingsView>
    shownView(AppDistribution::Edition edition = AppDistribution::Edition::Direct)
    {
        auto view = std::make_unique<SettingsView>(loginItem, updater, hotkeys, nullptr, edition);
        // Tests ask labels whether they are visible, and a child of a window that isn't shown
        // answers no whatever its own state.
        view->show();
        return view;
    }

    QCheckBox& toggle(const QWidget& view, const char* title)
    {
        QCheckBox* found = childWithText<QCheckBox>(view, QString::fromUtf8(title));
        EXPECT_NE(found, nullptr) << title;
        return *found;
    }

    // Reads the check boxes rather than the stored settings, so that comparing the result with
    // readCaptureSettings() compares two separate sources.
    CaptureSettings shownCaptureSettings(const QWidget& view)
    {
        return {.autoCopy = toggle(view, "Copy screenshot to clipboard").isChecked(),
                .showQuickPreview = toggle(view, "Show floating preview with Edit button").isChecked(),
                .openEditorAfterCapture = toggle(view, "Open editor right after capture").isChecked()};
    }

    FakeLoginItem loginItem;
    // The manager owns its fake, and the views refer to the manager. A view is local to a test
    // body, so it is gone before these members are destroyed.
    HotkeyManager hotkeys{std::make_unique<FakeGlobalHotkeys>()};
    FakeUpdateChecker checker;
    // Refers to the checker above, which must stay declared first so that it is built earlier and
    // destroyed later.
    AppUpdater updater{checker};
};

const QString previewSkipped =
    QStringLiteral("Each capture opens straight in the editor, so the preview is skipped.");

} // namespace

TEST_F(SettingsViewTest, SectionsInOrderWithTheShortcutsAndTheVersionAtTheBottom)
{
    const auto view = shownView();

    EXPECT_EQ(groupTitles(*view),
              (QStringList{"Shortcuts", "After capture", "Storage", "System", "Updates", "Support"}));
    // The first group box found is taken to be "Shortcuts", which the check of the titles above
    // has just established.
    const auto* shortcuts = view->findChild<QGroupBox*>();
    auto* rows = qobject_cast<QFormLayout*>(shortcuts->layout());
    ASSERT_NE(rows, nullptr);
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        // Joins the two labels of a form row, giving for example "Capture Area Ctrl+Shift+2". A
        // row with a widget other than a label in either role would not survive the cast.
        shown << qobject_cast<QLabel*>(rows->itemAt(row, QFormLayout::LabelRole)->widget())->text() + " " +
                     qobject_cast<QLabel*>(rows->itemAt(row, QFormLayout::FieldRole)->widget())->text();
    }
    EXPECT_EQ(shown, (QStringList{"Capture Area Ctrl+Shift+2", "Capture Window Ctrl+Alt+Shift+2",
                                  "Capture Full Screen Ctrl+Shift+1"}));
    EXPECT_NE(childWithText<QLabel>(*shortcuts,
                                    "These work from anywhere, even when the Quillory window is closed."),
              nullptr);
    // Restricting the search to direct children leaves out the labels inside the groups, so the
    // last one found is the version label.
    const QList<QLabel*> labels = view->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.back()->text(), AppInfo::versionLabel());
    EXPECT_GE(labels.back()->geometry().top(), view->findChildren<QGroupBox*>().back()->geometry().bottom());
}

TEST_F(SettingsViewTest, WithNothingStoredTheTogglesReadOnOffOn)
{
    const auto view = shownView();

    // The expected value is a default-constructed CaptureSettings, so the toggles and the defaults
    // used by the capture can't drift apart unnoticed.
    EXPECT_EQ(shownCaptureSettings(*view), CaptureSettings());
    EXPECT_TRUE(toggle(*view, "Show floating preview with Edit button").isEnabled());
    EXPECT_FALSE(childWithText<QLabel>(*view, previewSkipped)->isVisible());
}

TEST_F(SettingsViewTest, OpeningTheEditorRestsThePreviewToggleWithoutChangingIt)
{
    const auto view = shownView();
    QCheckBox& editor = toggle(*view, "Open editor right after capture");
    QCheckBox& preview = toggle(*view, "Show floating preview with Edit button");
    QLabel* caption = childWithText<QLabel>(*view, previewSkipped);

    editor.click();

    // Resting means disabled and nothing more: the toggle keeps its check mark and the stored
    // value stays true. The second click on the editor toggle can therefore bring the preview back
    // without having to remember what it was.
    EXPECT_FALSE(preview.isEnabled());
    EXPECT_TRUE(preview.isChecked());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_TRUE(readCaptureSettings().showQuickPreview);
    editor.click();
    EXPECT_TRUE(preview.isEnabled());
    EXPECT_TRUE(preview.isChecked());
    EXPECT_FALSE(caption->isVisible());
}

TEST_F(SettingsViewTest, EveryFlipIsStoredAtOnceAndReadBackAfterARestart)
{
    {
        const auto view = shownView();
        toggle(*view, "Copy screenshot to clipboard").click();
        EXPECT_FALSE(readCaptureSettings().autoCopy);
        // Must come before the editor toggle is clicked. Once the editor opens after each capture
        // this toggle is disabled, and click() on a disabled button does nothing.
        toggle(*view, "Show floating preview with Edit button").click();
        EXPECT_FALSE(readCaptureSettings().showQuickPreview);
        toggle(*view, "Open editor right after capture").click();
        EXPECT_TRUE(readCaptureSettings().openEditorAfterCapture);
    }
    // The first view is already destroyed by the closing brace, so what the second one shows can
    // come only from the stored settings.
    rereadSettingsAsAfterRestart();

    const auto view = shownView();

    const CaptureSettings flipped{
        .autoCopy = false, .showQuickPreview = false, .openEditorAfterCapture = true};
    EXPECT_EQ(shownCaptureSettings(*view), flipped);
    EXPECT_EQ(readCaptureSettings(), flipped);
}

// The expected side is readCaptureSettings() instead of fixed values. What matters is that the
// toggles and the capture agree on how an odd stored value, such as the text "false" or the number
// 7, is read.
TEST_F(SettingsViewTest, ShowsWhatTheCaptureReadsWhateverIsStoredAndReadsAgainWhenShown)
{
    struct Row
    {
        const char* stored;
        QVariantMap values;
    };
    const Row rows[] = {
        {"the text false",
         {{"autoCopy", "false"}, {"showQuickPreview", "false"}, {"openEditorAfterCapture", "false"}}},
        {"numbers", {{"autoCopy", 0}, {"showQuickPreview", 7}, {"openEditorAfterCapture", 1}}},
        {"flipped", {{"autoCopy", false}, {"showQuickPreview", false}, {"openEditorAfterCapture", true}}},
    };
    // One view serves all rows. The settings change behind its back while it is hidden, so a view
    // that read them just once, on construction, would fail.
    const auto view = shownView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        view->hide();
        QSettings().clear();
        for (auto [key, value] : row.values.asKeyValueRange())
            QSettings().setValue(key, value);
        rereadSettingsAsAfterRestart();

        view->show();

        EXPECT_EQ(shownCaptureSettings(*view), readCaptureSettings());
        // Enabling must follow the newly read values as well. In the "flipped" row the editor
        // opens after a capture, so the preview toggle has to be disabled without any click.
        EXPECT_EQ(toggle(*view, "Show floating preview with Edit button").isEnabled(),
                  !readCaptureSettings().openEditorAfterCapture);
    }
}

TEST_F(SettingsViewTest, ShowInFileManagerMakesTheMissingFolderAndOpensIt)
{
    FakeDesktopServices desktop;
    const QString folder = FileService::shared().saveDirectory();
    // The folder is removed first, so that its existence after the click proves that the click
    // created it.
    QDir(folder).removeRecursively();
    const auto view = shownView();

    childWithText<QPushButton>(*view, "Show in File Manager")->click();

    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    const QLabel* path = childWithText<QLabel>(*view, folder);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// The desktop has no file manager, no mail program and no browser: each click says so and copies
// what to use.
TEST_F(SettingsViewTest, WhatTheDesktopCannotOpenIsToldWithTheAddressOrPathCopied)
{
    FakeDesktopServices desktop;
    desktop.opens = false;
    CallLog log;
    RecordingPreview preview(log);
    QuickPreview::setShared(&preview);
    // The shared pointer refers to a local object, so it must be reset on any way out of the test,
    // including the early return of a failed assertion. Being declared after the preview, the
    // guard runs before the preview is destroyed.
    const auto uninstall = qScopeGuard([] { QuickPreview::setShared(nullptr); });
    const QString folder = FileService::shared().saveDirectory();
    // The store edition is needed because "Rate Quillory" is among the clicked titles and the
    // direct edition has no such row.
    const auto view = shownView(AppDistribution::Edition::AppStore);
    const QString noBrowser =
        QStringLiteral("message Couldn't open a web browser. The address is on the clipboard: ");
    // The recorder logs a message as "message " followed by its text, hence the prefix. For
    // "Contact Us" the message names the support address without mentioning the clipboard, but the
    // address is expected there too.
    const struct
    {
        QString clicked;
        QString told;
        QString copied;
    } cases[] = {
        {"Show in File Manager",
         QStringLiteral("message Couldn't open a file manager. The folder's path is on the clipboard: ") +
             folder,
         folder},
        {"Contact Us",
         QStringLiteral("message Couldn't open a mail program. Write to %1.").arg(AppInfo::supportEmail()),
         AppInfo::supportEmail()},
        {"Rate Quillory", noBrowser + AppInfo::reviewURL().toString(), AppInfo::reviewURL().toString()},
        {"Terms of Use", noBrowser + AppInfo::termsURL().toString(), AppInfo::termsURL().toString()},
        {"Privacy Policy", noBrowser + AppInfo::privacyURL().toString(), AppInfo::privacyURL().toString()},
    };
    for (const auto& [clicked, told, copied] : cases) {
        SCOPED_TRACE(clicked.toStdString());
        // The log is compared as a whole, so the message of the previous case has to go first.
        log.clear();
        // A title belongs either to a push button or to a link row, and both kinds are tried. A
        // title that matched neither would leave the log empty, and one clicked twice would log
        // two messages; both fail the comparison below.
        if (auto* button = childWithText<QPushButton>(*view, clicked))
            button->click();
        for (LinkRow* row : view->findChildren<LinkRow*>()) {
            if (row->accessibleName() == clicked)
                row->click();
        }

        EXPECT_EQ(log, QStringList{told});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    }
}

TEST_F(SettingsViewTest, TheLoginToggleShowsTheStatusAndShowingRegistersNothing)
{
    loginItem.enabled = true;
    const auto view = shownView();
    QCheckBox& atLogin = toggle(*view, "Open Quillory at login");
    EXPECT_TRUE(atLogin.isChecked());
    // The status changes while the view is hidden, as when another program edits it, and the same
    // check box must follow on the next show.
    view->hide();
    loginItem.enabled = false;
    view->show();
    EXPECT_FALSE(atLogin.isChecked());
    // Bringing the check box in line with the status also changes its checked state. That must not
    // be taken for a user's click, or merely opening the settings would write the login item.
    EXPECT_EQ(loginItem.changes, 0);

    atLogin.click();
    EXPECT_TRUE(loginItem.enabled);
    atLogin.click();
    EXPECT_FALSE(loginItem.enabled);
    EXPECT_EQ(loginItem.changes, 2);
}

TEST_F(SettingsViewTest, ARefusedLoginChangeFallsBackToTheStatusWithoutAMessage)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        loginItem.enabled = enabled;
        loginItem.refuses = true;
        const auto view = shownView();
        QCheckBox& atLogin = toggle(*view, "Open Quillory at login");

        atLogin.click();

        // With enabled false, the click ticks the box, the change is refused and the box must end
        // up unticked again; with true it is the other way round.
        EXPECT_EQ(atLogin.isChecked(), enabled);
        EXPECT_TRUE(shownWindows<QMessageBox>().empty());
    }
}

TEST_F(SettingsViewTest, SupportRowsOpenTheirAddressesAndTheStoreEditionAddsItsReview)
{
    struct Row
    {
        AppDistribution::Edition edition;
        QStringList titles;
        QList<QUrl> addresses;
    };
    const Row rows[] = {
        {AppDistribution::Edition::Direct,
         {"Contact Us", "Terms of Use", "Privacy Policy"},
         {AppInfo::contactURL(QString()), AppInfo::termsURL(), AppInfo::privacyURL()}},
        {AppDistribution::Edition::AppStore,
         {"Contact Us", "Rate Quillory", "Terms of Use", "Privacy Policy"},
         {AppInfo::contactURL(QString()), AppInfo::reviewURL(), AppInfo::termsURL(), AppInfo::privacyURL()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.titles.size());
        FakeDesktopServices desktop;
        const auto view = shownView(row.edition);

        QStringList titles;
        for (LinkRow* link : view->findChildren<LinkRow*>()) {
            titles << link->accessibleName();
            // Clicking in the same pass that collects the titles makes the opened URLs line up
            // with them, so a row leading to its neighbour's address is caught.
            link->click();
        }

        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(desktop.opened, row.addresses);
        EXPECT_NE(childWithText<QLabel>(*view->findChildren<LinkRow*>().front(), AppInfo::supportEmail()),
                  nullptr)
            << "the support address is the contact row's detail";
    }
}
