#include "PortalScreenGrabber.h"

#include "PortalPermissionStore.h"
#include "QuilloryCore/Image/PngSource.h"
#include "QuilloryCore/QuilloryError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
// Longer than GNOME's closing of its question and the main window's banner sliding away (250 ms).
constexpr auto questionSettleTime = 400ms;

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

// A picture asked for only for the desktop's answer, or written for a call given up.
void removePicture(const QVariantMap& results, const QDateTime& called)
{
    const QUrl address(results.value(QStringLiteral("uri")).toString());
    const QFileInfo file(address.toLocalFile());
    const QDateTime calledSecond = QDateTime::fromSecsSinceEpoch(called.toSecsSinceEpoch());
    if (address.isLocalFile() && file.lastModified() >= calledSecond)
        QFile::remove(file.filePath());
}

void cancelled(QPromise<QImage>& promise)
{
    promise.future().cancel();
    promise.finish();
}

void failed(QPromise<QImage>& promise, const QuilloryError& error)
{
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
}

// Whether a finished future holds a picture; else its failure or its cancelling is handed on.
bool succeeded(QFuture<QImage> future, QPromise<QImage>& promise)
{
    try {
        future.waitForFinished();
    } catch (const QuilloryError& error) {
        failed(promise, error);
        return false;
    }
    if (future.isCanceled()) {
        cancelled(promise);
        return false;
    }
    return true;
}

// Runs `then` on the context's thread once the future has finished, also when it was cancelled.
void whenFinished(QObject* context, const QFuture<QImage>& future, std::function<void(QFuture<QImage>)> then)
{
    auto* watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->future());
    });
    watcher->setFuture(future);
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

PortalScreenGrabber::PortalScreenGrabber(QDBusConnection bus, PortalPermissionStore& store,
                                         bool choosesWindows, std::chrono::milliseconds timeout,
                                         std::chrono::milliseconds questionLimit)
    : m_bus(std::move(bus)), m_store(store), m_choosesWindows(choosesWindows), m_timeout(timeout),
      m_questionLimit(questionLimit)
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
    if (userChooses)
        return call(Call::UserChooses);
    if (desktopMayAsk && desktopMayAsk())
        return pictureAfterQuestion();
    return call(Call::Picture);
}

QFuture<QImage> PortalScreenGrabber::askDesktop()
{
    // The desktop would stack its questions.
    if (!m_question.isRunning())
        m_question = call(Call::Question);
    return m_question;
}

// A picture taken in the same call as the question could show the question still closing; the
// picture after it waits a moment more, for what follows the answer on screen (the question fading
// out, a banner asking for the permission sliding away) to settle.
QFuture<QImage> PortalScreenGrabber::pictureAfterQuestion()
{
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    whenFinished(this, askDesktop(), [this, promise](QFuture<QImage> question) {
        if (!succeeded(question, *promise))
            return;
        QTimer::singleShot(questionSettleTime, this, [this, promise] {
            whenFinished(this, call(Call::Picture), [promise](QFuture<QImage> picture) {
                if (!succeeded(picture, *promise))
                    return;
                promise->addResult(picture.result());
                promise->finish();
            });
        });
    });
    return promise->future();
}

QFuture<QImage> PortalScreenGrabber::call(Call kind)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    // The user may take as long as they like in the desktop's dialog.
    const std::chrono::milliseconds timeout = kind == Call::Picture    ? m_timeout
                                              : kind == Call::Question ? m_questionLimit
                                                                       : std::chrono::milliseconds::zero();
    auto* request = new PortalRequest(m_bus, timeout, this);
    const QDateTime called = QDateTime::currentDateTime();
    connect(request, &PortalRequest::finished, this, [=, this](const PortalRequest::Result& result) {
        if (result.outcome != PortalRequest::Outcome::TimedOut)
            request->deleteLater();
        try {
            answer(promise, result, kind, called);
        } catch (const QuilloryError& error) {
            failed(*promise, error);
        }
    });
    connect(request, &PortalRequest::answeredLate, this,
            [=, this](uint response, const QVariantMap& results) {
                request->deleteLater();
                discardLateAnswer(response, results, called);
            });
    request->start(screenshotCall(kind == Call::UserChooses));
    return promise->future();
}

void PortalScreenGrabber::answer(const std::shared_ptr<QPromise<QImage>>& promise,
                                 const PortalRequest::Result& result, Call kind, const QDateTime& called)
{
    switch (result.outcome) {
    case PortalRequest::Outcome::TimedOut:
        if (kind == Call::Question) {
            cancelled(*promise);
            return;
        }
        throw captureFailure(QStringLiteral("the desktop did not answer."));
    case PortalRequest::Outcome::Failed:
        throw captureFailure(result.error);
    case PortalRequest::Outcome::Cancelled:
        cancelled(*promise);
        return;
    case PortalRequest::Outcome::Answered:
        break;
    }
    if (kind == Call::UserChooses && result.response == 1) {
        cancelled(*promise);
        return;
    }
    // Only a call that did not let the user choose says whether the desktop lets us read the screen.
    const bool refusal = kind != Call::UserChooses && result.response != 0 && refused(result.response);
    if (kind != Call::UserChooses && (result.response == 0 || refusal))
        tellAccess(result.response == 0);
    if (result.response != 0)
        throw captureFailure(refusal ? QStringLiteral("the desktop refused.")
                                     : QStringLiteral("the desktop could not take the picture."));
    if (kind == Call::Question) {
        removePicture(result.results, called);
        promise->addResult(QImage());
        promise->finish();
        return;
    }
    (void)QtConcurrent::run([promise, bytes = takePicture(result.results, called)] {
        try {
            promise->addResult(decodePicture(bytes));
        } catch (const QuilloryError& error) {
            promise->setException(std::make_exception_ptr(error));
        }
        promise->finish();
    });
}

// Desktops answer a refusal with "cancelled", or, as GNOME does, with "failed" after storing the
// user's "no".
bool PortalScreenGrabber::refused(uint response) const
{
    return response == 1 || (response == 2 && m_store.refusesScreenshots());
}

// The caller has given the call up; what the desktop answered still counts, and the picture it
// wrote is nobody's.
void PortalScreenGrabber::discardLateAnswer(uint response, const QVariantMap& results,
                                            const QDateTime& called)
{
    if (response == 0 || refused(response))
        tellAccess(response == 0);
    if (response == 0)
        removePicture(results, called);
}

void PortalScreenGrabber::tellAccess(bool allowed) const
{
    if (onAccessAnswer)
        onAccessAnswer(allowed);
}

void PortalScreenGrabber::cancelAll()
{
    for (PortalRequest* request : findChildren<PortalRequest*>(Qt::FindDirectChildrenOnly))
        request->cancel();
}
