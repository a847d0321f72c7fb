// A stall watchdog over a scripted editing session on the real widgets: a 5120 × 2880 screenshot in
// the editor page, in a 2560 × 1440 window on an Xvfb of that size with openbox. A 1 ms timer ticks
// on the GUI thread the whole time; a gap between two ticks is a stall. The script, step by step:
// show the main window; open the screenshot in it, the page taking the place of the grid; draw with
// every tool (a 60-point stroke or drag at 60 Hz, a typed text); drag and resize a text and a
// redaction box; resize the window twice (20 steps each at 60 Hz); switch to Beautify; pick three
// templates; switch back to Annotate; open and close the crop sheet; open the quick editor from the
// card's Edit and close it.
//
// Reported per step, in milliseconds unless counted: the longest gap, the number of gaps over 16 ms
// and over 50 ms, the GUI thread's own CPU time within that longest gap, the longest gap counted in
// the GUI thread's CPU time alone (on a loaded machine, wall-clock gaps include waiting for a
// processor), and the step's own duration. Beside them, the window repaints of the step (each update
// request and expose, painting and handing the pixels to the display): how many, their median and
// the slowest. A step ends when it has done its work and the event
// loop has then run 300 ms more, so that work it started in the background and hands back (renders,
// copies of the picture) counts where it lands. The goal: no gap over 50 ms anywhere, and over 16 ms
// only when a window first appears (the main window, the crop sheet, the quick editor).
//
// Set QUILLORY_BENCH_DISPLAY=":N" to choose the X display number. Wall-clock figures: they depend on
// the machine's load.

#include "BenchDisplay.h"
#include "BenchHome.h"
#include "ProcessorTime.h"
#include "ScreenshotLikeImage.h"
#include "WidgetDriving.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/PreviewTile.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/CropCanvas.h"
#include "Tarnel/Editor/CropSheet.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorInspector.h"
#include "Tarnel/Editor/EditorPane.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/TextEditField.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace WidgetDriving;

constexpr QSize screenSize(2560, 1440);
constexpr int settleMs = 300;

struct StepFigures
{
    std::string name;
    qint64 longestGap = 0;
    int over16 = 0;
    int over50 = 0;
    qint64 duration = 0;
    // The GUI thread's own CPU time in its longest gap: on a loaded machine a gap may be mostly
    // waiting for a processor; this part is the program's own work.
    qint64 longestGapCpu = 0;
    // The longest gap counted in the GUI thread's CPU time alone.
    qint64 longestCpuGap = 0;
    std::vector<qint64> repaints;
};

// Ticks every millisecond and files each gap under the step that runs.
class Watchdog
{
public:
    Watchdog()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_previous = m_clock.nsecsElapsed();
        m_previousCpu = threadCpuNanoseconds();
        m_ticks.start();
    }

    void begin(const std::string& name)
    {
        tick();
        m_steps.push_back({name, 0, 0, 0, m_clock.nsecsElapsed(), 0, 0, {}});
    }

    void end()
    {
        tick();
        m_steps.back().duration = m_clock.nsecsElapsed() - m_steps.back().duration;
    }

    const std::vector<StepFigures>& steps() const { return m_steps; }

    void repainted(qint64 nanoseconds)
    {
        if (!m_steps.empty())
            m_steps.back().repaints.push_back(nanoseconds);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 nowCpu = threadCpuNanoseconds();
        const qint64 gap = now - m_previous;
        const qint64 cpu = nowCpu - m_previousCpu;
        m_previous = now;
        m_previousCpu = nowCpu;
        if (m_steps.empty())
            return;
        StepFigures& step = m_steps.back();
        if (gap > step.longestGap)
            step.longestGapCpu = cpu;
        step.longestGap = std::max(step.longestGap, gap);
        step.longestCpuGap = std::max(step.longestCpuGap, cpu);
        step.over16 += gap > 16'000'000;
        step.over50 += gap > 50'000'000;
    }

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_previous = 0;
    qint64 m_previousCpu = 0;
    std::vector<StepFigures> m_steps;
};

// Times every window repaint: the update requests of widgets and the exposes of their windows.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    Watchdog* watchdog = nullptr;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!watchdog || (type != QEvent::UpdateRequest && type != QEvent::Expose))
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        watchdog->repainted(clock.nsecsElapsed());
        return handled;
    }
};

void typeText(QWidget& target, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&target, &release);
        runFor(frameMs);
    }
}

class Session
{
public:
    Session(Watchdog& watchdog, Screenshot& screenshot) : m_watchdog(watchdog), m_screenshot(screenshot)
    {
        m_section.setSourceModel(&m_list);
    }

    bool run()
    {
        step("window", [&] { showWindow(); });
        step("open", [&] { open(); });
        if (!canvas())
            return false;
        for (const AnnotationTool tool : allCases<AnnotationTool>())
            step("draw/" + std::string(rawValue(tool).toUtf8().constData()), [&] { draw(tool); });
        step("dragText", [&] { dragText(); });
        step("dragRedaction", [&] { dragRedaction(); });
        step("resizeRedaction", [&] { resizeRedaction(); });
        step("resizeWindow/smaller", [&] { resizeWindow(QSize(1800, 1100)); });
        step("resizeWindow/larger", [&] { resizeWindow(screenSize - QSize(40, 60)); });
        step("beautify", [&] { chooseTab(EditorSession::InspectorTab::Beautify); });
        for (int i = 1; i <= 3; ++i)
            step("template/" + std::to_string(i), [&] { pickTemplate(i); });
        step("annotate", [&] { chooseTab(EditorSession::InspectorTab::Annotate); });
        step("cropSheet", [&] { openAndCloseCropSheet(); });
        step("quickEditor/open", [&] { openQuickEditor(); });
        step("quickEditor/close", [&] { closeQuickEditor(); });
        m_page->leaveDiscarding();
        runFor(settleMs);
        return true;
    }

private:
    void step(const std::string& name, const std::function<void()>& body)
    {
        m_watchdog.begin(name);
        body();
        runFor(settleMs);
        m_watchdog.end();
    }

    AnnotationCanvas* canvas() const { return m_page ? m_page->canvasHost().canvas() : nullptr; }

    // The main window, showing what stands before the page (the grid, here an empty widget).
    void showWindow()
    {
        m_window.addWidget(new QWidget);
        m_window.setGeometry(QRect(QPoint(20, 30), screenSize - QSize(40, 60)));
        m_window.show();
        // Active, as the user's window is: an open text field ends when its window loses focus.
        m_window.activateWindow();
        runUntil([&] { return m_window.isActiveWindow(); });
    }

    // As the main window opens a screenshot: the page takes the place of the grid.
    void open()
    {
        m_session = new EditorSession(m_screenshot, EditorSession::Loading::InBackground);
        m_session->setAutosaveEnabled(true);
        m_page = new EditorPane(m_screenshot, *m_session, m_section, m_thumbnails);
        m_window.addWidget(m_page);
        m_window.setCurrentWidget(m_page);
        runUntil([&] { return !m_session->isLoading() && canvas() && canvas()->isVisible(); });
    }

    // Points across the canvas's middle, as fractions of its size.
    QPointF at(double x, double y) const
    {
        return QPointF(canvas()->width() * x, canvas()->height() * y);
    }

    void draw(AnnotationTool tool)
    {
        m_session->setTool(tool);
        runFor(frameMs);
        AnnotationCanvas& surface = *canvas();
        // Each tool on a row of its own; the eraser below the others, so that it hits none of the
        // boxes dragged next.
        const double row = tool == AnnotationTool::Eraser ? 0.95 : 0.12 + 0.06 * int(tool);
        if (tool == AnnotationTool::Text) {
            const QPointF point = at(0.5, row);
            mouse(surface, QEvent::MouseButtonPress, point);
            mouse(surface, QEvent::MouseButtonRelease, point);
            runFor(frameMs);
            // On this display the click's field may already have closed (it ends when it loses the
            // focus): the text is then placed as the field would commit it.
            if (!surface.editField())
                surface.beginEditing(surface.newText(surface.toImage(point)), true);
            if (QLineEdit* field = surface.editField()) {
                typeText(*field, QStringLiteral("Look here"));
                if (field->text().isEmpty())
                    field->setText(QStringLiteral("Look here"));
            }
            surface.endTextEditing();
            // A click beside it drops its selection, as the user would before the next tool.
            mouse(surface, QEvent::MouseButtonPress, at(0.95, row));
            mouse(surface, QEvent::MouseButtonRelease, at(0.95, row));
            return;
        }
        const bool straight = tool == AnnotationTool::Arrow || tool == AnnotationTool::Rectangle ||
                              tool == AnnotationTool::Underline || tool == AnnotationTool::Strike ||
                              tool == AnnotationTool::Redact;
        drag(surface, [&](double along) {
            const double x = 0.15 + 0.5 * along;
            return straight ? at(x, row + 0.04 * along) : at(x, row + 0.02 * std::sin(along * 12));
        });
    }

    std::optional<TextLayer> firstText() const
    {
        for (const AnyAnnotationLayer& layer : m_session->layers())
            if (const TextLayer* text = layer.text())
                return *text;
        return std::nullopt;
    }

    std::optional<RedactLayer> firstRedaction() const
    {
        for (const AnyAnnotationLayer& layer : m_session->layers())
            if (const RedactLayer* box = layer.redact())
                return *box;
        return std::nullopt;
    }

    // With the tool that handles such boxes, a press on the box (or a handle of the selected one)
    // and a drag by `by` view points and back.
    void dragBox(AnnotationTool tool, QPointF from, QPointF by)
    {
        m_session->setTool(tool);
        runFor(frameMs);
        drag(*canvas(), [&](double along) { return from + by * std::sin(along * M_PI); });
    }

    void dragText()
    {
        if (const std::optional<TextLayer> text = firstText())
            dragBox(AnnotationTool::Text, canvas()->toView(text->position), QPointF(300, 120));
    }

    void dragRedaction()
    {
        if (const std::optional<RedactLayer> box = firstRedaction())
            dragBox(AnnotationTool::Redact, canvas()->toView(box->center()), QPointF(-250, 150));
    }

    void resizeRedaction()
    {
        if (const std::optional<RedactLayer> box = firstRedaction())
            dragBox(AnnotationTool::Redact, canvas()->toView(box->corner(2)), QPointF(200, 100));
    }

    void resizeWindow(QSize to)
    {
        const QSize from = m_window.size();
        atFrames(20, [&](int i) {
            const double along = double(i + 1) / 20;
            m_window.resize(from + (to - from) * along);
        });
    }

    void chooseTab(EditorSession::InspectorTab tab)
    {
        m_page->inspector().chooseTab(tab);
        runUntil([&] { return tab == EditorSession::InspectorTab::Annotate || m_session->preview(); });
    }

    void pickTemplate(int index)
    {
        const QList<PreviewTile*> tiles = m_page->inspector().findChildren<PreviewTile*>();
        if (index < tiles.size())
            tiles[index]->click();
        else
            m_session->setBeautify(BeautifyPresets::templates()[std::size_t(index)].options());
    }

    void openAndCloseCropSheet()
    {
        auto* sheet = new CropSheet(*m_session, m_page);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        CropCanvas* crop = sheet->findChild<CropCanvas*>();
        runUntil([&] { return !crop || !crop->preview().isNull(); });
        runFor(settleMs);
        sheet->reject();
    }

    void openQuickEditor()
    {
        QuickEditorController& controller = QuickEditorController::shared();
        controller.open(m_screenshot, {});
        runUntil([&] {
            QuickEditorWindow* window = controller.window(m_screenshot.id());
            return window && window->windowHandle() && window->windowHandle()->isExposed();
        });
    }

    void closeQuickEditor()
    {
        QuickEditorController& controller = QuickEditorController::shared();
        if (QuickEditorWindow* window = controller.window(m_screenshot.id()))
            window->closeForced();
        runUntil([&] { return controller.windowCount() == 0; });
    }

    Watchdog& m_watchdog;
    Screenshot& m_screenshot;
    ThumbnailCache m_thumbnails;
    ScreenshotListModel m_list{ScreenshotStore::shared().mainContext(), m_thumbnails};
    SectionFilterModel m_section;
    EditorSession* m_session = nullptr;
    QStackedWidget m_window;
    EditorPane* m_page = nullptr;
};

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void print(const std::vector<StepFigures>& steps)
{
    std::printf("%-22s %9s %7s %7s %9s %9s %9s %7s %9s %9s\n", "step", "longestMs", "over16", "over50",
                "itsCpuMs", "cpuGapMs", "stepMs", "paints", "paintMed", "paintMax");
    for (const StepFigures& step : steps) {
        std::vector<qint64> repaints = step.repaints;
        std::sort(repaints.begin(), repaints.end());
        const double median = repaints.empty() ? 0 : ms(repaints[repaints.size() / 2]);
        const double slowest = repaints.empty() ? 0 : ms(repaints.back());
        std::printf("%-22s %9.1f %7d %7d %9.1f %9.1f %9.0f %7zu %9.1f %9.1f\n", step.name.c_str(),
                    ms(step.longestGap), step.over16, step.over50, ms(step.longestGapCpu),
                    ms(step.longestCpuGap), ms(step.duration), repaints.size(), median, slowest);
    }
}

int runSession(int argc, char** argv)
{
    const BenchHome home;
    home.use();
    qputenv("QT_QPA_PLATFORM", "xcb");
    TimedApplication application(argc, argv);
    CaptureService::shared().prepare();
    Screenshot& screenshot = *LibraryService::add(ScreenshotLikeImage::make());
    Watchdog watchdog;
    application.watchdog = &watchdog;
    Session session(watchdog, screenshot);
    const bool ran = session.run();
    application.watchdog = nullptr;
    print(watchdog.steps());
    std::fflush(nullptr);
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchDisplay::runOnDisplay(screenSize, [&] { return runSession(argc, argv); });
}
