/*
 * Shows the session's screenshot in the presentation the layout picks and routes pointer events to
 * the live annotation canvas lying over it. Session signals and resizes end in relayout, which
 * makes the choice, computes m_contentRect and places or hides the canvas; paintEvent then draws
 * from what relayout left behind. Presses that arrive during loading are cloned into m_kept, and
 * once loading is over relayout queues a replay that sends them to the canvas. Preview and
 * backdrop must be stored before relayout runs, because it judges by them which presentation is
 * possible.
 */
#include "EditorCanvas.h"

#include "Tarnel/Beautify/BusySpinner.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/AnnotationCanvasView.h"
#include "Tarnel/Editor/CapsuleNote.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/ContentUnavailableView.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

using EditorCanvasLayout::Presentation;

constexpr double shadowRadius = 12;
constexpr QPointF shadowOffset(0, 4);
constexpr double shadowOpacity = 0.25;
// How far the note's top lies above the canvas's top.
constexpr int noteRise = 30;

// A null pixmap stands for "no image": relayout tests isNull() to tell the layout whether there is
// a preview or a backdrop.
QPixmap pixmapOf(const std::optional<QImage>& image)
{
    return image ? QPixmap::fromImage(*image) : QPixmap();
}

// Qt delivers the second of two quick presses as a double click instead of a press, so both types
// have to count, or that second stroke would have no beginning.
bool isLeftPress(const QMouseEvent& event)
{
    return (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) &&
           event.button() == Qt::LeftButton;
}

} // namespace

EditorCanvas::EditorCanvas(EditorSession& session, bool showsBackground, QWidget* parent)
    : QWidget(parent), m_session(session), m_showsBackground(showsBackground),
      m_fileMissing(new ContentUnavailableView(
          QStringLiteral("File missing"), QStringLiteral("exclamationmark.triangle"),
          QStringLiteral("The image file for this screenshot couldn't be opened."), this)),
      m_uncroppedNote(
          new CapsuleNote(QStringLiteral("crop.rotate"),
                          QStringLiteral("Uncropped for markup. Crop and rotation show in Beautify."), this)),
      m_shotShadow(QColor::fromRgbF(0, 0, 0, shadowOpacity), shadowRadius, shadowOffset)
{
    m_fileMissing->hide();
    m_uncroppedNote->hide();
    connect(&session, &EditorSession::previewChanged, this, &EditorCanvas::showPreview);
    connect(&session, &EditorSession::backdropChanged, this, &EditorCanvas::showBackdrop);
    for (const auto signal : {&EditorSession::baseImageChanged, &EditorSession::tabChanged,
                              &EditorSession::beautifyChanged, &EditorSession::isLoadingChanged})
        connect(&session, signal, this, &EditorCanvas::relayout);
    // The signals only report later changes, so what the session already holds is fetched here,
    // ahead of the first relayout.
    m_preview = pixmapOf(session.preview());
    m_backdrop = pixmapOf(session.backdrop());
    relayout();
}

EditorCanvas::~EditorCanvas()
{
    // Later, since this host may go inside one of the session's signals; the canvas commits an open
    // text field as it goes, to the session if that is still there.
    if (AnnotationCanvas* canvas = this->canvas()) {
        // Taking the parent away first keeps the QWidget destructor from deleting the canvas at
        // once as a child; deleteLater then leaves that to the event loop. The canvas was made a
        // child of this host in placeCanvas, so it is detached apart from its view.
        canvas->setParent(nullptr);
        canvas->deleteLater();
    }
    if (m_canvasView) {
        m_canvasView->setParent(nullptr);
        m_canvasView->deleteLater();
    }
}

AnnotationCanvas* EditorCanvas::canvas() const
{
    return m_canvasView ? m_canvasView->canvas() : nullptr;
}

void EditorCanvas::resizeEvent(QResizeEvent*)
{
    relayout();
}

void EditorCanvas::showPreview()
{
    m_preview = pixmapOf(m_session.preview());
    relayout();
}

void EditorCanvas::showBackdrop()
{
    m_backdrop = pixmapOf(m_session.backdrop());
    relayout();
}

QRectF EditorCanvas::centred(const QSizeF& size) const
{
    // A 400-point picture in an 801-point widget gets 200.5, rounded to 201. The corner goes
    // negative when the widget is smaller than the least box: 50 points in a width of 40 start at
    // -5.
    const QPointF corner((width() - size.width()) / 2, (height() - size.height()) / 2);
    return {QPointF(std::round(corner.x()), std::round(corner.y())), size};
}

void EditorCanvas::relayout()
{
    const std::optional<QImage>& base = m_session.baseImage();
    m_choice = EditorCanvasLayout::choose(base.has_value(), m_session.tab(), !m_preview.isNull(),
                                          m_session.beautify(), !m_backdrop.isNull());
    // Loading overrules whatever was chosen, and replacing the whole Choice clears the note's flag
    // as well.
    if (m_session.isLoading())
        m_choice = {Presentation::Loading};
    const QSizeF area = size();
    std::optional<EditorCanvasLayout::BeautifiedPlacement> placement;
    // Reading base without a check is sound here and in both canvas cases below: without a base
    // image the choice is FileMissing, and the fallback to PlainCanvas starts from
    // BeautifiedCanvas.
    if (m_choice.presentation == Presentation::BeautifiedCanvas) {
        placement = EditorCanvasLayout::beautifiedPlacement(base->size(), m_session.beautify(), area);
        // A canvas without width gives no scale to lay the shot out by: show the plain canvas.
        if (!placement)
            m_choice.presentation = Presentation::PlainCanvas;
    }

    m_fileMissing->setVisible(m_choice.presentation == Presentation::FileMissing);
    m_fileMissing->setGeometry(rect());
    switch (m_choice.presentation) {
    case Presentation::Loading:
    case Presentation::FileMissing:
        m_contentRect = QRectF();
        hideCanvas();
        break;
    case Presentation::Preview:
        m_contentRect = centred(EditorCanvasLayout::fittedSize(m_preview.size(), area));
        hideCanvas();
        break;
    case Presentation::PlainCanvas:
        m_contentRect = centred(EditorCanvasLayout::fittedSize(base->size(), area));
        placeCanvas(m_contentRect, std::nullopt);
        break;
    case Presentation::BeautifiedCanvas:
        m_contentRect = centred(placement->shownSize);
        placeCanvas(m_contentRect, placement->overlay);
        break;
    }

    followKeptEvents();

    m_uncroppedNote->setVisible(m_choice.showsUncroppedNote);
    if (m_choice.showsUncroppedNote) {
        // The note is centred over the picture, not the widget. A shot that fills the available
        // height starts 32 points down, so the note's top lands at 2, still inside the widget.
        const QSize note = m_uncroppedNote->sizeHint();
        m_uncroppedNote->setGeometry(QRect(QPoint(qRound(m_contentRect.center().x() - note.width() / 2.0),
                                                  qRound(m_contentRect.top()) - noteRise),
                                           note));
        // The canvas may have been created after the note and would then lie above it among the
        // siblings.
        m_uncroppedNote->raise();
    }
    update();
}

void EditorCanvas::placeCanvas(const QRectF& rect, std::optional<AnnotationCanvas::Overlay> overlay)
{
    // The view and its canvas are made on first need and reused from then on. The canvas becomes a
    // child of this host so that its geometry is in the host's coordinates; setParent also hides a
    // widget, so the show() below is needed even for a new one.
    if (!m_canvasView) {
        m_canvasView = new AnnotationCanvasView(m_session, this);
        m_canvasView->canvas()->setParent(this);
    }
    AnnotationCanvas* canvas = m_canvasView->canvas();
    m_canvasView->setOverlay(std::move(overlay));
    // The corner is already whole, so toPoint loses nothing. The size is rounded up, 400.2 to 401,
    // so that the canvas covers the last partial point.
    canvas->setGeometry(QRect(rect.topLeft().toPoint(), QSize(static_cast<int>(std::ceil(rect.width())),
                                                              static_cast<int>(std::ceil(rect.height())))));
    canvas->show();
}

void EditorCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!keep(*event))
        QWidget::mousePressEvent(event);
}

void EditorCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!keep(*event))
        QWidget::mouseDoubleClickEvent(event);
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Keeping is tried first: while earlier events still wait for their replay, a move sent
    // straight to an already shown canvas would overtake its own press.
    if (!keep(*event) && !passToCanvas(*event))
        QWidget::mouseMoveEvent(event);
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!keep(*event) && !passToCanvas(*event))
        QWidget::mouseReleaseEvent(event);
}

bool EditorCanvas::keep(const QMouseEvent& event)
{
    // Only a left press during loading starts the queue. Once it holds something, every event
    // joins it whatever its button and even after loading has ended, until the replay empties it.
    if (m_kept.empty() && !(isLeftPress(event) && m_choice.presentation == Presentation::Loading))
        return false;
    // Qt's event is gone after the handler returns, so a clone is stored.
    m_kept.emplace_back(event.clone());
    return true;
}

void EditorCanvas::followKeptEvents()
{
    if (m_kept.empty() || m_choice.presentation == Presentation::Loading)
        return;
    // Each relayout with events waiting takes a new turn number, which makes replays queued
    // earlier return without effect. A burst of session signals thus gives one replay, after the
    // last of them.
    QMetaObject::invokeMethod(
        this, [this, turn = ++m_replayTurn] { replayKeptEvents(turn); }, Qt::QueuedConnection);
}

void EditorCanvas::replayKeptEvents(quint64 turn)
{
    // Returning here leaves m_kept untouched: the newer turn, or the relayout after a renewed
    // loading, picks the events up.
    if (turn != m_replayTurn || m_choice.presentation == Presentation::Loading)
        return;
    // Emptied before anything is sent, so that keep() no longer holds back events that arrive from
    // now on, and so that the events are dropped when no canvas shows.
    const std::vector<std::unique_ptr<QMouseEvent>> kept = std::exchange(m_kept, {});
    AnnotationCanvas* canvas = this->canvas();
    const bool canvasShown = m_choice.presentation == Presentation::PlainCanvas ||
                             m_choice.presentation == Presentation::BeautifiedCanvas;
    if (!canvasShown || !canvas)
        return;
    // A gesture pressed beside the shot draws nothing, as on a shown canvas.
    bool onCanvas = false;
    // Each left press decides for the moves and release that follow it, up to the next press. A
    // stroke begun on the shot is therefore sent whole even where it runs outside.
    for (const std::unique_ptr<QMouseEvent>& event : kept) {
        if (isLeftPress(*event))
            onCanvas = canvas->geometry().contains(event->position().toPoint());
        if (onCanvas)
            sendToCanvas(*canvas, *event);
    }
}

bool EditorCanvas::passToCanvas(QMouseEvent& event)
{
    AnnotationCanvas* canvas = this->canvas();
    // While m_forwarding is set the pointer may be anywhere: Qt keeps delivering a drag to the
    // widget that was pressed, which is this host, so the canvas would otherwise miss moves and
    // the release outside its geometry.
    if (!canvas || !canvas->isVisible() ||
        !(m_forwarding || canvas->geometry().contains(event.position().toPoint())))
        return false;
    event.setAccepted(sendToCanvas(*canvas, event));
    return true;
}

bool EditorCanvas::sendToCanvas(AnnotationCanvas& canvas, const QMouseEvent& event)
{
    if (isLeftPress(event))
        m_forwarding = true;
    else if (event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton)
        m_forwarding = false;
    // Positions are in the host's coordinates and are mapped at sending time, so kept events use
    // the geometry the canvas has now, not the one at the press.
    const QPointF at = canvas.mapFrom(this, event.position());
    QMouseEvent passed(event.type(), at, event.globalPosition(), event.button(), event.buttons(),
                       event.modifiers());
    QApplication::sendEvent(&canvas, &passed);
    return passed.isAccepted();
}

void EditorCanvas::hideCanvas()
{
    if (AnnotationCanvas* canvas = this->canvas())
        canvas->hide();
}

void EditorCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_showsBackground)
        painter.fillRect(rect(), InterfaceStyle::underPageBackground(palette()));
    // The spinner is started and stopped from painting, so a change of presentation reaches it
    // through the update() that ends relayout.
    if (m_choice.presentation == Presentation::Loading)
        BusySpinner::shared().paint(painter, QRectF(rect()).center(), *this);
    else
        BusySpinner::shared().stop(*this);
    switch (m_choice.presentation) {
    case Presentation::Loading:
    case Presentation::FileMissing:
        break;
    case Presentation::Preview:
        painter.drawPixmap(m_contentRect, m_preview, QRectF(m_preview.rect()));
        break;
    // Only the shadow is drawn here; the canvas widget lies over the same rectangle.
    case Presentation::PlainCanvas: {
        QPainterPath shot;
        shot.addRect(m_contentRect);
        m_shotShadow.paint(painter, shot);
        break;
    }
    // The overlay given to the canvas was computed for this same shown size, so backdrop and marks
    // line up only while both use m_contentRect.
    case Presentation::BeautifiedCanvas:
        painter.drawPixmap(m_contentRect, m_backdrop, QRectF(m_backdrop.rect()));
        break;
    }
}
