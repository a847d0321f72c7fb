#include "PortalScreenGrabber.h"

#include "QuilloryCore/Image/PngSource.h"
#include "QuilloryCore/QuilloryError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

QuilloryError captureFailure(const QString& reason)
{
    return QuilloryError(QStringLiteral("The screen could not be captured: ") + reason);
}

QDBusMessage screenshotCall(bool userChooses)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("interactive"), userChooses}, {QStringLiteral("modal"), false}};
    call << QString() << options;
    return call;
}

// The picture the portal named, read at once and removed. A file from before the call is some
// earlier picture under the same name, never this one; file times may be whole seconds.
QByteArray takePicture(const QVariantMap& results, const QDateTime& called)
{
    const QUrl address(results.value(QStringLiteral("uri")).toString());
    if (!address.isLocalFile())
        throw captureFailure(QStringLiteral("the desktop gave no picture."));
    QFile file(address.toLocalFile());
    const QDateTime written = QFileInfo(file).lastModified();
    const QDateTime calledSecond = QDateTime::fromSecsSinceEpoch(called.toSecsSinceEpoch());
    if (!written.isValid() || written < calledSecond || !file.open(QIODevice::ReadOnly))
        throw captureFailure(QStringLiteral("the desktop's picture could not be read."));
    QByteArray bytes = file.readAll();
    file.close();
    // The desktop wrote it for this call only; one we may not remove (another user's) is left.
    file.remove();
    return bytes;
}

// The file itself is kept beside the picture: where the picture is stored unchanged, it is written
// as the desktop wrote it rather than encoded again.
QImage decodePicture(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes, "PNG");
    if (image.isNull())
        throw captureFailure(QStringLiteral("the desktop's picture could not be read."));
    image.setDevicePixelRatio(1);
    PngSource::remember(image, bytes);
    return image;
}

} // namespace

PortalScreenGrabber::PortalScreenGrabber(QDBusConnection bus, bool choosesWindows, std::chrono::milliseconds timeout)
    : m_bus(std::move(bus)), m_choosesWindows(choosesWindows), m_timeout(timeout)
{
    // A dialog of the desktop asking on our behalf would outlive us.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PortalScreenGrabber::cancelAll);
}

ScreenGrabber::Capabilities PortalScreenGrabber::capabilities() const
{
    return {.seesOtherWindows = true,
            .leavesOutOwnWindows = false,
            .grabsOneWindow = false,
            .listsWindows = false,
            .answersLater = true,
            .desktopChoosesWindow = m_choosesWindows};
}

bool PortalScreenGrabber::isAvailable() const
{
    return m_bus.isConnected();
}

void PortalScreenGrabber::prepare(QScreen&, const QRect&) {}

void PortalScreenGrabber::sync() {}

QImage PortalScreenGrabber::grab(QScreen&, const QRect&)
{
    throw captureFailure(QStringLiteral("this desktop answers screen grabs only later."));
}

QImage PortalScreenGrabber::grabWindow(quint32)
{
    throw captureFailure(QStringLiteral("this desktop cannot grab one window alone."));
}

QFuture<QImage> PortalScreenGrabber::grabDesktop(bool userChooses)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    // The user may take as long as they like in the desktop's dialog.
    auto* request = new PortalRequest(m_bus, userChooses ? std::chrono::milliseconds::zero() : m_timeout, this);
    const QDateTime called = QDateTime::currentDateTime();
    connect(request, &PortalRequest::finished, this, [=, this](const PortalRequest::Result& result) {
        request->deleteLater();
        try {
            answer(promise, result, userChooses, called);
        } catch (const QuilloryError& error) {
            promise->setException(std::make_exception_ptr(error));
            promise->finish();
        }
    });
    request->start(screenshotCall(userChooses));
    return promise->future();
}

void PortalScreenGrabber::answer(const std::shared_ptr<QPromise<QImage>>& promise,
                                 const PortalRequest::Result& result, bool userChooses, const QDateTime& called)
{
    switch (result.outcome) {
    case PortalRequest::Outcome::TimedOut:
        throw captureFailure(QStringLiteral("the desktop did not answer."));
    case PortalRequest::Outcome::Failed:
        throw captureFailure(result.error);
    case PortalRequest::Outcome::Cancelled:
        cancelled(*promise);
        return;
    case PortalRequest::Outcome::Answered:
        break;
    }
    // Only a call that did not let the user choose says whether the desktop lets us read the screen.
    if (!userChooses && onAccessAnswer)
        onAccessAnswer(result.response == 0);
    if (userChooses && result.response == 1) {
        cancelled(*promise);
        return;
    }
    if (result.response != 0)
        throw captureFailure(QStringLiteral("the desktop refused."));
    (void)QtConcurrent::run([promise, bytes = takePicture(result.results, called)] {
        try {
            promise->addResult(decodePicture(bytes));
        } catch (const QuilloryError& error) {
            promise->setException(std::make_exception_ptr(error));
        }
        promise->finish();
    });
}

void PortalScreenGrabber::cancelled(QPromise<QImage>& promise)
{
    promise.future().cancel();
    promise.finish();
}

void PortalScreenGrabber::cancelAll()
{
    for (PortalRequest* request : findChildren<PortalRequest*>(Qt::FindDirectChildrenOnly))
        request->cancel();
}
