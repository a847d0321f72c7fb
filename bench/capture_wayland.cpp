// Captures through a Wayland desktop's screenshot portal, run by hand inside a session:
//   tools/wayland-session start --dir D --xwayland [--desktop sway|kde|gnome] [--size WxH]
//   tools/wayland-session exec D -- build/release/bench/capture_wayland
// with the interface on Xwayland, as the application runs there. In one run:
// - BarePortalCall: the portal's Screenshot method called directly over D-Bus, until its Response
//   has come and the file it names has been read: what any program pays.
// - CallToFile: a full-screen capture through the capture coordinator, from start() until the PNG
//   is in the picture folder with its record stored (the preview card is shown as usual).
// - AnswerToFile: the same capture, from the moment the portal's Response reaches the bus: what
//   Quillory adds to the portal's own time.
// - AnswerToOverlay: an area capture, from the moment the portal's Response reaches the bus until the
//   overlay with the picture has been shown (Esc then ends it).

#include "BenchHome.h"
#include "BenchStatistics.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QUrl>
#include <QUuid>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int runs = 15;
constexpr int timeoutMs = 15000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Hears every Response of the portal's requests on the bus, and notes when the last one came.
class ResponseWatch final : public QObject
{
    Q_OBJECT

public:
    ResponseWatch()
    {
        QDBusConnection::sessionBus().connect(QString(), QString(), QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Response"), this,
                                              SLOT(heard(uint,QVariantMap)));
    }

    std::optional<Clock::time_point> at;
    QVariantMap results;

public Q_SLOTS:
    void heard(uint, const QVariantMap& answer)
    {
        at = Clock::now();
        results = answer;
    }
};

// Seconds from the call until the Response has come and its picture has been read.
std::optional<double> barePortalCall(ResponseWatch& responses)
{
    responses.at.reset();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"),
                         QStringLiteral("bench") + QUuid::createUuid().toString(QUuid::Id128)}};
    const Clock::time_point start = Clock::now();
    QDBusConnection::sessionBus().asyncCall(call);
    for (QDeadlineTimer deadline(timeoutMs); !responses.at && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QFile picture(QUrl(responses.results.value(QStringLiteral("uri")).toString()).toLocalFile());
    if (!responses.at || !picture.open(QIODevice::ReadOnly) || picture.readAll().isEmpty())
        return std::nullopt;
    return secondsSince(start);
}

std::size_t storedCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

// Seconds from start(), or from the portal's Response, until the new picture is in the folder and
// stored.
std::optional<double> callToFile(ResponseWatch& responses, bool fromResponse)
{
    responses.at.reset();
    const QDir folder(FileService::shared().saveDirectory());
    const qsizetype picturesBefore = folder.entryList({QStringLiteral("*.png")}, QDir::Files).size();
    const std::size_t recordsBefore = storedCount();
    CaptureCoordinator& coordinator = CaptureCoordinator::shared();
    const Clock::time_point start = Clock::now();
    coordinator.start(CaptureMode::FullScreen);
    for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!coordinator.isCapturing() && storedCount() > recordsBefore &&
            folder.entryList({QStringLiteral("*.png")}, QDir::Files).size() > picturesBefore) {
            if (!fromResponse)
                return secondsSince(start);
            return responses.at ? std::optional(secondsSince(*responses.at)) : std::nullopt;
        }
    }
    return std::nullopt;
}

CaptureOverlayPanel* shownOverlay()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<CaptureOverlayPanel*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Seconds from the portal's Response until the overlay has been shown and painted.
std::optional<double> answerToOverlay(ResponseWatch& responses)
{
    responses.at.reset();
    CaptureCoordinator& coordinator = CaptureCoordinator::shared();
    coordinator.start(CaptureMode::Area);
    std::optional<double> seconds;
    for (QDeadlineTimer deadline(timeoutMs); !seconds && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        CaptureOverlayPanel* panel = shownOverlay();
        if (panel && responses.at && panel->windowHandle()->isExposed())
            seconds = secondsSince(*responses.at);
    }
    if (CaptureOverlayPanel* panel = shownOverlay()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->windowHandle(), &escape);
    }
    for (QDeadlineTimer deadline(timeoutMs); coordinator.isCapturing() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return seconds;
}

void timed(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(1)
        ->Repetitions(runs)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", maximum)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void measure(benchmark::State& state, const std::function<std::optional<double>()>& run)
{
    for (auto _ : state) {
        const std::optional<double> seconds = run();
        if (!seconds) {
            state.SkipWithError("the capture did not come");
            break;
        }
        state.SetIterationTime(*seconds);
        // Lets the card and the files settle between runs; the KDE portal names files by the second.
        for (QDeadlineTimer pause(1100); !pause.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    home.use();
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    QuickPreview::setShared(&QuickPreviewController::shared());
    ResponseWatch responses;
    timed(benchmark::RegisterBenchmark("BarePortalCall", [&](benchmark::State& state) {
        measure(state, [&] { return barePortalCall(responses); });
    }));
    timed(benchmark::RegisterBenchmark("CallToFile", [&](benchmark::State& state) {
        measure(state, [&] { return callToFile(responses, false); });
    }));
    timed(benchmark::RegisterBenchmark("AnswerToFile", [&](benchmark::State& state) {
        measure(state, [&] { return callToFile(responses, true); });
    }));
    timed(benchmark::RegisterBenchmark("AnswerToOverlay", [&](benchmark::State& state) {
        measure(state, [&] { return answerToOverlay(responses); });
    }));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuickPreview::setShared(nullptr);
    return 0;
}

#include "capture_wayland.moc"
