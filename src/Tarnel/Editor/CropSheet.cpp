/*
 * Runs the crop dialog: user actions change the turns, crop and aspect held here, and showState()
 * then pushes all of them to the canvas and controls. Only the turns alter the rendered picture,
 * so rotate(), and reset() when it undoes a turn, also call render(), while crop and aspect
 * changes just redraw the overlay. render() starts a worker, whose result comes back through
 * showRender() into m_rendered and from there through showState(). done() is the one place that
 * writes to the session.
 */
#include "CropSheet.h"

#include "QuilloryCore/Render/ImageCompositor.h"
#include "Tarnel/Editor/CropCanvas.h"
#include "Tarnel/Editor/CropSheetGeometry.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/WorkerResult.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

constexpr QSize minimumSheetSize(720, 540);
constexpr QSize initialSheetSize(820, 620);
constexpr int controlsPadding = 14;
constexpr int controlsSpacing = 10;
constexpr int rowSpacing = 8;
constexpr int aspectPickerWidth = 150;
constexpr double previewMaxPixelSide = 1600;

// Runs on a worker thread, so it reads nothing but its arguments. A shot that cannot be made gives
// an empty output, which showRender() ignores, leaving the spinner up.
CropSheet::Output renderPreview(const QImage& base, const QSizeF& size, const EditorSession::Layers& layers,
                                int turns, const QSize& canvasPixels)
{
    // Only the turns: the whole picture is shown, and the crop is drawn over it.
    BeautifyOptions look;
    look.rotationQuarterTurns = turns;
    const std::optional<ImageCompositor::TransformedShot> shot =
        ImageCompositor::transformedShot(base, size, layers, look, previewMaxPixelSide);
    if (!shot)
        return {};
    return {shot->image, CropCanvas::scaledPreview(shot->image, canvasPixels)};
}

} // namespace

CropSheet::CropSheet(EditorSession& session, QWidget* parent)
    : QDialog(parent), m_session(&session), m_turns(session.beautify().normalizedQuarterTurns()),
      m_crop(session.beautify().cropInView()), m_canvas(new CropCanvas(this))
{
    setMinimumSize(minimumSheetSize);
    resize(initialSheetSize);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_canvas, 1);
    stack->addWidget(InterfaceStyle::horizontalDivider(this));
    stack->addWidget(makeControls());

    // The crop goes back to the canvas through showState(), where it equals the held one and is
    // ignored; what the call achieves here is updating the Reset button.
    connect(m_canvas, &CropCanvas::cropDragged, this, [this](const QRectF& crop) {
        m_crop = crop;
        showState();
    });
    // The editor page may release the session while the sheet is open: nothing is left to write.
    connect(&session, &QObject::destroyed, this, &QDialog::reject);

    // Has to follow makeControls(), which creates the picker and Reset button it uses, and precede
    // render(): without the picture size the canvas has an empty fitted rectangle and
    // previewPixels() would be empty.
    showState();
    // Laid out now, so that the first preview is scaled for the canvas on the worker.
    stack->activate();
    render();
}

QWidget* CropSheet::makeControls()
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(controlsPadding, controlsPadding, controlsPadding, controlsPadding);
    column->setSpacing(controlsSpacing);

    auto* row = new QHBoxLayout;
    row->setSpacing(rowSpacing);
    auto* aspectLabel = new QLabel(QStringLiteral("Aspect"), controls);
    m_aspectPicker = makeAspectPicker(controls);
    aspectLabel->setBuddy(m_aspectPicker);

    m_reset = makeButton(QStringLiteral("Reset"), QStringLiteral("reset"), controls);
    connect(m_reset, &QPushButton::clicked, this, &CropSheet::reset);
    auto* cancel = makeButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), controls);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* done = makeButton(QStringLiteral("Done"), QStringLiteral("done"), controls);
    done->setDefault(true);
    // The class has this done() beside QDialog::done(int), so the overload without arguments must
    // be picked by name.
    connect(done, &QPushButton::clicked, this, qOverload<>(&CropSheet::done));

    row->addWidget(makeRotateButton(false, controls));
    row->addWidget(makeRotateButton(true, controls));
    row->addWidget(aspectLabel);
    row->addWidget(m_aspectPicker);
    row->addWidget(m_reset);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(done);
    column->addLayout(row);
    column->addWidget(InterfaceStyle::captionLabel(
        QStringLiteral("Markup that falls outside the crop is cut off. The crop and rotation apply to the "
                       "marked-up screenshot."),
        Qt::AlignLeft, controls));
    return controls;
}

QComboBox* CropSheet::makeAspectPicker(QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    picker->setObjectName(QStringLiteral("aspect"));
    picker->setAccessibleName(QStringLiteral("Aspect"));
    picker->setFixedWidth(aspectPickerWidth);
    {
        // Choosing an aspect recomputes the crop: seeding the entries must not.
        const QSignalBlocker blocked(picker);
        for (const CropAspect aspect : allCases<CropAspect>())
            picker->addItem(title(aspect));
        // An aspect's enum value serves as its row here, in showState() and, the other way round,
        // in the handler below, so allCases() must list the aspects in value order from 0.
        picker->setCurrentIndex(int(m_aspect));
    }
    // The index is -1 when the picker has no current entry, which must not reach the array.
    connect(picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            chooseAspect(allCases<CropAspect>()[size_t(index)]);
    });
    return picker;
}

QPushButton* CropSheet::makeRotateButton(bool clockwise, QWidget* parent)
{
    const QString help = clockwise ? QStringLiteral("Rotate right") : QStringLiteral("Rotate left");
    auto* button = makeButton(
        QString(), clockwise ? QStringLiteral("rotateRight") : QStringLiteral("rotateLeft"), parent);
    button->setIcon(
        SymbolIcon::icon(clockwise ? QStringLiteral("rotate.right") : QStringLiteral("rotate.left")));
    button->setToolTip(help);
    button->setAccessibleName(help);
    connect(button, &QPushButton::clicked, this, [this, clockwise] { rotate(clockwise); });
    return button;
}

// Only Done answers Return.
QPushButton* CropSheet::makeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return from the default button.
    button->setAutoDefault(false);
    return button;
}

bool CropSheet::isReset() const
{
    return CropSheetGeometry::isReset(m_turns, m_crop, m_aspect);
}

// A locked aspect replaces the crop with a fitted one; Free keeps the crop as it is. The picture
// is unaffected, so nothing is rendered.
void CropSheet::chooseAspect(CropAspect aspect)
{
    m_aspect = aspect;
    m_crop = CropSheetGeometry::cropForAspect(aspect, m_crop, pixelAspect());
    showState();
}

void CropSheet::rotate(bool clockwise)
{
    // The turns change first because pixelAspect() reads them, and the crop must be fitted to the
    // shape after the turn.
    m_turns = CropSheetGeometry::turnedTurns(m_turns, clockwise);
    m_crop = CropSheetGeometry::turnedCrop(m_crop, clockwise, m_aspect, pixelAspect());
    // Drops the preview of the old turns before the new render starts. Turning right and at once
    // left again brings the old picture straight back, as m_rendered still holds those turns.
    showState();
    render();
}

void CropSheet::reset()
{
    // Noted before the turns are cleared; a picture that was not turned is still valid and needs
    // no new render.
    const bool turned = m_turns != 0;
    m_turns = 0;
    m_crop = CropBox::full();
    m_aspect = CropAspect::Free;
    showState();
    if (turned)
        render();
}

void CropSheet::done()
{
    if (!m_session) {
        reject();
        return;
    }
    // Starts from the session's look as it is now, so that settings this sheet does not handle are
    // kept.
    m_session->setBeautify(CropSheetGeometry::doneLook(m_session->beautify(), m_turns, m_crop));
    accept();
}

// The empty size makes pixelAspect() 0 and the canvas's fitted rectangle empty, so a missing
// session needs no check in the callers.
QSizeF CropSheet::baseSize() const
{
    if (!m_session || !m_session->baseImage())
        return QSizeF(0, 0);
    return m_session->baseImage()->deviceIndependentSize();
}

double CropSheet::pixelAspect() const
{
    return CropSheetGeometry::pixelAspect(baseSize(), m_turns);
}

// Deleting the old watcher only drops its result; the worker function itself runs on to its end.
// The QPointer is null once a watcher has deleted itself, and deleting null does nothing.
void CropSheet::render()
{
    // The watcher of a render for other turns goes, so its result reaches nothing.
    delete m_render.data();
    if (!m_session || !m_session->baseImage())
        return;
    // Being a child of the sheet, the watcher is destroyed with it, and so is the connection to
    // its result.
    auto* watcher = new QFutureWatcher<Output>(this);
    m_render = watcher;
    // Connected before setFuture(), so that a render that ends quickly is not missed. The turns
    // are captured by value to label the result with what it was made for.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, turns = m_turns] {
        watcher->deleteLater();
        if (const std::optional<Output> output = workerResult(*watcher, "Crop preview render"))
            showRender(*output, turns);
    });
    // Only a reference here, but QtConcurrent::run() stores copies of its arguments, so the
    // session may change or go while the worker runs.
    const QImage& base = *m_session->baseImage();
    // The canvas already shows the new turns, so it is laid out for this preview.
    watcher->setFuture(QtConcurrent::run(renderPreview, base, base.deviceIndependentSize(),
                                         m_session->layers(), m_turns, m_canvas->previewPixels()));
}

void CropSheet::showRender(const Output& output, int turns)
{
    if (!output.image || turns != m_turns)
        return;
    m_rendered = Rendered{*output.image, output.scaled, turns};
    showState();
}

// Safe to call after any change, also on every step of a drag: a preview with the same cache key
// and an equal size or crop are ignored by the canvas.
void CropSheet::showState()
{
    // The preview first: a preview of the old turns is dropped before it would be scaled anew.
    if (m_rendered && m_rendered->turns == m_turns)
        m_canvas->setPreview(m_rendered->image, m_rendered->scaled);
    else
        m_canvas->setPreview(std::nullopt);
    m_canvas->setPictureSize(CropSheetGeometry::turnedSize(baseSize(), m_turns));
    m_canvas->setCrop(m_crop);
    m_canvas->setAspect(m_aspect);
    m_reset->setEnabled(!isReset());
    if (m_aspectPicker->currentIndex() != int(m_aspect)) {
        // Without the blocker, setting the row would call chooseAspect(), and so showState()
        // again, from within this call.
        const QSignalBlocker blocked(m_aspectPicker);
        m_aspectPicker->setCurrentIndex(int(m_aspect));
    }
}
