/*
 * Checks what the shared AppState does after a capture, an import, a flash or a setter call. The
 * preview, the editor and the main window opener are replaced by recorders that write to one log,
 * so a test can compare which of them ran and in what order. The state, the library, the settings,
 * the clipboard and the activation policy belong to the whole process, so the fixture puts them
 * back to a known start before each test. Imports and toasts finish in the event loop, and the
 * helpers run it until they are done.
 */
#include "Tarnel/Shared/AppState.h"

#include "QuilloryCore/QuilloryError.h"
#include "Support/ApplicationSettings.h"
#include "Support/RecordingPreview.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/InjectedFaults.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Replaces the editor and notes what it was opened with. It writes to the fixture's log, so its
// calls are ordered with those of the preview and the window opener.
class RecordingEditor : public QuickEditor
{
public:
    explicit RecordingEditor(CallLog& log) : m_log(log) {}

    void open(Screenshot& screenshot, const QImage&) override
    {
        m_log << QStringLiteral("open");
        openedID = screenshot.id();
        // Sampled at the moment of opening, because a look at the clipboard after the capture
        // could not tell whether the copy came first.
        clipboardHadImage = QGuiApplication::clipboard()->mimeData()->hasImage();
    }

    QUuid openedID;
    bool clipboardHadImage = false;

private:
    CallLog& m_log;
};

QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Neighbouring pixels differ, so a shifted, cropped or blank picture does not compare
        // equal. Red wraps to stay in range: x = 28 gives 252 and x = 29 gives 261 % 256 = 5.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9 % 256, y * 5 % 256, 120));
    }
    return image;
}

ScreenshotContext& context()
{
    return ScreenshotStore::shared().mainContext();
}

QString pictureFolder()
{
    return FileService::shared().saveDirectory();
}

// A file where the picture folder should be: no picture can be written, even by root.
void blockPictureFolder()
{
    // Makes the parent alone, so that the folder's own name is free for the file. If the folder
    // already exists, opening the blocker fails and the assertion below reports it.
    QDir().mkpath(QFileInfo(pictureFolder()).path());
    QFile blocker(pictureFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

// Runs the event loop until the import has stored and shown its images.
void finish(const QFuture<void>& import)
{
    // A failed ASSERT here leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return import.isFinished(); }, 60'000));
}

QTimer& toastTimer()
{
    // The timer is found by its object name. Renaming it in AppState would make this dereference
    // null.
    return *AppState::shared().findChild<QTimer*>(QStringLiteral("toastTimer"));
}

// Runs the toast timer out at once, as if 2.5 s had passed.
void expireToast()
{
    // start(0) also replaces the interval, so check the 2500 ms before calling this. The timeout
    // itself still takes the normal path through AppState.
    toastTimer().start(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !AppState::shared().toast(); }, 1000));
}

// Counts the change notifications of every observed field.
class ChangeSpies
{
public:
    ChangeSpies()
    {
        // Counting starts at construction, so make this object after the test has arranged its
        // state and before the call it checks.
        AppState* state = &AppState::shared();
        for (const auto signal :
             {&AppState::sectionChanged, &AppState::selectedIDChanged, &AppState::toastChanged,
              &AppState::showImportChanged, &AppState::showOnboardingChanged, &AppState::isSelectingChanged,
              &AppState::selectionChanged, &AppState::pendingTrashChanged})
            m_spies.emplace_back(std::make_unique<QSignalSpy>(state, signal));
    }

    qsizetype total() const
    {
        qsizetype count = 0;
        for (const auto& spy : m_spies)
            count += spy->count();
        return count;
    }

private:
    // QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Gives each test the same start: no screenshots, no settings, section All, nothing selected, no
// toast, an Accessory policy and a known clipboard text. AppState is shared, so what one test
// leaves would otherwise reach the next.
class AppStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        QSettings().clear();
        emptyLibrary();
        AppState& state = AppState::shared();
        state.setSection(LibrarySection::All);
        state.setSelectedID(std::nullopt);
        state.setShowImport(false);
        state.setShowOnboarding(false);
        state.setIsSelecting(false);
        state.setSelection({});
        state.setPendingTrash({});
        // The toast is cleared by running its timer out, which also keeps a late timeout from
        // firing during the test.
        if (state.toast())
            expireToast();
        state.setOpenMainWindow([this] {
            log << QStringLiteral("openMainWindow");
            // The policy is read inside the callback, so that a test can show the application was
            // already Regular when the window was asked to open.
            policyWhenOpened = ActivationPolicy::shared().policy();
        });
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
        QuickPreview::setShared(&preview);
        QuickEditor::setShared(&editor);
        // A marker text: while it is still there, nothing has been copied. See
        // clipboardIsUntouched.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void TearDown() override
    {
        // The shared pointers refer to members of this fixture and must be reset before those are
        // destroyed.
        QuickPreview::setShared(nullptr);
        QuickEditor::setShared(nullptr);
        // The callback captures this fixture, so it must not outlive it either.
        AppState::shared().setOpenMainWindow({});
        emptyLibrary();
    }

    static std::vector<Screenshot*> library() { return context().fetchAll(); }

    static bool clipboardIsUntouched()
    {
        return QGuiApplication::clipboard()->text() == QStringLiteral("before");
    }

    // Declared before the preview and the editor, which are built with a reference to it.
    CallLog log;
    RecordingPreview preview{log};
    RecordingEditor editor{log};
    // Stays empty until the opener runs, which differs from each real policy.
    std::optional<ActivationPolicy::Policy> policyWhenOpened;

private:
    static void emptyLibrary()
    {
        for (Screenshot* screenshot : context().fetchAll())
            context().remove(screenshot);
        context().save();
        // Clears the path in both of its possible forms: remove takes the plain file left by
        // blockPictureFolder, and removeRecursively takes a real folder with its pictures.
        QFile::remove(pictureFolder());
        QDir(pictureFolder()).removeRecursively();
    }
};

} // namespace

TEST_F(AppStateTest, CaptureWithNoSettingsIsStoredCopiedAndPreviewed)
{
    const QImage image = testImage(64, 48);
    QScreen* screen = QGuiApplication::primaryScreen();
    const ChangeSpies spies;

    AppState::shared().didCapture(image, screen);

    ASSERT_EQ(library().size(), 1u);
    const Screenshot& stored = *library().front();
    EXPECT_EQ(log, CallLog{"show Saved and copied to clipboard"});
    EXPECT_EQ(preview.shownID, stored.id());
    // Equal cache keys mean the preview got the captured image itself, not one read back from the
    // file or converted.
    EXPECT_EQ(preview.shownImage.cacheKey(), image.cacheKey());
    EXPECT_EQ(preview.screen, screen);
    const QMimeData& clipboard = *QGuiApplication::clipboard()->mimeData();
    // QImage comparison includes the pixel format, so the clipboard's image is first brought to
    // that of the test image.
    EXPECT_EQ(clipboard.imageData().value<QImage>().convertToFormat(QImage::Format_RGB32), image);
    QFile picture(stored.filePath());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // The PNG on the clipboard must match the stored file byte for byte, which is stricter than
    // having the same pixels.
    EXPECT_EQ(clipboard.data(QStringLiteral("image/png")), picture.readAll());
    EXPECT_FALSE(clipboard.hasText());
    // A capture shown in the preview must leave the library window's state alone: no section,
    // selection or toast change.
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Accessory);
}

TEST_F(AppStateTest, CaptureFollowsTheStoredSettings)
{
    struct Row
    {
        const char* settings;
        QVariantMap stored;
        bool afterRestart;
        bool copied;
        CallLog calls;
    };
    const QString copiedCaption = QStringLiteral("show Saved and copied to clipboard");
    // Copying and the preview are on by default and the editor is off. The number 42 and the texts
    // "yes" and "no" are not booleans, so those rows expect the defaults, while false and true
    // count both before and after a restart.
    const Row rows[] = {
        {"autoCopy a number", {{"autoCopy", 42}}, false, true, {copiedCaption}},
        {"autoCopy another text", {{"autoCopy", "yes"}}, false, true, {copiedCaption}},
        {"autoCopy off after a restart", {{"autoCopy", false}}, true, false, {"show Saved to library"}},
        {"showQuickPreview another text", {{"showQuickPreview", "no"}}, false, true, {copiedCaption}},
        {"showQuickPreview off after a restart",
         {{"showQuickPreview", false}},
         true,
         true,
         {"openMainWindow"}},
        {"editor on wins over the preview", {{"openEditorAfterCapture", true}}, false, true, {"open"}},
        {"editor on after a restart", {{"openEditorAfterCapture", true}}, true, true, {"open"}},
        {"editor off after a restart", {{"openEditorAfterCapture", false}}, true, true, {copiedCaption}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        QSettings().clear();
        for (auto [key, value] : row.stored.asKeyValueRange())
            QSettings().setValue(key, value);
        // Drops the values held in memory, so that the capture sees what a new process would read
        // from storage.
        if (row.afterRestart)
            rereadSettingsAsAfterRestart();
        // The previous row may have copied its picture, so the marker and the log are set back for
        // each row.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        log.clear();

        AppState::shared().didCapture(testImage(20, 10), nullptr);

        EXPECT_EQ(!clipboardIsUntouched(), row.copied);
        EXPECT_EQ(log, row.calls);
    }
}

TEST_F(AppStateTest, EditorAfterCaptureOpensOnlyTheEditorAfterTheCopy)
{
    QSettings().setValue(QStringLiteral("openEditorAfterCapture"), true);
    const ChangeSpies spies;

    AppState::shared().didCapture(testImage(30, 20), QGuiApplication::primaryScreen());

    // The preview is still on by default here, so a log with "open" alone shows that the editor
    // replaces it.
    EXPECT_EQ(log, CallLog{"open"});
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(editor.openedID, library().front()->id());
    EXPECT_TRUE(editor.clipboardHadImage);
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Accessory);
}

TEST_F(AppStateTest, WithoutPreviewOrEditorTheCaptureOpensInTheMainWindow)
{
    // Starts once from another section and once from the one the capture switches to. The second
    // round must publish no section change, since the value stays the same.
    for (const LibrarySection before : {LibrarySection::Favorites, LibrarySection::All}) {
        SCOPED_TRACE(rawValue(before).toStdString());
        QSettings().setValue(QStringLiteral("showQuickPreview"), false);
        QSettings().setValue(QStringLiteral("autoCopy"), false);
        AppState::shared().setSection(before);
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
        log.clear();
        const QSignalSpy sectionChanges(&AppState::shared(), &AppState::sectionChanged);

        AppState::shared().didCapture(testImage(30, 20), nullptr);

        EXPECT_EQ(sectionChanges.count(), before == LibrarySection::All ? 0 : 1);
        EXPECT_EQ(AppState::shared().section(), LibrarySection::All);
        // The library is not emptied between rounds, so the second round holds two screenshots.
        // The check relies on fetchAll putting the one just captured first.
        EXPECT_EQ(AppState::shared().selectedID(), library().front()->id());
        EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Saved to library"));
        EXPECT_EQ(log, CallLog{"openMainWindow"});
        EXPECT_EQ(policyWhenOpened, ActivationPolicy::Regular);
    }
}

TEST_F(AppStateTest, BeforeTheMainWindowExistsBringingItForwardOnlyMakesTheApplicationRegular)
{
    QSettings().setValue(QStringLiteral("showQuickPreview"), false);
    // An empty function stands for a window that is not there yet. The selection and the toast
    // must still be set, ready for when it opens.
    AppState::shared().setOpenMainWindow({});

    AppState::shared().didCapture(testImage(30, 20), nullptr);

    EXPECT_EQ(AppState::shared().selectedID(), library().front()->id());
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Saved and copied to clipboard"));
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AppStateTest, CaptureThatCannotBeSavedShowsWhyOnItsScreenAndChangesNothing)
{
    QSettings().setValue(QStringLiteral("showQuickPreview"), false);
    blockPictureFolder();
    const QImage image = testImage(30, 20);
    QString reason;
    try {
        // Provokes the same failure directly to learn its text, so the expected message does not
        // depend on the system's wording. If the save succeeded, reason would stay empty and the
        // assertion below would stop the test.
        FileService::shared().save(image);
    } catch (const QuilloryError& error) {
        reason = error.description();
    }
    ASSERT_FALSE(reason.isEmpty());
    QScreen* screen = QGuiApplication::primaryScreen();
    const ChangeSpies spies;

    AppState::shared().didCapture(image, screen);

    EXPECT_EQ(log, CallLog{"message Couldn't save the screenshot: " + reason});
    EXPECT_EQ(preview.screen, screen);
    // The copy must not happen when the save failed, although autoCopy is on by default.
    EXPECT_TRUE(clipboardIsUntouched());
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Accessory);
    EXPECT_TRUE(library().empty());
}

TEST_F(AppStateTest, ImportSkipsUnreadableImagesAndOpensTheLastStoredOne)
{
    AppState& state = AppState::shared();
    state.setShowImport(true);
    state.setSection(LibrarySection::Trash);
    QImage sharp = testImage(50, 40);
    // At a ratio of 2 these 50 pixels are 25 points wide. The search below expects a stored width
    // of 50, so the ratio must not halve it.
    sharp.setDevicePixelRatio(2);

    // The null image in the middle stands for an unreadable one: three are given, two are stored,
    // and the toast counts the two.
    finish(state.importImages({testImage(30, 20), QImage(), sharp}));

    const std::vector<Screenshot*> stored = library();
    ASSERT_EQ(stored.size(), 2u);
    // Found by its width, so the test does not depend on the order in which fetchAll returns
    // images of one import.
    const auto last = std::find_if(stored.begin(), stored.end(), [](const Screenshot* screenshot) {
        return screenshot->originalWidth() == 50;
    });
    ASSERT_NE(last, stored.end()) << "the last image is stored at one point per pixel";
    EXPECT_EQ(state.selectedID(), (*last)->id());
    EXPECT_EQ(state.toast(), QStringLiteral("Added 2 images"));
    EXPECT_FALSE(state.showImport());
    EXPECT_EQ(state.section(), LibrarySection::All);
    EXPECT_EQ(log, CallLog{"openMainWindow"});
    EXPECT_EQ(policyWhenOpened, ActivationPolicy::Regular);
}

TEST_F(AppStateTest, ImportOfOneImageSaysSoInTheSingular)
{
    finish(AppState::shared().importImages({testImage(30, 20)}));

    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Added to your library"));
}

TEST_F(AppStateTest, ImportWithNothingStoredOnlyShowsTheToastWithTheCause)
{
    struct Row
    {
        const char* images;
        std::vector<QImage> given;
        // May be empty, for rows that need no fault. Calling an empty std::function throws, hence
        // the check in the loop.
        std::function<void(InjectedFaults&)> fault;
        QString toast;
    };
    const QString unreadable = QStringLiteral("That doesn't look like an image Quillory can open");
    const Row rows[] = {
        {"none", {}, {}, unreadable},
        {"only unreadable ones", {QImage(), QImage()}, {}, unreadable},
        {"readable ones on a full disk",
         {testImage(30, 20), testImage(20, 10)},
         [](InjectedFaults& faults) { faults.fillDiskAfter(100); },
         QStringLiteral("Couldn't add the image: No space left on device.")},
        {"readable ones where the folder cannot be made",
         {testImage(30, 20)},
         [](InjectedFaults&) {
             // The rows before may have made the folder, and a file cannot take its name while it
             // exists.
             QDir(pictureFolder()).removeRecursively();
             blockPictureFolder();
         },
         QStringLiteral("Couldn't add the image: Not a directory.")},
    };
    AppState& state = AppState::shared();
    // An id that belongs to no screenshot is enough to show that a failed import leaves the
    // selection alone.
    const QUuid open = QUuid::createUuid();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.images);
        InjectedFaults faults;
        if (row.fault)
            row.fault(faults);
        state.setShowImport(true);
        state.setSection(LibrarySection::Favorites);
        state.setSelectedID(open);

        finish(state.importImages(row.given));

        EXPECT_EQ(state.toast(), row.toast);
        // The import view must stay open and the window must not be raised, so that the toast is
        // the sole change.
        EXPECT_TRUE(state.showImport());
        EXPECT_EQ(state.section(), LibrarySection::Favorites);
        EXPECT_EQ(state.selectedID(), open);
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Accessory);
        // Also covers the full disk: a picture that could not be written must leave no entry
        // behind.
        EXPECT_TRUE(library().empty());
    }
}

TEST_F(AppStateTest, EachFlashReplacesTheTextAndRestartsTheTimer)
{
    AppState& state = AppState::shared();
    const QSignalSpy toastChanges(&state, &AppState::toastChanged);

    state.flash(QStringLiteral("first"));
    state.flash(QStringLiteral("second"));

    EXPECT_EQ(state.toast(), QStringLiteral("second"));
    // Each new text is published once, and the expiry below adds the third change.
    EXPECT_EQ(toastChanges.count(), 2);
    EXPECT_TRUE(toastTimer().isActive());
    EXPECT_TRUE(toastTimer().isSingleShot());
    EXPECT_EQ(toastTimer().interval(), 2500);
    // Must come after the interval check, because expireToast sets the interval to 0.
    expireToast();
    EXPECT_EQ(toastChanges.count(), 3);
}

TEST_F(AppStateTest, FlashingTheSameTextPublishesOnceButRestartsTheTimer)
{
    AppState& state = AppState::shared();
    const QSignalSpy toastChanges(&state, &AppState::toastChanged);
    state.flash(QStringLiteral("same"));
    // Stopped by hand, so that an active timer afterwards can only come from the second flash.
    toastTimer().stop();

    state.flash(QStringLiteral("same"));

    EXPECT_EQ(toastChanges.count(), 1);
    EXPECT_TRUE(toastTimer().isActive());
    EXPECT_EQ(toastTimer().interval(), 2500);
}

TEST_F(AppStateTest, AnEmptyToastIsATextNotNone)
{
    const QSignalSpy toastChanges(&AppState::shared(), &AppState::toastChanged);

    AppState::shared().flash(QString());

    // An optional without a value never equals a QString, so this holds only if the toast is
    // present and empty.
    EXPECT_EQ(AppState::shared().toast(), QString());
    EXPECT_EQ(toastChanges.count(), 1);
}

TEST_F(AppStateTest, SettersPublishOnlyRealChanges)
{
    AppState& state = AppState::shared();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Each step assigns a value, then an equal one: only the first publishes.
    struct Step
    {
        const char* field;
        void (AppState::*signal)();
        std::function<void()> assign;
        std::function<void()> assignEqual;
    };
    // The steps build on each other. Setting selectedID to none is a change only because the step
    // before chose an id, and the reordered pendingTrash needs {a, b} to be there first.
    const Step steps[] = {
        {"section", &AppState::sectionChanged, [&] { state.setSection(LibrarySection::Recent); },
         [&] { state.setSection(LibrarySection::Recent); }},
        {"selectedID", &AppState::selectedIDChanged, [&] { state.setSelectedID(a); },
         [&] { state.setSelectedID(QUuid(a.toString())); }},
        {"selectedID none", &AppState::selectedIDChanged, [&] { state.setSelectedID(std::nullopt); },
         [&] { state.setSelectedID(std::nullopt); }},
        {"showImport", &AppState::showImportChanged, [&] { state.setShowImport(true); },
         [&] { state.setShowImport(true); }},
        {"showOnboarding", &AppState::showOnboardingChanged, [&] { state.setShowOnboarding(true); },
         [&] { state.setShowOnboarding(true); }},
        {"isSelecting", &AppState::isSelectingChanged, [&] { state.setIsSelecting(true); },
         [&] { state.setIsSelecting(true); }},
        {"selection", &AppState::selectionChanged,
         [&] {
             state.setSelection({a, b});
         },
         [&] {
             // The order of a selection does not count: {b, a} equals {a, b} and publishes
             // nothing.
             state.setSelection({b, a});
         }},
        {"pendingTrash", &AppState::pendingTrashChanged,
         [&] {
             state.setPendingTrash({a, b});
         },
         [&] {
             state.setPendingTrash({a, b});
         }},
        {"pendingTrash reordered", &AppState::pendingTrashChanged,
         [&] {
             // Here the order does count: {b, a} after {a, b} is a real change and must be
             // published.
             state.setPendingTrash({b, a});
         },
         [&] {
             state.setPendingTrash({b, a});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.field);
        const QSignalSpy changes(&state, step.signal);

        step.assign();
        step.assignEqual();

        EXPECT_EQ(changes.count(), 1);
    }
}
