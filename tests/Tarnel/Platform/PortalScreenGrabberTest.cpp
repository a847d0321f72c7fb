#include "Tarnel/Platform/PortalScreenGrabber.h"

#include "QuilloryCore/QuilloryError.h"
#include "Support/FakePermissionStore.h"
#include "Support/FakeScreenshotPortal.h"
#include "Support/PrivateBus.h"
#include "Tarnel/Platform/PortalPermissionStore.h"
#include "Tarnel/Platform/PortalRequest.h"
#include "Tarnel/Platform/PortalScreenCaptureAccess.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The description a finished grab failed with; empty when it gave a picture or was cancelled.
QString failureOf(QFuture<QImage> future)
{
    try {
        // Waiting rethrows the exception stored in the future, while a cancelled future returns
        // normally. An empty string therefore does not prove that there is a picture.
        future.waitForFinished();
        return QString();
    } catch (const QuilloryError& error) {
        return error.description();
    }
}

class PortalScreenGrabberTest : public ::testing::Test
{
protected:
    PrivateBus bus;
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    FakeScreenshotPortal portal{bus.connect(QStringLiteral("portal"))};
    FakePermissionStore store{bus.connect(QStringLiteral("store"))};
    // The ids under which a refusal counts as this application's own: the empty one and
    // "org.example.App". A "no" stored under another id must not be taken for ours.
    PortalPermissionStore permissions{client, {QString(), QStringLiteral("org.example.App")}};
    QTemporaryDir folder;
    std::vector<bool> accessAnswers;
    // Whether the grabber is told that the desktop may ask the user.
    bool mayAsk = false;

    // The first limit applies to a capture the desktop should answer by itself, the second to a
    // question put to the user. Tests shorten them to reach either case quickly. The callbacks
    // refer to the fixture, so a grabber must not outlive it.
    std::unique_ptr<PortalScreenGrabber> grabber(std::chrono::milliseconds timeout = 5s,
                                                 std::chrono::milliseconds questionLimit = 30s)
    {
        auto made =
            std::make_unique<PortalScreenGrabber>(client, permissions, false, timeout, questionLimit);
        made->onAccessAnswer = [this](bool allowed) { accessAnswers.push_back(allowed); };
        // Reads the flag at each call, so a test can change it after the grabber is made.
        made->desktopMayAsk = [this] { return mayAsk; };
        return made;
    }

    // Answers with a picture written only as the portal answers, as the desktops do.
    QString answerWithPicture(const QImage& picture, const QString& name = QStringLiteral("Screenshot.png"))
    {
        const QString path = folder.filePath(name);
        // The file is saved by the answer's callback and not here, which makes it newer than the
        // call; the grabber turns down a file older than its request. The lambda holds copies of
        // the picture and path, because it runs after this method has returned.
        portal.answer = FakeScreenshotPortal::Answer{
            0, {{QStringLiteral("uri"), QUrl::fromLocalFile(path).toString()}}, [=] { picture.save(path); }};
        return path;
    }

    static bool finishes(const QFuture<QImage>& future)
    {
        return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
    }
};

} // namespace

TEST_F(PortalScreenGrabberTest, RequestPathIsBuiltFromTheCallersUniqueNameAndToken)
{
    // The caller can work out this path before it makes the call, and so listen for the response
    // without missing an early one.
    EXPECT_EQ(PortalRequest::requestPath(QStringLiteral(":1.42"), QStringLiteral("t1")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/t1"));
}

TEST_F(PortalScreenGrabberTest, APictureIsReadDecodedAndItsFileRemoved)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // A single odd pixel away from the centre and the diagonal makes a mirrored or transposed
    // picture compare unequal, which a plain fill would not.
    picture.setPixelColor(3, 4, Qt::red);
    const QString path = answerWithPicture(picture);
    auto grabs = grabber();

    const QFuture<QImage> future = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    ASSERT_EQ(failureOf(future), QString());
    // The decoded file may have another pixel format, and images of different formats can compare
    // unequal, so both sides are brought to the same one.
    EXPECT_EQ(future.result().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(QFile::exists(path));
    // A picture that arrives without the user choosing it also proves that access is allowed, so
    // one positive answer is reported.
    EXPECT_EQ(accessAnswers, std::vector<bool>{true});
    ASSERT_EQ(portal.calls.size(), 1u);
    const QVariantMap options = FakeScreenshotPortal::options(portal.calls[0]);
    EXPECT_EQ(options.value(QStringLiteral("interactive")).toBool(), false);
    EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
}

TEST_F(PortalScreenGrabberTest, APortalThatRepliesWithAnotherRequestPathIsHeardThere)
{
    answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    // Makes the call return a path other than the one worked out from name and token. The grab can
    // only finish if the grabber also listens on the returned path.
    portal.ownPath = QStringLiteral("/org/freedesktop/portal/desktop/request/old/1");
    auto grabs = grabber();

    const QFuture<QImage> future = grabs->grabDesktop(false);

    ASSERT_TRUE(finishes(future));
    EXPECT_EQ(failureOf(future), QString());
}

// GNOME answers a refusal with the failure code after storing the user's "no"; the same code
// without a stored refusal is a failure of the desktop, which says nothing of the permission.
TEST_F(PortalScreenGrabberTest, ResponseCodesRefuseCancelOrFail)
{
    const QString refused = QStringLiteral("The screen could not be captured: the desktop refused.");
    const QString failed =
        QStringLiteral("The screen could not be captured: the desktop could not take the picture.");
    struct Row
    {
        uint response;
        bool userChooses;
        QMap<QString, QStringList> stored;
        QString failure;
        std::vector<bool> accessAnswers;
    };
    // Without a dialog, response 1 is a refusal, while response 2 is one only if the store holds a
    // "no" under one of our ids; the "no" of org.other.App leaves it a plain failure. With the
    // dialog, response 1 means the user cancelled, and even a stored "no" does not turn response 2
    // into a refusal or an access answer.
    const Row rows[] = {
        {1, false, {}, refused, {false}},
        {2, false, {}, failed, {}},
        {2, false, {{QString(), {"no"}}}, refused, {false}},
        {2, false, {{QStringLiteral("org.example.App"), {"no"}}}, refused, {false}},
        {2, false, {{QString(), {"yes"}}, {QStringLiteral("org.other.App"), {"no"}}}, failed, {}},
        {1, true, {}, QString(), {}},
        {2, true, {{QString(), {"no"}}}, failed, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.response << (row.userChooses ? " interactive " : " ") << row.stored.size());
        accessAnswers.clear();
        store.setAnswers(row.stored);
        portal.answer = FakeScreenshotPortal::Answer{row.response, {}, {}};
        auto grabs = grabber();

        QFuture<QImage> future = grabs->grabDesktop(row.userChooses);
        ASSERT_TRUE(finishes(future));

        // A cancelled grab has neither a picture nor a failure.
        EXPECT_EQ(future.resultCount(), 0);
        // An empty failure alone could also mean success; together with the result count of zero
        // it means cancelled.
        EXPECT_EQ(failureOf(future), row.failure);
        EXPECT_EQ(accessAnswers, row.accessAnswers);
        // Calls pile up over the rows, so the last one belongs to this row.
        EXPECT_EQ(
            FakeScreenshotPortal::options(portal.calls.back()).value(QStringLiteral("interactive")).toBool(),
            row.userChooses);
    }
}

TEST_F(PortalScreenGrabberTest, APortalThatDoesNotAnswerInTimeFailsAndItsLatePictureIsRemoved)
{
    // No answer is set, so the portal stays silent and the 300 ms run out.
    auto grabs = grabber(300ms);

    const QFuture<QImage> future = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    EXPECT_EQ(failureOf(future),
              QStringLiteral("The screen could not be captured: the desktop did not answer."));
    EXPECT_TRUE(accessAnswers.empty());
    ASSERT_EQ(portal.calls.size(), 1u);
    // Left open, so that a late answer is still heard.
    EXPECT_TRUE(portal.closed.empty());

    const QString path = answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    // The future has already failed, so this answer can no longer give a picture. It must still
    // report the access and remove the file, or a stray screenshot would stay in the user's
    // folder.
    portal.answerLastCall();

    EXPECT_TRUE(QTest::qWaitFor([&] { return accessAnswers == std::vector<bool>{true}; }, 5000));
    EXPECT_FALSE(QFile::exists(path));
}

// While the desktop may be asking the user, nothing is given up: the question can take as long as
// the user does, and the picture is taken only once it is answered.
TEST_F(PortalScreenGrabberTest, WhileTheDesktopMayAskItIsAskedFirstWithoutATimeOut)
{
    mayAsk = true;
    auto grabs = grabber(100ms);

    // The question and the capture are started together, but only the question may reach the
    // portal at first.
    const QFuture<QImage> question = grabs->askDesktop();
    const QFuture<QImage> capture = grabs->grabDesktop(false);
    // Four times the 100 ms limit, so an ordinary timeout would have ended both futures by now.
    QTest::qWait(400);

    EXPECT_FALSE(question.isFinished());
    EXPECT_FALSE(capture.isFinished());
    // The capture waits for the open question instead of asking a second time.
    ASSERT_EQ(portal.calls.size(), 1u);
    EXPECT_TRUE(portal.closed.empty());

    // Has its own file name, so that its removal can be told apart from that of the picture the
    // capture takes afterwards.
    const QString thrownAway =
        answerWithPicture(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("Screenshot-1.png"));
    portal.answerLastCall();
    // From here on the desktop is said not to ask, and the second answer is set before the waits
    // below let the capture's own call through.
    mayAsk = false;
    QImage picture(6, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    answerWithPicture(picture);

    ASSERT_TRUE(finishes(question));
    EXPECT_FALSE(QFile::exists(thrownAway));
    ASSERT_TRUE(finishes(capture));
    ASSERT_EQ(failureOf(capture), QString());
    EXPECT_EQ(capture.result().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(portal.calls.size(), 2u);
    // One answer comes from the question and one from the capture; both carried a picture.
    EXPECT_EQ(accessAnswers, (std::vector<bool>{true, true}));
}

// A portal may drop a question and never answer it; the capture waiting for it then ends as if
// cancelled, while an answer that comes after all still counts and its picture is removed.
TEST_F(PortalScreenGrabberTest, AQuestionLeftUnansweredPastItsLimitEndsQuietly)
{
    mayAsk = true;
    // The 50 ms limit must not apply while a question is open. If it did, the capture would fail
    // with "the desktop did not answer" instead of being cancelled at 300 ms.
    auto grabs = grabber(50ms, 300ms);

    const QFuture<QImage> capture = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(capture));

    EXPECT_TRUE(capture.isCanceled());
    EXPECT_EQ(failureOf(capture), QString());
    EXPECT_EQ(portal.calls.size(), 1u);
    EXPECT_TRUE(portal.closed.empty());

    const QString path = answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    portal.answerLastCall();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accessAnswers == std::vector<bool>{true}; }, 5000));
    EXPECT_FALSE(QFile::exists(path));
    // The late answer does not revive the capture that waited for it, so no second call is made.
    EXPECT_EQ(portal.calls.size(), 1u);
}

TEST_F(PortalScreenGrabberTest, ACaptureWhoseQuestionIsRefusedOrCancelledTakesNoPicture)
{
    mayAsk = true;
    store.setAnswers({{QString(), {"no"}}});
    // Response 2 together with the stored "no" is a refusal. The capture takes over the question's
    // failure and makes no call of its own, which is why the count stays at one.
    portal.answer = FakeScreenshotPortal::Answer{2, {}, {}};
    auto grabs = grabber();

    const QFuture<QImage> refused = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(refused));

    EXPECT_EQ(failureOf(refused), QStringLiteral("The screen could not be captured: the desktop refused."));
    EXPECT_EQ(accessAnswers, std::vector<bool>{false});
    EXPECT_EQ(portal.calls.size(), 1u);

    // Makes the portal silent again, so that the second question is still open when it is
    // cancelled.
    portal.answer.reset();
    const QFuture<QImage> cancelled = grabs->grabDesktop(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.calls.size() == 2; }, 5000));
    grabs->cancelAll();
    ASSERT_TRUE(finishes(cancelled));
    EXPECT_TRUE(cancelled.isCanceled());
    // Time in which a capture wrongly started after the cancelled question would reach the portal.
    QTest::qWait(100);
    EXPECT_EQ(portal.calls.size(), 2u);
}

TEST_F(PortalScreenGrabberTest, TheUsersChoiceInTheDesktopsDialogIsNotTimedOut)
{
    auto grabs = grabber(100ms);

    const QFuture<QImage> future = grabs->grabDesktop(true);
    // Well past the 100 ms limit, which must not apply here: the user may take any time in the
    // dialog.
    QTest::qWait(400);

    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(portal.closed.empty());
}

TEST_F(PortalScreenGrabberTest, CancellingClosesTheRequestAndCancelsTheGrab)
{
    auto grabs = grabber();
    QFuture<QImage> future = grabs->grabDesktop(true);
    // The request has to reach the portal before it is cancelled, or there would be none to close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.calls.size() == 1; }, 5000));

    grabs->cancelAll();

    ASSERT_TRUE(finishes(future));
    EXPECT_TRUE(future.isCanceled());
    // The future is cancelled on our side, while the closing travels over the bus and needs its
    // own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.closed.size() == 1; }, 5000));
}

TEST_F(PortalScreenGrabberTest, WithoutAPortalTheBussErrorIsTold)
{
    // A second bus on which nobody owns the portal's name, so the call itself fails and no
    // response ever comes.
    PrivateBus empty;
    QDBusConnection lonely = empty.connect(QStringLiteral("lonely"));
    PortalPermissionStore noStore(lonely, {QString()});
    PortalScreenGrabber grabs(lonely, noStore, false, 5s);

    const QFuture<QImage> future = grabs.grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    const QString failure = failureOf(future);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The screen could not be captured: "))) << failure.toStdString();
    // The bus words the rest of the message, so the test only asks that something follows the
    // prefix.
    EXPECT_GT(failure.size(), QStringLiteral("The screen could not be captured: ").size());
}

TEST_F(PortalScreenGrabberTest, PicturesThatCannotBeTrustedOrReadFail)
{
    const QString stale = folder.filePath(QStringLiteral("out.png"));
    QImage(8, 8, QImage::Format_RGB32).save(stale);
    // A file's time can only be set while it is open. ReadWrite keeps the content, so the picture
    // stays valid and only its age, five seconds before any call, can be the reason to turn it
    // down.
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    staleFile.close();
    const QString text = folder.filePath(QStringLiteral("text.png"));
    // Runs as the portal answers, so the file is fresh and fails only because its content is no
    // image.
    const auto writeText = [=] {
        QFile file(text);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a picture");
    };
    const auto uri = [](const QString& path) { return QVariantMap{{QStringLiteral("uri"), path}}; };
    struct Row
    {
        const char* what;
        QVariantMap results;
        std::function<void()> before;
        QString failure;
    };
    // There are two kinds of failure: an answer without a local file's address counts as no
    // picture given, while a local file that is missing, too old or not an image counts as one
    // that could not be read.
    const Row rows[] = {
        {"no uri", {}, {}, QStringLiteral("The screen could not be captured: the desktop gave no picture.")},
        {"remote uri", uri(QStringLiteral("https://example.org/a.png")), {},
         QStringLiteral("The screen could not be captured: the desktop gave no picture.")},
        {"missing file", uri(QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.png"))).toString()), {},
         QStringLiteral("The screen could not be captured: the desktop's picture could not be read.")},
        {"file older than the call", uri(QUrl::fromLocalFile(stale).toString()), {},
         QStringLiteral("The screen could not be captured: the desktop's picture could not be read.")},
        {"not an image", uri(QUrl::fromLocalFile(text).toString()), writeText,
         QStringLiteral("The screen could not be captured: the desktop's picture could not be read.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        portal.answer = FakeScreenshotPortal::Answer{0, row.results, row.before};
        auto grabs = grabber();

        const QFuture<QImage> future = grabs->grabDesktop(false);
        ASSERT_TRUE(finishes(future));

        EXPECT_EQ(failureOf(future), row.failure);
    }
    // Some earlier picture under the same name is not ours to remove.
    EXPECT_TRUE(QFile::exists(stale));
}

TEST_F(PortalScreenGrabberTest, AccessIsUnknownUntilTheDesktopAnswersAndKeepsItsLastAnswer)
{
    // The last answer is kept in the settings under this key, so one left by another test would
    // otherwise decide the first status.
    QSettings().remove(QStringLiteral("screenCaptureAnswer"));
    auto grabs = grabber();
    {
        // Lives in its own scope, so that it is gone before a second object is made on the same
        // grabber, much like a restart of the application.
        PortalScreenCaptureAccess access(*grabs, permissions);
        EXPECT_EQ(access.status(), ScreenCaptureAccess::Status::NotDetermined);
        // An unknown state lets a capture go ahead; only a known refusal makes preflight() false.
        EXPECT_TRUE(access.preflight());
        EXPECT_TRUE(access.asksTheUser());

        // A failure of the desktop is no answer.
        portal.answer = FakeScreenshotPortal::Answer{2, {}, {}};
        access.request();
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.calls.size() == 1; }, 5000));
        QTest::qWait(100);
        EXPECT_EQ(access.status(), ScreenCaptureAccess::Status::NotDetermined);

        int changes = 0;
        access.onStatusChange = [&] { ++changes; };
        // The portal still answers with code 2, but with a "no" in the store the same code now
        // means denied.
        store.setAnswers({{QString(), {"no"}}});
        // The second request comes while the first is open and must not reach the portal: the
        // calls go from one to two, not three.
        access.request();
        access.request();
        ASSERT_TRUE(QTest::qWaitFor([&] { return access.status() == ScreenCaptureAccess::Status::Denied; }, 5000));
        EXPECT_FALSE(access.preflight());
        EXPECT_EQ(changes, 1);
        // One question at a time.
        EXPECT_EQ(portal.calls.size(), 2u);
    }
    PortalScreenCaptureAccess relaunched(*grabs, permissions);
    // Nothing has been asked through this object yet, so the status can only come from the saved
    // answer.
    EXPECT_EQ(relaunched.status(), ScreenCaptureAccess::Status::Denied);

    // Takes the refusal out of the store, so the next request can end in a picture and turn Denied
    // into Granted.
    store.setAnswers({});
    answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    relaunched.request();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return relaunched.status() == ScreenCaptureAccess::Status::Granted; }, 5000));
    EXPECT_TRUE(relaunched.preflight());
    // A picture the user chose says nothing of the permission.
    portal.answer = FakeScreenshotPortal::Answer{1, {}, {}};
    ASSERT_TRUE(finishes(grabs->grabDesktop(true)));
    EXPECT_EQ(relaunched.status(), ScreenCaptureAccess::Status::Granted);
}

// GNOME refuses at once while it keeps the user's "no", and asks again once that is gone. Only this
// application's refusal is removed; without one, asking again only asks.
TEST_F(PortalScreenGrabberTest, AskingAgainRemovesOnlyOurOwnRefusalAndAsks)
{
    struct Row
    {
        QMap<QString, QStringList> stored;
        std::vector<QString> deleted;
        ScreenCaptureAccess::Status whileAsking;
    };
    // A refusal of our own is deleted and the status goes back to undetermined, whether it was
    // stored under the empty id or the application's. With nothing to delete, the saved denial
    // stands until the desktop answers.
    const Row rows[] = {
        {{{QString(), {"no"}}, {QStringLiteral("org.other.App"), {"no"}}},
         {QString()},
         ScreenCaptureAccess::Status::NotDetermined},
        {{{QStringLiteral("org.example.App"), {"no"}}},
         {QStringLiteral("org.example.App")},
         ScreenCaptureAccess::Status::NotDetermined},
        {{}, {}, ScreenCaptureAccess::Status::Denied},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.deleted.size());
        // Starts each row from a saved denial, since the grant that ends the previous row would
        // otherwise carry over.
        QSettings().setValue(QStringLiteral("screenCaptureAnswer"), QStringLiteral("denied"));
        store.setAnswers(row.stored);
                portal.calls.clear();
        // Keeps the portal silent, so the status during the question can be seen before the answer
        // is sent by hand.
        portal.answer.reset();
        auto grabs = grabber();
        PortalScreenCaptureAccess access(*grabs, permissions);

        access.askAgain();

        // The event loop is not run in between, so the removal must be complete when askAgain()
        // returns.
        EXPECT_EQ(store.deleted(), row.deleted);
        // Another program's refusal stays.
        EXPECT_EQ(store.answers().size(), row.stored.size() - row.deleted.size());
        EXPECT_EQ(access.status(), row.whileAsking);
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.calls.size() == 1; }, 5000));
        answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
        // The question is open and its call recorded, so this answer reaches it and the new
        // picture replaces the saved denial with a grant.
        portal.answerLastCall();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return access.status() == ScreenCaptureAccess::Status::Granted; }, 5000));
    }
}
