// Whole-screen grabs through the capture service, the copy into an owned image included: the first
// grab after prepare() and the steady state, at 1920 × 1080 and 5120 × 2880; and listing 30 windows
// under openbox. Each size runs in a child process on an Xvfb of its own, which is stopped by its pid.

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Platform/X11ScreenGrabber.h"
#include "Tarnel/Platform/X11WindowLister.h"

namespace {

constexpr int listedWindows = 30;

pid_t spawn(const QList<QByteArray>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

QByteArray sizeName(const QSize& size)
{
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

// Starts Xvfb on a display number it picks itself; returns its pid and sets the display's name.
pid_t startServer(const QSize& size, QByteArray& display)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t server = spawn({"Xvfb", "-displayfd", QByteArray::number(pipeEnds[1]), "-screen", "0",
                                sizeName(size) + "x24", "-noreset", "-nolisten", "tcp"});
    close(pipeEnds[1]);
    char number[16] = {};
    const ssize_t length = read(pipeEnds[0], number, sizeof number - 1);
    close(pipeEnds[0]);
    display = ':' + QByteArray(number, length > 0 ? length : 0).trimmed();
    return server;
}

QScreen& screen()
{
    return *QGuiApplication::primaryScreen();
}

void firstGrabAfterPrepare(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            X11ScreenGrabber grabber;
            X11WindowLister lister;
            CaptureService service(grabber, lister);
            service.prepare();
            state.ResumeTiming();
            benchmark::DoNotOptimize(service.captureFullScreen(&screen()).result());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void steadyState(benchmark::State& state)
{
    CaptureService& service = CaptureService::shared();
    service.prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(service.captureFullScreen(&screen()).result());
}

void listThirtyWindows(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < listedWindows; ++i) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Window %1").arg(i));
        window->setGeometry(40 + 20 * i, 40 + 15 * i, 400, 300);
        windows.push_back(std::move(window));
    }
    CaptureService& service = CaptureService::shared();
    // A window mapped while the window manager starts may never be managed: map again until all are.
    for (int attempt = 0; attempt < 10 && service.pickableWindows(&screen()).size() < listedWindows;
         ++attempt) {
        for (const auto& window : windows) {
            window->hide();
            window->show();
        }
        for (QDeadlineTimer deadline(1000);
             !deadline.hasExpired() && service.pickableWindows(&screen()).size() < listedWindows;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(service.pickableWindows(&screen()));
    state.counters["windows"] = double(service.pickableWindows(&screen()).size());
}

// Runs in the child: the application on the given display, and this size's benchmarks.
int runOn(const QByteArray& display, const QSize& size, char* program)
{
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("FullScreenFirstGrabAfterPrepare/" + sizeName(size), firstGrabAfterPrepare)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("FullScreenSteadyState/" + sizeName(size), steadyState)
        ->Unit(benchmark::kMillisecond);
    if (size == QSize(1920, 1080))
        benchmark::RegisterBenchmark("ListThirtyWindows", listThirtyWindows)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const QSize& size : {QSize(1920, 1080), QSize(5120, 2880)}) {
        QByteArray display;
        const pid_t server = startServer(size, display);
        if (server <= 0 || display.size() < 2) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        const pid_t windowManager = spawn({"env", "DISPLAY=" + display, "openbox"});
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
            _exit(runOn(display, size, argv[0]));
        int status = 0;
        waitpid(child, &status, 0);
        stop(windowManager);
        stop(server);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    benchmark::Shutdown();
    return 0;
}
