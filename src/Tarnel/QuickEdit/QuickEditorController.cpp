#include "QuickEditorController.h"

#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Capture/CaptureGeometry.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/CanvasImageCache.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorCanvasLayout.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/Shared/SaveFailureQuestion.h"
#include "Tarnel/Shared/Screens.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QtConcurrent>

namespace {

constexpr int fadeInMs = 200;
constexpr int fadeOutMs = 150;
constexpr double backdropSigma = 40;
// The backdrop is blurred at a quarter of its size, then stretched back: a blur this strong leaves
// nothing the small copy would lose, and on a 5K screen it takes a sixteenth of the time.
constexpr int backdropReduction = 4;
// Roughly what the window keeps around its editing area: side paddings, the control card, margins.
constexpr QSize windowChrome(128, 170);
const QString checkmark = QStringLiteral("checkmark.circle.fill");

// Every fourth pixel of every fourth row of the area: the blur that follows averages far more of
// them than an averaging reduction would. Read in place, into reused memory: a cut of the area, or
// a reduced copy of the whole screen, is fresh memory, and faulting it in costs more than sampling.
QImage reducedArea(const QImage& frozen, const QRect& area)
{
    const QSize size(area.width() / backdropReduction, area.height() / backdropReduction);
    if (size.isEmpty())
        return {};
    const uchar* const corner = frozen.constBits() + qsizetype(area.y()) * frozen.bytesPerLine() +
                                qsizetype(area.x()) * frozen.depth() / 8;
    const QImage inPlace(corner, area.width(), area.height(), frozen.bytesPerLine(), frozen.format());
    if (frozen.depth() != 32)
        return inPlace.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage reduced = LargeBuffer::image(size.width(), size.height(), frozen.format());
    if (reduced.isNull())
        return reduced;
    uchar* const bits = reduced.bits();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(inPlace.constScanLine(y * backdropReduction));
        auto* to = reinterpret_cast<quint32*>(bits + y * reduced.bytesPerLine());
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[x * backdropReduction];
    }
    return reduced;
}

// A premultiplied picture whose pixels are all opaque, told so: Qt then copies it onto the window
// instead of blending every pixel, a few milliseconds less in a 5K window's first frame.
QImage opaqueWhereItCan(QImage picture)
{
    if (picture.format() == QImage::Format_ARGB32_Premultiplied &&
        CanvasImageCache::everyPixelOpaque(picture))
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

void fade(QWidget& window, double to, int duration, std::function<void()> finished = {})
{
    auto* animation = new QPropertyAnimation(&window, "windowOpacity", &window);
    animation->setDuration(duration);
    animation->setEndValue(to);
    if (finished)
        QObject::connect(animation, &QPropertyAnimation::finished, &window, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

QuickEditorController& QuickEditorController::shared()
{
    // Never destroyed: a static torn down after the application object must not delete widgets.
    static auto* controller = new QuickEditorController;
    return *controller;
}

QuickEditorWindow* QuickEditorController::window(const QUuid& id) const
{
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.window.data();
}

QRect QuickEditorController::backdropRect(const QScreen& screen)
{
    return Screens::availableGeometry(screen).translated(-screen.geometry().topLeft());
}

QImage QuickEditorController::blurredBackdrop(const QImage& frozen, const QRect& rect, qreal scale)
{
    try {
        const QRect area = CaptureGeometry::pixelRect(rect, scale, frozen.size()).intersected(frozen.rect());
        const QImage reduced = reducedArea(frozen, area);
        if (reduced.isNull())
            return {};
        const QImage blurred =
            ImageFilters::gaussianBlur(reduced, backdropSigma / backdropReduction, ImageFilters::Edges::Clamp);
        // At the area's size and in the format windows are drawn in, so that painting it converts and
        // stretches nothing; stretched from Qt's own format, which it interpolates fastest.
        return ImageFilters::smoothlyStretched(blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                               area.size(), QImage::Format_RGB32);
    } catch (const std::exception&) {
        return {};
    }
}

void QuickEditorController::open(Screenshot& screenshot, const QImage& picture)
{
    const QUuid id = screenshot.id();
    if (QuickEditorWindow* window = this->window(id)) {
        Backends::windowActivation().bringForward(*window);
        return;
    }
    if (m_opening.contains(id))
        return;
    QScreen* screen = Screens::underMouse();
    if (!screen)
        return;
    m_opening.insert(id);
    const QPointer<Screenshot> record = &screenshot;
    const QPointer<QScreen> target = screen;
    const QRect rect = backdropRect(*screen);
    const qreal scale = CaptureGeometry::screenPixels(*screen).scale;
    // The grab and the blur stay off the GUI thread; a failed grab leaves the window colour.
    const QFuture<QImage> backdrop =
        CaptureService::shared()
            .captureFullScreen(screen)
            .onFailed([] { return QImage(); })
            .then(QtFuture::Launch::Async,
                  [rect, scale](const QImage& frozen) { return blurredBackdrop(frozen, rect, scale); });
    // The screenshot is read and scaled for the window meanwhile: decoding and scaling a 5K picture
    // take longer than a frame, so neither stays on the GUI thread. The window is made as soon as
    // it is read, while the backdrop may still be in the making.
    const QSizeF shownArea(Screens::availableGeometry(*screen).size() - windowChrome);
    QtConcurrent::run([fields = screenshot.fields(), picture, shownArea, scale] {
        return loadedShot(fields, picture, shownArea, scale);
    })
        // The session reads it again and shows what it can.
        .onFailed([] { return Prepared(); })
        .then(this, [this, id, record, target, backdrop](Prepared prepared) {
            if (record && target)
                present(*record, target, std::move(prepared), backdrop);
            else
                m_opening.remove(id);
        });
}

QuickEditorController::Prepared QuickEditorController::loadedShot(const Screenshot::Fields& fields,
                                                                  const QImage& picture, const QSizeF& shownArea,
                                                                  qreal scale)
{
    Prepared prepared;
    LibraryService::EditState state = EditorSession::loadedState(fields, picture);
    const QSize shown = (EditorCanvasLayout::fittedSize(state.original.size(), shownArea) * scale).toSize();
    if (!state.original.isNull() && !shown.isEmpty())
        prepared.shownShot = opaqueWhereItCan(
            ImageFilters::smoothlyStretched(state.original, shown, QImage::Format_ARGB32_Premultiplied));
    prepared.loaded = std::move(state);
    return prepared;
}

void QuickEditorController::present(Screenshot& screenshot, QScreen* screen, Prepared prepared,
                                    QFuture<QImage> backdrop)
{
    const QUuid id = screenshot.id();
    auto* session = prepared.loaded ? new EditorSession(screenshot, std::move(*prepared.loaded))
                                    : new EditorSession(screenshot);
    auto* window = new QuickEditorWindow(*session,
                                         {
                                             .onDone = [this, id] { finish(id); },
                                             .onCancel = [this, id] { requestClose(id); },
                                             .onCopy = [this, id] { copy(id); },
                                             .shouldClose = [this, id] { return shouldClose(id); },
                                         });
    session->setParent(window);
    if (const auto* host = window->findChild<EditorCanvas*>(); host && host->canvas())
        host->canvas()->setShotStandIn(prepared.shownShot);
    window->setWindowTitle(QStringLiteral("Edit — ") + screenshot.fileName());
    window->setScreen(screen);
    window->setGeometry(Screens::availableGeometry(*screen));
    // Still being prepared until the window shows: a second request meanwhile is dropped.
    const QPointer<Screenshot> record = &screenshot;
    window->prepareBuffer().then(this, [this, id, window, record, backdrop]() mutable {
        backdrop.then(this, [this, id, window, record](const QImage& image) {
            m_opening.remove(id);
            if (record) {
                window->setBackdrop(image);
                reveal(*record, *window);
            } else {
                window->deleteLater();
                window->session().closeDiscarding();
            }
        });
    });
}

void QuickEditorController::reveal(Screenshot& screenshot, QuickEditorWindow& window)
{
    const QUuid id = screenshot.id();
    connect(&window, &QuickEditorWindow::closed, this, [this, id] { closed(id); });
    // A record deleted for good takes its window along, without asking.
    connect(&screenshot, &QObject::destroyed, &window, [&window] { window.closeForced(); });
    m_entries[id] = Entry{&window, &window.session(), {}};

    window.setWindowOpacity(0);
    window.showMaximized();
    // Showing posts a repaint of the whole window, which often arrives only after the window's first
    // exposure has painted it all: a 5K window would then paint twice in a row. Taken now, it merges
    // into that first paint.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateLater);
    Backends::windowActivation().bringForward(window);
    fade(window, 1, fadeInMs);
}

void QuickEditorController::copy(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || !found->second.session)
        return;
    if (found->second.session->copy())
        HUD::show(tr("Copied to clipboard"), checkmark, found->second.window->screen());
}

void QuickEditorController::finish(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || !found->second.session)
        return;
    Entry& entry = found->second;
    try {
        entry.session->saveAndCopy();
    } catch (const QuilloryError& error) {
        askAfterFailedSave(id, error);
        return;
    }
    HUD::show(tr("Saved and copied to clipboard"), checkmark, entry.window->screen());
    fadeOutAndClose(id);
}

void QuickEditorController::requestClose(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.closing)
        return;
    if (found->second.session && found->second.session->isDirty())
        askToSave(id);
    else
        fadeOutAndClose(id);
}

bool QuickEditorController::shouldClose(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.closing || !found->second.session ||
        !found->second.session->isDirty())
        return true;
    askToSave(id);
    return false;
}

void QuickEditorController::askToSave(const QUuid& id, std::function<void(bool closed)> answered)
{
    Entry& entry = m_entries.at(id);
    if (entry.question) {
        if (answered)
            answered(false);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), tr("Save your edits?"), QMessageBox::NoButton,
                                entry.window);
    box->setInformativeText(
        tr("Saving updates the screenshot in your library and copies it to the clipboard."));
    QPushButton* save = box->addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    entry.question = box;
    connect(box, &QMessageBox::finished, this, [this, id, box, save, discard, answered] {
        const auto found = m_entries.find(id);
        if (found != m_entries.end())
            found->second.question = nullptr;
        bool closes = false;
        if (found != m_entries.end() && box->clickedButton() == save) {
            try {
                found->second.session->saveAndCopy();
                closes = true;
            } catch (const QuilloryError& error) {
                askAfterFailedSave(id, error);
            }
        } else if (found != m_entries.end()) {
            closes = box->clickedButton() == discard;
        }
        if (closes)
            fadeOutAndClose(id);
        if (answered)
            answered(closes);
    });
    box->open();
}

void QuickEditorController::askAfterFailedSave(const QUuid& id, const QuilloryError& error)
{
    Entry& entry = m_entries.at(id);
    // No other question while this one is up.
    entry.question = SaveFailureQuestion::ask(
        entry.window, error.description(), [this, id](SaveFailureQuestion::Answer answer) {
            if (answer == SaveFailureQuestion::Answer::TryAgain)
                finish(id);
            else if (answer == SaveFailureQuestion::Answer::DiscardChanges)
                fadeOutAndClose(id);
        });
}

void QuickEditorController::fadeOutAndClose(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || !found->second.window)
        return;
    found->second.closing = true;
    const QPointer<QuickEditorWindow> window = found->second.window;
    fade(*window, 0, fadeOutMs, [window] {
        if (window)
            window->closeForced();
    });
}

void QuickEditorController::closed(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const Entry entry = found->second;
    m_entries.erase(found);
    // The window goes first: its canvas holds the session until it is deleted.
    if (entry.window)
        entry.window->deleteLater();
    if (entry.session)
        entry.session->closeDiscarding();
}

void QuickEditorController::confirmQuit(std::function<void(bool proceed)> done)
{
    confirmNext(std::move(done));
}

void QuickEditorController::confirmNext(std::function<void(bool proceed)> done)
{
    for (auto& [id, entry] : m_entries) {
        if (entry.closing || !entry.session || !entry.session->isDirty())
            continue;
        Backends::windowActivation().bringForward(*entry.window);
        askToSave(id, [this, done](bool closed) {
            if (closed)
                confirmNext(done);
            else
                done(false);
        });
        return;
    }
    // Clean windows just close.
    std::vector<QPointer<QuickEditorWindow>> clean;
    for (const auto& [id, entry] : m_entries)
        clean.push_back(entry.window);
    for (const QPointer<QuickEditorWindow>& window : clean)
        if (window)
            window->closeForced();
    done(true);
}
