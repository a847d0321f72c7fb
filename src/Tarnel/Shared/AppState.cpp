#include "AppState.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/CaptureSettings.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/ImageImporter.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto toastDuration = 2500ms;

// The picture file was just written as PNG: the clipboard offers those bytes instead of encoding
// the image again. A file that cannot be read back leaves the encoding to the clipboard.
void copyCapture(const QImage& image, const Screenshot& screenshot)
{
    QFile picture(screenshot.filePath());
    const QByteArray png = picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
    ClipboardService::shared().copy(image, png);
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

template <typename T> void AppState::update(T& field, const T& value, void (AppState::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void AppState::setSection(LibrarySection section)
{
    update(m_section, section, &AppState::sectionChanged);
}

void AppState::setSelectedID(const std::optional<QUuid>& id)
{
    update(m_selectedID, id, &AppState::selectedIDChanged);
}

void AppState::setToast(const std::optional<QString>& toast)
{
    update(m_toast, toast, &AppState::toastChanged);
}

void AppState::setShowImport(bool show)
{
    update(m_showImport, show, &AppState::showImportChanged);
}

void AppState::setShowOnboarding(bool show)
{
    update(m_showOnboarding, show, &AppState::showOnboardingChanged);
}

void AppState::setIsSelecting(bool selecting)
{
    update(m_isSelecting, selecting, &AppState::isSelectingChanged);
}

void AppState::setSelection(const QSet<QUuid>& selection)
{
    update(m_selection, selection, &AppState::selectionChanged);
}

void AppState::setPendingTrash(const QList<QUuid>& ids)
{
    update(m_pendingTrash, ids, &AppState::pendingTrashChanged);
}

void AppState::setOpenMainWindow(std::function<void()> open)
{
    m_openMainWindow = std::move(open);
}

void AppState::didCapture(const QImage& image, QScreen* screen)
{
    const CaptureSettings settings = readCaptureSettings();
    Screenshot* screenshot = nullptr;
    try {
        screenshot = LibraryService::add(image);
    } catch (const QuilloryError& error) {
        QuickPreview::shared().showMessage(
            QStringLiteral("Couldn't save the screenshot: ") + error.description(), screen);
        return;
    }
    if (settings.autoCopy)
        copyCapture(image, *screenshot);
    const QString caption = settings.autoCopy ? QStringLiteral("Saved and copied to clipboard")
                                              : QStringLiteral("Saved to library");
    if (settings.openEditorAfterCapture)
        QuickEditor::shared().open(*screenshot);
    else if (settings.showQuickPreview)
        QuickPreview::shared().show(*screenshot, image, screen, caption);
    else
        showInMainWindow(*screenshot, caption);
}

void AppState::importImages(const std::vector<QImage>& images)
{
    const Screenshot* last = nullptr;
    qsizetype added = 0;
    for (const QImage& image : images) {
        const std::optional<QImage> normalized = ImageImporter::normalized(image);
        if (!normalized)
            continue;
        try {
            last = LibraryService::add(*normalized);
            ++added;
        } catch (const QuilloryError&) {
            // An image that cannot be stored is skipped like one that cannot be read.
        }
    }
    if (!last) {
        flash(QStringLiteral("That doesn't look like an image Quillory can open"));
        return;
    }
    setShowImport(false);
    showInMainWindow(*last, importedMessage(added));
}

void AppState::showInMainWindow(const Screenshot& screenshot, const QString& message)
{
    setSection(LibrarySection::All);
    setSelectedID(screenshot.id());
    flash(message);
    bringMainWindowForward();
}

void AppState::flash(const QString& message)
{
    setToast(message);
    m_toastTimer.start(toastDuration);
}

void AppState::bringMainWindowForward()
{
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Regular);
    if (m_openMainWindow)
        m_openMainWindow();
}
