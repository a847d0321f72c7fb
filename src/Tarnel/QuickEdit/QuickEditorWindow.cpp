#include "QuickEditorWindow.h"

#include "QuilloryCore/Image/LargeBuffer.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/QuickEdit/BrushSizeDot.h"
#include "Tarnel/QuickEdit/BrushSizeSlider.h"
#include "Tarnel/QuickEdit/MarkupToolbar.h"
#include "Tarnel/QuickEdit/QuickEditorCard.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/PanelWindow.h"
#include "Tarnel/Shared/ProminentButton.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <utility>

namespace {

constexpr int canvasSidePadding = 64;
constexpr int sliderLeft = 28;

} // namespace

QuickEditorWindow::QuickEditorWindow(EditorSession& session, Actions actions)
    : m_session(session), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A dialog keeps the size it is given and floats where the window manager tiles ordinary windows
    // (sway would give it half the screen and squeeze the main window beside it).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // paintEvent() covers the whole window: a background fill first would be one more pass over a
    // fresh window buffer, as large as the screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(900, 600);
    markAsPanel(*this);

    auto* card = new QuickEditorCard;
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setSpacing(10);
    m_cardLayout->addWidget(makeButtonRow(), 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeEditingArea(), 1);
    layout->addWidget(card, 0, Qt::AlignHCenter);

    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { m_actions.onCancel(); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        new QShortcut(keys, this, [this] { m_actions.onDone(); });
    // Esc belongs to an open text field.
    connect(&m_session, &EditorSession::isEditingTextChanged, this,
            [this] { m_escape->setEnabled(!m_session.isEditingText()); });
    connect(&m_session, &EditorSession::tabChanged, this, [this] { showTab(); });
    showTab();
}

void QuickEditorWindow::setBackdrop(const QImage& backdrop)
{
    m_backdrop = backdrop;
    update();
}

MarkupToolbar* QuickEditorWindow::toolbar() const
{
    return m_toolbar;
}

BeautifyPanel* QuickEditorWindow::beautifyPanel() const
{
    return m_beautifyPanel;
}

QWidget* QuickEditorWindow::makeEditingArea()
{
    m_area = new QWidget;
    auto* layout = new QHBoxLayout(m_area);
    layout->setContentsMargins(canvasSidePadding, 0, canvasSidePadding, 0);
    layout->addWidget(new EditorCanvas(m_session, false));

    m_slider = new BrushSizeSlider(m_area);
    m_slider->setValue(m_session.lineWidth());
    m_dot = new BrushSizeDot(m_area);
    m_dot->setTool(m_session.tool());
    m_dot->setColor(m_session.color());
    m_dot->setValue(m_session.lineWidth());
    connect(m_slider, &BrushSizeSlider::valueChosen, &m_session, &EditorSession::setLineWidth);
    connect(m_slider, &BrushSizeSlider::draggingChanged, m_dot, &BrushSizeDot::setShown);
    connect(m_slider, &BrushSizeSlider::knobMoved, this, [this] { m_dot->placeBeside(*m_slider); });
    connect(&m_session, &EditorSession::lineWidthChanged, this, [this] {
        m_slider->setValue(m_session.lineWidth());
        m_dot->setValue(m_session.lineWidth());
    });
    connect(&m_session, &EditorSession::toolChanged, this, [this] { m_dot->setTool(m_session.tool()); });
    connect(&m_session, &EditorSession::colorChanged, this, [this] { m_dot->setColor(m_session.color()); });
    m_area->installEventFilter(this);
    return m_area;
}

QWidget* QuickEditorWindow::makeButtonRow()
{
    m_row = new QWidget;
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);

    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_actions.onCancel(); });

    m_copy = new QToolButton;
    m_copy->setText(tr("Copy"));
    // White would vanish on the light card: the secondary text colour reads on either scheme.
    m_copy->setIcon(SymbolIcon::icon(QStringLiteral("doc.on.doc"), InterfaceStyle::secondary(palette())));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(tr("Copy to clipboard without closing"));
    connect(m_copy, &QToolButton::clicked, this, [this] { m_actions.onCopy(); });

    // "&&": a single ampersand would mark "C" as a mnemonic and show "Done _Copy".
    m_done = new ProminentButton(tr("Done && Copy"));
    m_done->setToolTip(tr("Save to your library, copy to the clipboard and close (%1)")
                           .arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)));
    connect(m_done, &QPushButton::clicked, this, [this] { m_actions.onDone(); });

    row->addWidget(m_cancel);
    row->addStretch();
    row->addWidget(m_copy);
    row->addWidget(m_done);
    return m_row;
}

// The toolbar and the inspector follow the tab; a fresh compact inspector each time it is shown.
void QuickEditorWindow::showTab()
{
    const bool beautify = m_session.tab() == EditorSession::InspectorTab::Beautify;
    if (beautify && !m_beautifyPanel) {
        if (m_toolbar)
            std::exchange(m_toolbar, nullptr)->deleteLater();
        m_beautifyPanel = new BeautifyPanel(
            m_session, true, [this] { m_session.setTab(EditorSession::InspectorTab::Annotate); });
        m_beautifyPanel->setFixedWidth(beautifyRowWidth);
        m_cardLayout->insertWidget(0, m_beautifyPanel, 0, Qt::AlignHCenter);
    } else if (!beautify && !m_toolbar) {
        // Later: this may run inside the inspector's own Markup button.
        if (m_beautifyPanel)
            std::exchange(m_beautifyPanel, nullptr)->deleteLater();
        m_toolbar = new MarkupToolbar(m_session);
        m_cardLayout->insertWidget(0, m_toolbar, 0, Qt::AlignHCenter);
    }
    m_row->setFixedWidth(beautify ? beautifyRowWidth : annotateRowWidth);
    m_slider->setVisible(!beautify);
    if (beautify)
        m_dot->setShown(false);
}

void QuickEditorWindow::placeSlider()
{
    const QSize size = m_slider->sizeHint();
    m_slider->setGeometry(sliderLeft, (m_area->height() - size.height()) / 2, size.width(), size.height());
    m_dot->setGeometry(m_area->rect());
    m_dot->placeBeside(*m_slider);
    m_slider->raise();
}

bool QuickEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        placeSlider();
    return QWidget::eventFilter(watched, event);
}

void QuickEditorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backdrop.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Stretched as it is drawn, without smoothing: a copy scaled to the window would be a fresh
    // picture as large as the screen, whose memory alone stalls a 5K screen's first paint for a
    // tenth of a second, and nearest pixels of a picture this blurred look the same as smoothed ones.
    painter.drawImage(rect(), m_backdrop);
}

QFuture<void> QuickEditorWindow::prepareBuffer()
{
    winId();
    QBackingStore* store = backingStore();
    if (!store)
        return QtFuture::makeReadyFuture();
    store->resize(size());
    // Only a buffer in this process's memory, as the X11 one is; others are made at the first paint.
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return QtFuture::makeReadyFuture();
    const auto& image = *static_cast<const QImage*>(device);
    auto* memory = const_cast<uchar*>(image.constBits());
    const auto bytes = std::size_t(image.sizeInBytes());
    // Not the global pool, which the shot's copies may fill.
    static auto* const faulting = new QThreadPool;
    return QtConcurrent::run(faulting, [memory, bytes] { LargeBuffer::faultIn(memory, bytes); });
}

void QuickEditorWindow::closeForced()
{
    m_forced = true;
    close();
}

void QuickEditorWindow::closeEvent(QCloseEvent* event)
{
    if (!m_forced && m_actions.shouldClose && !m_actions.shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}
