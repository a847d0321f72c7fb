#include "Tarnel/Platform/PortalScreenGrabber.h"

#include "QuilloryCore/QuilloryError.h"
#include "Support/FakeScreenshotPortal.h"
#include "Support/PrivateBus.h"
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
    QTemporaryDir folder;
    std::vector<bool> accessAnswers;

    std::unique_ptr<PortalScreenGrabber> grabber(std::chrono::milliseconds timeout = 5s)
    {
        auto made = std::make_unique<PortalScreenGrabber>(client, false, timeout);
        made->onAccessAnswer = [this](bool allowed) { accessAnswers.push_back(allowed); };
        return made;
    }

    // Answers with a picture written only as the portal answers, as the desktops do.
    QString answerWithPicture(const QImage& picture)
    {
        const QString path = folder.filePath(QStringLiteral("Screenshot.png"));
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
    EXPECT_EQ(PortalRequest::requestPath(QStringLiteral(":1.42"), QStringLiteral("t1")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/t1"));
}

TEST_F(PortalScreenGrabberTest, APictureIsReadDecodedAndItsFileRemoved)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(3, 4, Qt::red);
    const QString path = answerWithPicture(picture);
    auto grabs = grabber();

    const QFuture<QImage> future = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    ASSERT_EQ(failureOf(future), QString());
    EXPECT_EQ(future.result().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(accessAnswers, std::vector<bool>{true});
    ASSERT_EQ(portal.calls.size(), 1u);
    const QVariantMap options = FakeScreenshotPortal::options(portal.calls[0]);
    EXPECT_EQ(options.value(QStringLiteral("interactive")).toBool(), false);
    EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
}

TEST_F(PortalScreenGrabberTest, APortalThatRepliesWithAnotherRequestPathIsHeardThere)
{
    answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    portal.ownPath = QStringLiteral("/org/freedesktop/portal/desktop/request/old/1");
    auto grabs = grabber();

    const QFuture<QImage> future = grabs->grabDesktop(false);

    ASSERT_TRUE(finishes(future));
    EXPECT_EQ(failureOf(future), QString());
}

TEST_F(PortalScreenGrabberTest, ResponseCodesRefuseOrCancel)
{
    struct Row
    {
        uint response;
        bool userChooses;
        bool cancelled;
        std::vector<bool> accessAnswers;
    };
    const Row rows[] = {
        {1, false, false, {false}},
        {2, false, false, {false}},
        {1, true, true, {}},
        {2, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.response << (row.userChooses ? " interactive" : ""));
        accessAnswers.clear();
        portal.answer = FakeScreenshotPortal::Answer{row.response, {}, {}};
        auto grabs = grabber();

        QFuture<QImage> future = grabs->grabDesktop(row.userChooses);
        ASSERT_TRUE(finishes(future));

        // A cancelled grab has neither a picture nor a failure.
        EXPECT_EQ(future.resultCount(), 0);
        EXPECT_EQ(failureOf(future),
                  row.cancelled ? QString() : QStringLiteral("The screen could not be captured: the desktop refused."));
        EXPECT_EQ(accessAnswers, row.accessAnswers);
        EXPECT_EQ(FakeScreenshotPortal::options(portal.calls.back()).value(QStringLiteral("interactive")).toBool(),
                  row.userChooses);
    }
}

TEST_F(PortalScreenGrabberTest, APortalThatNeverAnswersTimesOutAndItsRequestIsClosed)
{
    auto grabs = grabber(300ms);

    const QFuture<QImage> future = grabs->grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    EXPECT_EQ(failureOf(future), QStringLiteral("The screen could not be captured: the desktop did not answer."));
    EXPECT_TRUE(accessAnswers.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.closed.size() == 1; }, 5000));
}

TEST_F(PortalScreenGrabberTest, TheUsersChoiceInTheDesktopsDialogIsNotTimedOut)
{
    auto grabs = grabber(100ms);

    const QFuture<QImage> future = grabs->grabDesktop(true);
    QTest::qWait(400);

    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(portal.closed.empty());
}

TEST_F(PortalScreenGrabberTest, CancellingClosesTheRequestAndCancelsTheGrab)
{
    auto grabs = grabber();
    QFuture<QImage> future = grabs->grabDesktop(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.calls.size() == 1; }, 5000));

    grabs->cancelAll();

    ASSERT_TRUE(finishes(future));
    EXPECT_TRUE(future.isCanceled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.closed.size() == 1; }, 5000));
}

TEST_F(PortalScreenGrabberTest, WithoutAPortalTheBussErrorIsTold)
{
    PrivateBus empty;
    PortalScreenGrabber grabs(empty.connect(QStringLiteral("lonely")), false, 5s);

    const QFuture<QImage> future = grabs.grabDesktop(false);
    ASSERT_TRUE(finishes(future));

    const QString failure = failureOf(future);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The screen could not be captured: "))) << failure.toStdString();
    EXPECT_GT(failure.size(), QStringLiteral("The screen could not be captured: ").size());
}

TEST_F(PortalScreenGrabberTest, PicturesThatCannotBeTrustedOrReadFail)
{
    const QString stale = folder.filePath(QStringLiteral("out.png"));
    QImage(8, 8, QImage::Format_RGB32).save(stale);
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    staleFile.close();
    const QString text = folder.filePath(QStringLiteral("text.png"));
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
    QSettings().remove(QStringLiteral("screenCaptureAnswer"));
    auto grabs = grabber();
    {
        PortalScreenCaptureAccess access(*grabs);
        EXPECT_EQ(access.status(), ScreenCaptureAccess::Status::NotDetermined);
        EXPECT_TRUE(access.preflight());
        EXPECT_TRUE(access.asksTheUser());

        portal.answer = FakeScreenshotPortal::Answer{2, {}, {}};
        access.request();
        access.request();
        ASSERT_TRUE(QTest::qWaitFor([&] { return access.status() == ScreenCaptureAccess::Status::Denied; }, 5000));
        EXPECT_FALSE(access.preflight());
        // One question at a time.
        EXPECT_EQ(portal.calls.size(), 1u);
    }
    PortalScreenCaptureAccess relaunched(*grabs);
    EXPECT_EQ(relaunched.status(), ScreenCaptureAccess::Status::Denied);

    answerWithPicture(QImage(8, 8, QImage::Format_RGB32));
    relaunched.request();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return relaunched.status() == ScreenCaptureAccess::Status::Granted; }, 5000));
    EXPECT_TRUE(relaunched.preflight());
    // A picture the user chose says nothing of the permission.
    portal.answer = FakeScreenshotPortal::Answer{2, {}, {}};
    ASSERT_TRUE(finishes(grabs->grabDesktop(true)));
    EXPECT_EQ(relaunched.status(), ScreenCaptureAccess::Status::Granted);
}
