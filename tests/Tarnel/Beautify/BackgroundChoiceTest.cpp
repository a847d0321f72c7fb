/*
 * Checks how a picture picked in a file dialog becomes the background of an editor session, and
 * how a new background fills in look values that are still zero. The fixture keeps a session, a
 * shown window and a temporary folder; choose() opens the dialog over the window and answers it at
 * once. The picture reaches the session only later, so tests spin the event loop with
 * waitForPicture() before they look at the result. Signal counts show that a choice arrives as one
 * change, or as none.
 */
#include "Tarnel/Beautify/BackgroundChoice.h"

#include "BeautifyTesting.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Storage/FileService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

BeautifyOptions lookWith(FrameStyle frame, double padding, double shadow, double cornerRadius)
{
    // Values not passed in stay at their defaults, so a comparison of whole looks also notices a
    // change to any of those.
    BeautifyOptions look;
    look.frame = frame;
    look.padding = padding;
    look.shadow = shadow;
    look.cornerRadius = cornerRadius;
    return look;
}

class BackgroundChoiceTest : public BeautifyTest
{
protected:
    void SetUp() override
    {
        BeautifyTest::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test writes into
        // a folder that could not be made.
        ASSERT_TRUE(folder.isValid());
        session = openSession();
        window = std::make_unique<QWidget>();
        window->show();
    }
    void TearDown() override
    {
        // The window takes its child widgets with it, a dialog still open included, while the
        // session they were opened for exists.
        window.reset();
        session.reset();
        BeautifyTest::TearDown();
    }

    QString writtenPicture(const QString& name, QRgb colour)
    {
        const QString path = folder.filePath(name);
        // One flat colour lets a single pixel identify the picture, and the lossless PNG named by
        // the extension brings that colour back exactly.
        EXPECT_TRUE(solidImage(8, 6, colour).save(path));
        return path;
    }
    // The dialog the chooser left open over the window.
    QFileDialog* openDialog() const
    {
        // The search is recursive, and the visibility check passes over dialogs that were closed
        // but not yet deleted.
        for (QFileDialog* dialog : window->findChildren<QFileDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    // Opens the chooser over the window and answers it with `path`, or cancels it without one.
    void choose(EditorSession& forSession, const std::optional<QString>& path)
    {
        chooseBackgroundImage(forSession, window.get());
        QFileDialog* dialog = openDialog();
        // A fatal assertion leaves only this helper; the calling test carries on and then fails at
        // its own wait.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->isVisible());
        if (path) {
            dialog->selectFile(*path);
            // QFileDialog makes accept() protected while QDialog has it public. The cast gets past
            // the access check, and the virtual call still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        // Deferred deletions normally wait for an event loop. Running them here clears a closed
        // dialog before the next choice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static bool waitForPicture(const EditorSession& forSession, QRgb colour)
    {
        // Processes events until the picture has the colour or the wait times out, which gives
        // false. A background without a picture counts as not there yet.
        return QTest::qWaitFor([&] {
            const std::shared_ptr<const QImage> picture = forSession.beautify().background.picture();
            return picture && picture->pixel(0, 0) == colour;
        });
    }

    QTemporaryDir folder;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST(ApplyBackground, FillsInOnlyTheValuesThatAreExactlyZero)
{
    const BeautifyBackground colour = BeautifyBackground::solid(RGB(0x112233));
    // Each value is judged alone: 0 turns into 0.08 or 0.6, while 1e-9 is not exactly zero and
    // stays. With the MacLight frame a zero corner radius is kept, with Stack it becomes 0.6.
    const struct
    {
        const char* name;
        BeautifyOptions look;
        BeautifyOptions expected;
    } cases[] = {
        {"plain look", lookWith(FrameStyle::None, 0, 0, 0), lookWith(FrameStyle::None, 0.08, 0.6, 0.6)},
        {"window frame keeps square corners", lookWith(FrameStyle::MacLight, 0, 0, 0),
         lookWith(FrameStyle::MacLight, 0.08, 0.6, 0)},
        {"stack rounds", lookWith(FrameStyle::Stack, 0, 0, 0), lookWith(FrameStyle::Stack, 0.08, 0.6, 0.6)},
        {"tuned values stay", lookWith(FrameStyle::None, 0.2, 0.3, 0.1),
         lookWith(FrameStyle::None, 0.2, 0.3, 0.1)},
        {"tiny values stay", lookWith(FrameStyle::None, 1e-9, 1e-9, 1e-9),
         lookWith(FrameStyle::None, 1e-9, 1e-9, 1e-9)},
    };
    for (const auto& [name, look, expected] : cases) {
        SCOPED_TRACE(name);
        BeautifyOptions withBackground = expected;
        withBackground.background = colour;
        EXPECT_EQ(applyBackground(look, colour), withBackground);
    }
}

TEST_F(BackgroundChoiceTest, ChosenPictureBecomesTheBackgroundWithItsDefaults)
{
    const QString path = writtenPicture(QStringLiteral("red.png"), qRgb(255, 0, 0));
    // Attached before the choice, so a count of 1 proves that the picture and its default values
    // came in the same assignment.
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

    choose(*session, path);

    ASSERT_TRUE(waitForPicture(*session, qRgb(255, 0, 0)));
    EXPECT_EQ(assignments.count(), 1);
    const BeautifyOptions& look = session->beautify();
    EXPECT_EQ(look.background.picture()->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(look.padding, 0.08);
    EXPECT_EQ(look.shadow, 0.6);
    EXPECT_EQ(look.cornerRadius, 0.6);
}

TEST_F(BackgroundChoiceTest, TheSameFileChosenAgainIsANewPicture)
{
    const QString path = writtenPicture(QStringLiteral("red.png"), qRgb(255, 0, 0));
    choose(*session, path);
    ASSERT_TRUE(waitForPicture(*session, qRgb(255, 0, 0)));
    // Holding this pointer keeps the first picture alive, so the second cannot land at the same
    // address and pass for the first. Colour would not help, as both come from one file.
    const std::shared_ptr<const QImage> first = session->beautify().background.picture();

    choose(*session, path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return session->beautify().background.picture() != first; }));
}

TEST_F(BackgroundChoiceTest, CancelOrAFileThatIsNoImageChangesNothing)
{
    const BeautifyOptions before = tunedLook();
    session->setBeautify(before);
    // The name ends in .png like a real picture, so only the content can make reading it fail.
    QFile text(folder.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QSignalSpy assignments(session.get(), &EditorSession::beautifyChanged);

    choose(*session, std::nullopt);
    choose(*session, text.fileName());
    // Choices are read in order: once this one is applied, the one before has been read.
    const QString path = writtenPicture(QStringLiteral("blue.png"), qRgb(0, 0, 255));
    choose(*session, path);

    ASSERT_TRUE(waitForPicture(*session, qRgb(0, 0, 255)));
    // Three choices were made: the cancelled one and the text file add nothing, the blue picture
    // adds one.
    EXPECT_EQ(assignments.count(), 1);
}

TEST_F(BackgroundChoiceTest, ChoiceReachesTheSessionAfterTheViewHasGone)
{
    auto* view = new QWidget(window.get());
    chooseBackgroundImage(*session, view);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(writtenPicture(QStringLiteral("green.png"), qRgb(0, 255, 0)));

    // The dialog is used again after this, so it must not be owned by the view it was opened for.
    delete view;
    static_cast<QDialog*>(dialog)->accept();

    EXPECT_TRUE(waitForPicture(*session, qRgb(0, 255, 0)));
}

TEST_F(BackgroundChoiceTest, ChoiceCompletedAfterTheSessionHasGoneDoesNothing)
{
    choose(*session, writtenPicture(QStringLiteral("red.png"), qRgb(255, 0, 0)));
    // choose() does not wait for the picture, so the session can go while the red file is still to
    // be read. The blue choice behind it shows that reading goes on for another session.
    session.reset();
    std::unique_ptr<EditorSession> later = openSession();

    choose(*later, writtenPicture(QStringLiteral("blue.png"), qRgb(0, 0, 255)));

    EXPECT_TRUE(waitForPicture(*later, qRgb(0, 0, 255)));
}

TEST_F(BackgroundChoiceTest, WithoutAWindowTheDialogIsApplicationModal)
{
    chooseBackgroundImage(*session, nullptr);

    QFileDialog* dialog = nullptr;
    // Without a parent the dialog is a top-level widget, out of reach of openDialog(), which
    // searches below the window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QFileDialog*>(top); candidate && candidate->isVisible())
            dialog = candidate;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a background image"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->reject();
}

TEST_F(BackgroundChoiceTest, TheDialogOpensInThePicturesFolderShowingEveryImageType)
{
    const QString pictures = FileService::shared().picturesDirectory();
    // The folder may not exist on a test machine, and a dialog cannot open in a missing one. An
    // existing folder also counts as success.
    ASSERT_TRUE(QDir().mkpath(pictures));

    chooseBackgroundImage(*session, window.get());
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->nameFilters().size(), 1);
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.heic"})
        EXPECT_TRUE(dialog->selectedNameFilter().contains(QLatin1String(pattern))) << pattern;
    // Canonical paths resolve symbolic links, so two spellings of the same folder compare equal.
    EXPECT_EQ(dialog->directory().canonicalPath(), QDir(pictures).canonicalPath());
    dialog->reject();
}
