/*
 * Builds a row of buttons that drive an editing session and show its state. A click on a tool,
 * Beautify, undo or redo goes to the session and leaves the buttons' looks alone; the session's
 * change signals then call showTools(), showHistory() or attachShortcuts(), which read the state
 * afresh. A change made elsewhere in the session therefore shows here in the same way. The session
 * is held by reference and must stay alive while the toolbar is in use.
 */
#include "MarkupToolbar.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Editor/AnnotationToolDisplay.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/QuickEdit/ColorCircleButton.h"
#include "Tarnel/QuickEdit/ColorPopover.h"
#include "Tarnel/QuickEdit/MarkupCircleButton.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace {

using enum AnnotationTool;
using Tab = EditorSession::InspectorTab;

constexpr int spacing = 2;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr qreal capsuleFill = 0.06;
constexpr QSize historyFrame(30, 32);
constexpr int historySymbolSide = 14;
constexpr QSize toolFrame(30, 32);
constexpr QSize beautifyFrame(32, 32);
constexpr int toolSymbolSide = 15;
constexpr int colorFrameSide = 32;
constexpr int colorCircleSide = 20;
constexpr qreal colorRimWidth = 2;
constexpr qreal colorRimOpacity = 0.85;
constexpr int separatorHeight = 18;
constexpr int separatorPadding = 4;

QKeySequence undoKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Z);
}

QKeySequence redoKeys()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

// Made without a parent, since the layout it is added to gives it to the toolbar. Each gap needs a
// separator of its own, because a widget can take only one place in a layout.
StripDivider* separator()
{
    return new StripDivider(separatorHeight, separatorPadding);
}

} // namespace

// The one source for the tool buttons: the constructor makes them in this order and puts a
// separator before each group. A tool left out here has no button, and toolButton() cannot be
// asked for it.
const std::array<std::vector<AnnotationTool>, 4>& MarkupToolbar::groups()
{
    static const std::array<std::vector<AnnotationTool>, 4> groups{{
        {Pen, Arrow, Rectangle, Text},
        {Highlight, Underline, Strike},
        {Blur, Pixel, Blend, Redact},
        {Eraser},
    }};
    return groups;
}

MarkupToolbar::MarkupToolbar(EditorSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(spacing);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);

    m_undo = makeHistoryButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"), undoKeys());
    connect(m_undo, &QToolButton::clicked, &session, &EditorSession::undo);
    layout->addWidget(m_undo);
    layout->addWidget(separator());

    m_colorButton = new ColorCircleButton(session.color(), colorFrameSide, colorCircleSide,
                                          QPen(QColor::fromRgbF(1, 1, 1, colorRimOpacity), colorRimWidth));
    m_colorButton->setToolTip(QStringLiteral("Color"));
    m_colorButton->setAccessibleName(QStringLiteral("Color"));
    connect(m_colorButton, &QAbstractButton::clicked, this, &MarkupToolbar::toggleColors);
    layout->addWidget(m_colorButton);

    for (const std::vector<AnnotationTool>& group : groups()) {
        layout->addWidget(separator());
        for (const AnnotationTool tool : group) {
            auto* button =
                new MarkupCircleButton(AnnotationToolDisplay::icon(tool), AnnotationToolDisplay::label(tool),
                                       toolFrame, toolSymbolSide);
            // The tool is captured by value, as the lambda outlives the loop variable.
            connect(button, &QAbstractButton::clicked, this, [this, tool] { chooseTool(tool); });
            layout->addWidget(button);
            m_tools.emplace_back(tool, button);
        }
    }
    layout->addWidget(separator());

    m_beautify = new MarkupCircleButton(QStringLiteral("sparkles"),
                                        QStringLiteral("Beautify: backgrounds, frames and mockups"),
                                        beautifyFrame, toolSymbolSide);
    connect(m_beautify, &QAbstractButton::clicked, this, &MarkupToolbar::chooseBeautify);
    layout->addWidget(m_beautify);
    layout->addWidget(separator());

    m_redo = makeHistoryButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo"), redoKeys());
    connect(m_redo, &QToolButton::clicked, &session, &EditorSession::redo);
    layout->addWidget(m_redo);

    // Three signals lead to showTools(), because the highlights depend on the tool and the tab
    // together, and the Beautify accent on the look.
    connect(&session, &EditorSession::toolChanged, this, &MarkupToolbar::showTools);
    connect(&session, &EditorSession::tabChanged, this, &MarkupToolbar::showTools);
    connect(&session, &EditorSession::beautifyChanged, this, &MarkupToolbar::showTools);
    connect(&session, &EditorSession::undoStackChanged, this, &MarkupToolbar::showHistory);
    connect(&session, &EditorSession::isEditingTextChanged, this, &MarkupToolbar::attachShortcuts);
    connect(&session, &EditorSession::colorChanged, this,
            [this] { m_colorButton->setColour(m_session.color()); });
    // The signals tell only of later changes, so the state the session already has is shown once
    // here. This comes last because the three methods use buttons made above.
    showTools();
    showHistory();
    attachShortcuts();
}

QToolButton* MarkupToolbar::makeHistoryButton(const QString& symbol, const QString& name,
                                              const QKeySequence& keys)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setFixedSize(historyFrame);
    button->setIconSize(QSize(historySymbolSide, historySymbolSide));
    button->setIcon(SymbolIcon::icon(symbol));
    button->setAccessibleName(name);
    // The keys are only named here; attachShortcuts() sets them. The tooltip thus goes on naming
    // them while they are detached.
    button->setToolTip(QStringLiteral("%1 (%2)").arg(name, keys.toString(QKeySequence::NativeText)));
    return button;
}

MarkupCircleButton& MarkupToolbar::toolButton(AnnotationTool tool) const
{
    // The tool must be one of those in groups(): the result of the search is used without a test
    // for the end.
    const auto found =
        std::find_if(m_tools.begin(), m_tools.end(), [&](const auto& entry) { return entry.first == tool; });
    return *found->second;
}

ColorPopover* MarkupToolbar::colorPopover() const
{
    // A popover that exists but is hidden counts as closed. The QPointer covers one that has been
    // deleted.
    return m_colorPopover && m_colorPopover->isVisible() ? m_colorPopover.data() : nullptr;
}

void MarkupToolbar::chooseTool(AnnotationTool tool)
{
    // The tab is changed first, so that a tool chosen from the Beautify tab is used on the
    // Annotate tab.
    m_session.setTab(Tab::Annotate);
    // Asked before setTool() is called: the first tap on Text only selects it, and the next one
    // adds a text.
    if (tool == Text && m_session.tool() == Text)
        m_session.insertTextAtCenter();
    else
        m_session.setTool(tool);
}

void MarkupToolbar::chooseBeautify()
{
    // The starter look goes in only where there is no look yet; one already set is kept, and the
    // click just opens its tab.
    if (m_session.beautify().isIdentity())
        m_session.setBeautify(BeautifyPresets::starter());
    m_session.setTab(Tab::Beautify);
}

void MarkupToolbar::toggleColors()
{
    if (colorPopover()) {
        m_colorPopover->close();
        return;
    }
    // Made on the first click and used again while it exists. Should it have been deleted
    // meanwhile, the pointer is null and a new one is made.
    if (!m_colorPopover)
        m_colorPopover = new ColorPopover(m_session, this);
    m_colorPopover->showFrom(*m_colorButton, *this);
}

void MarkupToolbar::showTools()
{
    const bool annotating = m_session.tab() == Tab::Annotate;
    // Setting every button clears the old highlight along with showing the new one; setSelected()
    // ignores buttons whose state stays the same, so only those that differ repaint.
    for (const auto& [tool, button] : m_tools)
        button->setSelected(annotating && m_session.tool() == tool);
    // Beautify is accented for a look that is set, on whichever tab, and is not filled like the
    // chosen tool.
    m_beautify->setAccented(!m_session.beautify().isIdentity());
}

void MarkupToolbar::showHistory()
{
    m_undo->setEnabled(m_session.undoStack().canUndo());
    m_redo->setEnabled(m_session.undoStack().canRedo());
}

void MarkupToolbar::attachShortcuts()
{
    const bool keysToTheTextField = m_session.isEditingText();
    // An empty key sequence removes the shortcut from the button. Whether the button is enabled is
    // left to showHistory(), so clicks do not depend on the text field.
    m_undo->setShortcut(keysToTheTextField ? QKeySequence() : undoKeys());
    m_redo->setShortcut(keysToTheTextField ? QKeySequence() : redoKeys());
}

void MarkupToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    QPainterPath shape;
    // A radius of half the height makes both ends half circles: a row of 32 with 4 above and below
    // is 40 high, which gives 20.
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, InterfaceStyle::primary(palette(), capsuleFill));
}
