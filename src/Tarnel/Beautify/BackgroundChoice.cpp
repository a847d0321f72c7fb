#include "BackgroundChoice.h"

#include "QuilloryCore/Image/Platform.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/ImageFileDialog.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>
#include <memory>

namespace {

constexpr double cornerRadiusDefault = 0.6;
constexpr double shadowDefault = 0.6;
constexpr double paddingDefault = 0.08;

// One thread, so that two choices made one after the other are applied in that order.
QThreadPool& readerThread()
{
    struct OneThread : QThreadPool
    {
        OneThread() { setMaxThreadCount(1); }
    };
    static OneThread pool;
    return pool;
}

// Off the GUI thread: the picture ready to draw, or nothing when the file is not an image, too large,
// or cannot be read. No exception leaves it, since the watcher's result() would throw it again.
std::optional<QImage> readDrawable(const QString& path)
{
    try {
        const std::optional<QImage> image = ImageFileReader::read(path);
        return image ? Platform::imageForDrawing(*image) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void applyChosenFile(EditorSession& session, const QString& path)
{
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(&session);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &session, [&session, watcher] {
        const std::optional<QImage> image = watcher->result();
        watcher->deleteLater();
        if (!image)
            return;
        const auto picture = std::make_shared<const QImage>(*image);
        session.setBeautify(applyBackground(session.beautify(), BeautifyBackground::image(picture)));
    });
    watcher->setFuture(QtConcurrent::run(&readerThread(), readDrawable, path));
}

} // namespace

BeautifyOptions applyBackground(BeautifyOptions look, const BeautifyBackground& background)
{
    look.background = background;
    if (look.cornerRadius == 0.0 && usesCornerRadius(look.frame))
        look.cornerRadius = cornerRadiusDefault;
    if (look.shadow == 0.0)
        look.shadow = shadowDefault;
    if (look.padding == 0.0)
        look.padding = paddingDefault;
    return look;
}

void chooseBackgroundImage(EditorSession& session, QWidget* over)
{
    QWidget* window = over ? over->window() : nullptr;
    QFileDialog* dialog = ImageFileDialog::create(window, QStringLiteral("Choose a background image"),
                                                  QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, &session,
                     [&session](const QString& path) { applyChosenFile(session, path); });
    if (window) {
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}
