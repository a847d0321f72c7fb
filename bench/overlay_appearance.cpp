// From the area or window hot key to the overlay's first frame on the screen, through the real
// program: `quillory` runs on an Xvfb of its own with openbox, at 1920 × 1080 and at 5120 × 2880,
// over a screenshot-like picture shown full screen. The keys are pressed through XTest; the clock
// starts just before the first key goes out and stops when a pixel far from the pointer changes (the
// overlay dims it), read back from the server. Interleaved with the full-screen key until the card
// shows (a pixel in its corner changes), the reference this run gives. Each overlay is cancelled with
// Esc, and each card is left to go away by itself before the next round; every key press comes a
// moment after the screen is back as it was (a grab within 50 ms of our own window leaving the
// screen may wait for what lay beneath to be repainted, which is not what is measured here).
//
// Each size runs in a child process that lives in a fresh temporary home, which the programs it
// starts share with it.

#include "BenchDisplay.h"
#include "BenchStatistics.h"
#include "PictureWindow.h"
#include "QuilloryLaunch.h"

#include <QDeadlineTimer>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rounds = 10;
constexpr int appearTimeoutMs = 5000;
// The card goes away by itself after 3 s and a short fade.
constexpr int cardGoneTimeoutMs = 8000;
// Long enough for a launched instance to show its main window.
constexpr int interfaceShownMs = 1000;
// The card's corner lies this far inside the screen's bottom-right corner.
constexpr int cardProbeInset = 60;
constexpr useconds_t pollInterval = 300;
constexpr int escTries = 10;
constexpr int escWaitMs = 500;
constexpr int settledMs = 100;

// Our own connection to the display: XTest key presses and single pixels read back.
class Display
{
public:
    explicit Display(const QByteArray& name)
        : m_connection(xcb_connect(name.constData(), nullptr)),
          m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root),
          m_symbols(xcb_key_symbols_alloc(m_connection))
    {}
    ~Display()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Presses the keys in order and releases them in reverse.
    void chord(const std::vector<xcb_keysym_t>& keysyms)
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t keysym : keysyms) {
            xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, keysym);
            codes.push_back(found ? found[0] : 0);
            free(found);
        }
        for (const xcb_keycode_t code : codes)
            fake(XCB_KEY_PRESS, code);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            fake(XCB_KEY_RELEASE, *code);
        xcb_flush(m_connection);
    }

    void movePointer(const QPoint& to)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(to.x()),
                            qint16(to.y()), 0);
        xcb_flush(m_connection);
    }

    quint32 pixel(const QPoint& at)
    {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(at.x()),
                                              qint16(at.y()), 1, 1, ~0u),
                                nullptr);
        quint32 value = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            value = *reinterpret_cast<const quint32*>(xcb_get_image_data(reply)) & 0xffffff;
        free(reply);
        return value;
    }

private:
    void fake(quint8 type, xcb_keycode_t code)
    {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t* m_symbols;
};

// Keeps the picture window answering its exposures while we wait; true once `done` holds. Polls
// often enough to see a frame within a fraction of a millisecond, yet leaves the X server and the
// processors to the program being measured.
bool waitFor(int timeoutMs, const std::function<bool()>& done)
{
    for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        usleep(pollInterval);
    }
    return false;
}

// Seconds from the first key until the pixel changes; nothing when it did not in time.
std::optional<double> pressUntilChanged(Display& display, const std::vector<xcb_keysym_t>& keys,
                                        const QPoint& probe)
{
    waitFor(settledMs, [] { return false; });
    const quint32 before = display.pixel(probe);
    const Clock::time_point start = Clock::now();
    display.chord(keys);
    if (!waitFor(appearTimeoutMs, [&] { return display.pixel(probe) != before; }))
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Somewhere the dimming shows: away from the pointer (centre), the window picker's hint (top
// centre) and the card (bottom right), on a part of the picture bright enough to darken.
QPoint dimmingProbe(Display& display, const QSize& size)
{
    for (const QPoint candidate :
         {QPoint(size.width() / 8, size.height() / 8), QPoint(size.width() / 8, size.height() / 2),
          QPoint(size.width() / 4, size.height() * 3 / 4)}) {
        const quint32 value = display.pixel(candidate);
        if (((value >> 16) & 0xff) + ((value >> 8) & 0xff) + (value & 0xff) > 96)
            return candidate;
    }
    return QPoint(size.width() / 8, size.height() / 8);
}

struct Samples
{
    std::vector<double> area;
    std::vector<double> window;
    std::vector<double> fullScreen;
};

// One round: the area overlay, the window overlay, then the full-screen card. False, with the reason
// on standard error, when something did not show or did not go.
bool measureRound(Display& display, PictureWindow& picture, const QSize& size, Samples& samples)
{
    const QPoint probe = dimmingProbe(display, size);
    const quint32 picturePixel = display.pixel(probe);
    const auto failed = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return false;
    };
    const auto overlay = [&](const std::vector<xcb_keysym_t>& keys, std::vector<double>& into) {
        const std::optional<double> seconds = pressUntilChanged(display, keys, probe);
        if (!seconds)
            return failed("An overlay did not show");
        into.push_back(*seconds);
        // Esc reaches the overlay once it holds the keyboard, which it may take a little after its
        // first frame; asking the server about that would mean grabbing the keyboard, in its way.
        for (int tries = 0; tries < escTries; ++tries) {
            display.chord({XK_Escape});
            if (waitFor(escWaitMs, [&] { return display.pixel(probe) == picturePixel; }))
                return true;
        }
        return failed("An overlay did not go");
    };
    if (!overlay({XK_Control_L, XK_Shift_L, XK_2}, samples.area) ||
        !overlay({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_2}, samples.window))
        return false;
    const QPoint cardProbe(size.width() - cardProbeInset, size.height() - cardProbeInset);
    const quint32 cornerPixel = display.pixel(cardProbe);
    const std::optional<double> card =
        pressUntilChanged(display, {XK_Control_L, XK_Shift_L, XK_1}, cardProbe);
    if (!card)
        return failed("The card did not show");
    samples.fullScreen.push_back(*card);
    if (!waitFor(cardGoneTimeoutMs, [&] { return display.pixel(cardProbe) == cornerPixel; }))
        return failed("The card did not go");
    // The main window comes forward with each capture.
    picture.showOnTop();
    return true;
}

std::optional<Samples> measure(const QByteArray& name, const QSize& size, PictureWindow& picture)
{
    Display display(name);
    display.movePointer(QPoint(size.width() / 2, size.height() / 2));
    QuilloryLaunch quillory({});
    if (!quillory.waitUntilArmed()) {
        std::fprintf(stderr, "quillory ended without arming its hot keys\n");
        return std::nullopt;
    }
    waitFor(interfaceShownMs, [] { return false; });
    picture.showOnTop();
    Samples samples;
    for (int round = 0; round < rounds; ++round) {
        if (!measureRound(display, picture, size, samples))
            return std::nullopt;
    }
    return samples;
}

// Replays the samples, one repetition each, so that the report gives their median and spread.
void report(const std::string& name, std::vector<double> seconds)
{
    auto next = std::make_shared<std::size_t>(0);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [seconds, next](benchmark::State& state) {
                                     for (auto _ : state)
                                         state.SetIterationTime(seconds[(*next)++ % seconds.size()]);
                                 })
        ->Iterations(1)
        ->Repetitions(int(seconds.size()))
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", maximum)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int result = runOnEachSizeOverThePicture(
        argv, [&](const QByteArray& display, const QSize& size, PictureWindow& picture) {
            const std::optional<Samples> samples = measure(display, size, picture);
            if (!samples) {
                std::fprintf(stderr, "Measuring failed\n");
                return 1;
            }
            const std::string suffix = '/' + BenchDisplay::sizeName(size).toStdString();
            report("KeyToAreaOverlay" + suffix, samples->area);
            report("KeyToWindowOverlay" + suffix, samples->window);
            report("KeyToFullScreenCard" + suffix, samples->fullScreen);
            benchmark::RunSpecifiedBenchmarks();
            return 0;
        });
    benchmark::Shutdown();
    return result;
}
