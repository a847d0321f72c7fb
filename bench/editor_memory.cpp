// The memory an edit leaves behind, on the real main window's content in a 2560 × 1440 window on an
// Xvfb of that size with openbox, over a library of 5120 × 2880 captures. Each round opens a
// capture, draws one arrow, waits until the edit is saved, leaves the editor and waits 5 s: first
// in the editor page (opened by selecting the capture, left by clearing the selection, as the
// Library command does), then in the quick editor (saved and closed by "Done & Copy"), then in the
// editor page over ten other captures, one after another.
//
// Printed per stage: `stage <name> rss <MiB> peak <MiB>`, the resident memory at the stage's end and
// the most it reached during the stage; "<round>/edited" ends once the edit is saved, "<round>/left"
// 5 s after leaving. Last, `held after leaving: <MiB>`: resident after the last leaving minus
// resident before the first opening.
//
// Set QUILLORY_BENCH_DISPLAY=":N" to choose the X display number.

#include "BenchDisplay.h"
#include "BenchHome.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorPane.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "WidgetDriving.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QWindow>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace WidgetDriving;

constexpr QSize screenSize(2560, 1440);
constexpr int afterLeavingMs = 5000;
constexpr int otherShots = 10;

// A field of /proc/self/status in MiB.
double statusMiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double residentMiB()
{
    return statusMiB("VmRSS");
}

// The peak from now on starts at what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void stage(const std::string& name)
{
    std::printf("stage %s rss %.0f peak %.0f\n", name.c_str(), residentMiB(), statusMiB("VmHWM"));
    std::fflush(stdout);
    resetPeak();
}

// The 5K capture with a mark of its own, so that no two of them are alike.
Screenshot& addCapture(int index)
{
    QImage picture = ScreenshotLikeImage::make();
    QPainter painter(&picture);
    painter.fillRect(QRect(1000 + 300 * index, 1700, 280, 280), QColor::fromHsv(36 * index % 360, 200, 220));
    painter.end();
    return *LibraryService::add(picture);
}

// One arrow across the middle of the canvas.
void drawArrow(AnnotationCanvas& canvas)
{
    drag(canvas, [&](double along) {
        return QPointF(canvas.width() * (0.3 + 0.4 * along), canvas.height() * (0.4 + 0.2 * along));
    });
}

class Rounds
{
public:
    explicit Rounds(MainWindowView& content) : m_content(content) {}

    bool inEditorPage(Screenshot& screenshot, const std::string& name)
    {
        AppState::shared().setSelectedID(screenshot.id());
        const auto canvas = [&]() -> AnnotationCanvas* {
            EditorPane* page = m_content.page();
            return page ? page->canvasHost().canvas() : nullptr;
        };
        if (!runUntil([&] {
                return m_content.session() && !m_content.session()->isLoading() && canvas() &&
                       canvas()->isVisible();
            }))
            return false;
        runFor(frameMs * 4);
        drawArrow(*canvas());
        EditorSession& session = *m_content.session();
        if (!runUntil([&] { return session.lastSavedAt() && !session.isSaving() && !session.isDirty(); }))
            return false;
        stage(name + "/edited");
        AppState::shared().setSelectedID(std::nullopt);
        if (!runUntil([&] { return !m_content.page(); }))
            return false;
        runFor(afterLeavingMs);
        stage(name + "/left");
        return true;
    }

    bool inQuickEditor(Screenshot& screenshot, const std::string& name)
    {
        QuickEditorController& controller = QuickEditorController::shared();
        controller.open(screenshot, {});
        const auto window = [&] { return controller.window(screenshot.id()); };
        if (!runUntil([&] {
                return window() && window()->windowHandle() && window()->windowHandle()->isExposed() &&
                       !window()->session().isLoading() && window()->findChild<AnnotationCanvas*>();
            }))
            return false;
        runFor(frameMs * 4);
        drawArrow(*window()->findChild<AnnotationCanvas*>());
        if (!runUntil([&] { return window()->session().isDirty(); }))
            return false;
        window()->doneButton().click();
        if (!runUntil([&] { return controller.windowCount() == 0; }))
            return false;
        stage(name + "/edited");
        runFor(afterLeavingMs);
        stage(name + "/left");
        return true;
    }

private:
    MainWindowView& m_content;
};

int runRounds(int argc, char** argv)
{
    const BenchHome home;
    home.use();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    // As the application does at start.
    CaptureService::shared().prepare();
    Screenshot& first = addCapture(0);
    std::vector<Screenshot*> others;
    for (int i = 1; i <= otherShots; ++i)
        others.push_back(&addCapture(i));

    MainWindowView content;
    content.setGeometry(QRect(QPoint(20, 30), screenSize - QSize(40, 60)));
    content.show();
    content.activateWindow();
    runUntil([&] { return content.isActiveWindow(); });
    runFor(2000);
    stage("library");
    const double before = residentMiB();

    Rounds rounds(content);
    bool ran = rounds.inEditorPage(first, "editorPage") && rounds.inQuickEditor(first, "quickEditor");
    for (int i = 0; ran && i < otherShots; ++i)
        ran = rounds.inEditorPage(*others[std::size_t(i)], "shot" + std::to_string(i + 1));
    if (!ran) {
        std::fprintf(stderr, "a round did not finish\n");
        return 1;
    }
    std::printf("held after leaving: %.0f\n", residentMiB() - before);
    std::fflush(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchDisplay::runOnDisplay(screenSize, [&] { return runRounds(argc, argv); });
}
