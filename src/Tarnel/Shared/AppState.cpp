/*
 * Holds the main window's view state and carries new images into the library and on to the screen.
 * The property setters hand the field, the new value and the matching signal to
 * PropertyChange::set. A capture runs straight through didCapture(), while an import is prepared
 * on workers and returns to addImported() on this object's thread. Both can end in
 * showInMainWindow(), which sets the state first and then brings the window forward.
 */
#include "AppState.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/CaptureSettings.h"
#include "Tarnel/Shared/PropertyChange.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/ImageImporter.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto toastDuration = 2500ms;

// Away from the GUI thread; nothing for an image that cannot be read or encoded.
std::optional<LibraryService::NewPicture> preparedImport(const QImage& image)
{
    const std::optional<QImage> normalized = ImageImporter::normalized(image);
    if (!normalized)
        return std::nullopt;
    // An exception that left this function would be stored in the batch's future and thrown again
    // by results(), losing the whole batch; an empty result costs only this image.
    try {
        return LibraryService::preparePicture(*normalized);
    } catch (const QuilloryError&) {
        return std::nullopt;
    }
}

QString importedMessage(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Added to your library");
    return QStringLiteral("Added %1 images").arg(count);
}

} // namespace

AppState& AppState::shared()
{
    // The toast timer lives in the thread that makes the first call, so that must be the
    // application's own.
    Q_ASSERT(qApp && QThread::currentThread() == qApp->thread());
    // Never released: destroyed at exit, after the application object, it would stop its timer
    // with no event dispatcher left.
    static AppState* const state = new AppState;
    return *state;
}

AppState::AppState() : m_toastTimer(this)
{
    m_toastTimer.setObjectName(QStringLiteral("toastTimer"));
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, [this] { setToast(std::nullopt); });
}

void AppState::setSection(LibrarySection section)
{
    PropertyChange::set(*this, m_section, section, &AppState::sectionChanged);
}

void AppState::setSelectedID(const std::optional<QUuid>& id)
{
    PropertyChange::set(*this, m_selectedID, id, &AppState::selectedIDChanged);
}

void AppState::setToast(const std::optional<QString>& toast)
{
    PropertyChange::set(*this, m_toast, toast, &AppState::toastChanged);
}

void AppState::setShowImport(bool show)
{
    PropertyChange::set(*this, m_showImport, show, &AppState::showImportChanged);
}

void AppState::setIsAdopting(bool adopting)
{
    PropertyChange::set(*this, m_isAdopting, adopting, &AppState::isAdoptingChanged);
}

void AppState::setShowOnboarding(bool show)
{
    PropertyChange::set(*this, m_showOnboarding, show, &AppState::showOnboardingChanged);
}

void AppState::setIsSelecting(bool selecting)
{
    PropertyChange::set(*this, m_isSelecting, selecting, &AppState::isSelectingChanged);
}

void AppState::setSelection(const QSet<QUuid>& selection)
{
    PropertyChange::set(*this, m_selection, selection, &AppState::selectionChanged);
}

void AppState::setPendingTrash(const QList<QUuid>& ids)
{
    PropertyChange::set(*this, m_pendingTrash, ids, &AppState::pendingTrashChanged);
}

void AppState::setOpenMainWindow(std::function<void()> open)
{
    m_openMainWindow = std::move(open);
}

void AppState::didCapture(const QImage& image, QScreen* screen)
{
    // Read once, so that the copy, the caption and the choice of window below agree for this
    // capture.
    const CaptureSettings settings = readCaptureSettings();
    Screenshot* screenshot = nullptr;
    // The picture file's own PNG bytes, which the clipboard offers instead of encoding the image
    // again.
    QByteArray png;
    try {
        LibraryService::AddedPicture added = LibraryService::addWhileEncoding(image);
        screenshot = added.screenshot;
        // The result object ends with this block, so the bytes are moved out for the clipboard
        // step.
        png = std::move(added.png);
    } catch (const QuilloryError& error) {
        QuickPreview::shared().showMessage(
            QStringLiteral("Couldn't save the screenshot: ") + error.description(), screen);
        return;
    }
    if (settings.autoCopy)
        ClipboardService::shared().copy(image, png);
    const QString caption = settings.autoCopy ? QStringLiteral("Saved and copied to clipboard")
                                              : QStringLiteral("Saved to library");
    // The editor wins when both settings are on. It is given no caption, so the text above reaches
    // only the preview or the toast.
    if (settings.openEditorAfterCapture)
        QuickEditor::shared().open(*screenshot, image);
    else if (settings.showQuickPreview)
        QuickPreview::shared().show(*screenshot, image, screen, caption);
    else
        showInMainWindow(*screenshot, caption);
}

QFuture<void> AppState::importImages(const std::vector<QImage>& images)
{
    // PNGs and thumbnails are made on workers; the files and records are written here, in order.
    return QtConcurrent::mapped(QList<QImage>(images.begin(), images.end()), &preparedImport)
        .then(this, [this](const QFuture<std::optional<LibraryService::NewPicture>>& prepared) {
            // Results come in the order of the input, even when a later image was finished first.
            // Passing this object as context makes the continuation run in its thread, where the
            // library and view state may be touched.
            addImported(prepared.results());
        });
}

void AppState::addImported(const QList<std::optional<LibraryService::NewPicture>>& pictures)
{
    // Follows the latest picture that was stored. For a readable, an unreadable and another
    // readable image, the count ends at 2 and the third one opens.
    const Screenshot* last = nullptr;
    qsizetype added = 0;
    std::optional<QuilloryError> failure;
    for (const std::optional<LibraryService::NewPicture>& picture : pictures) {
        if (!picture)
            continue;
        try {
            last = LibraryService::add(*picture);
            ++added;
        } catch (const QuilloryError& error) {
            // An image that cannot be stored is skipped like one that cannot be read; when none
            // could be added, the storing's failure is what the user must hear of.
            failure = error;
        }
    }
    // An empty batch also ends here, with the second message. A storing error takes precedence
    // over unreadable images, and the last such error is the one told. The import sheet is left as
    // it is.
    if (!last) {
        flash(failure ? QStringLiteral("Couldn't add the image: ") + failure->reason()
                      : QStringLiteral("That doesn't look like an image Quillory can open"));
        return;
    }
    setShowImport(false);
    showInMainWindow(*last, importedMessage(added));
}

void AppState::showInMainWindow(const Screenshot& screenshot, const QString& message)
{
    // Section, selection and toast are set before the window comes forward, so it appears already
    // on the picture.
    setSection(LibrarySection::All);
    setSelectedID(screenshot.id());
    flash(message);
    bringMainWindowForward();
}

void AppState::flash(const QString& message)
{
    // Flashing the text already shown changes no property, but the timer still restarts: flashes
    // at 0 s and 2 s clear the line at 4.5 s.
    setToast(message);
    m_toastTimer.start(toastDuration);
}

void AppState::bringMainWindowForward()
{
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Regular);
    // Calling an empty std::function throws, so nothing is opened until a window has installed
    // one.
    if (m_openMainWindow)
        m_openMainWindow();
}
