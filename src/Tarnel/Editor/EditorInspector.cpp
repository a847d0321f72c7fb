/*
 * Builds the editor's side panel: a tab switch, the annotation toolbar or the Beautify panel below
 * it, and an optional footer with the save status and the revert button. The session holds the
 * state: clicks call its setters, and its signals come back to update the buttons, the toolbar and
 * the visible tab. Since signals report only changes, each part is also filled once when it is
 * built. Reverting goes through a confirmation box, then the library, then a reload of the
 * session.
 */
#include "EditorInspector.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Editor/AnnotationToolbar.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Tab = EditorSession::InspectorTab;
using enum AnnotationTool;

// Spacings and sides are in view points; the symbol's pixmap is scaled to the screen's pixel ratio
// separately.
constexpr int padding = 12;
constexpr int footerSpacing = 6;
constexpr int statusSymbolSide = 12;
constexpr int statusSymbolSpacing = 4;

} // namespace

// Saving is tested first, so a session that is both saving and dirty reads "Saving…" until the
// save ends.
EditorInspector::SaveStatus EditorInspector::saveStatus(bool isSaving, bool isDirty)
{
    if (isSaving)
        return {QStringLiteral("Saving…"), QStringLiteral("arrow.triangle.2.circlepath")};
    if (isDirty)
        return {QStringLiteral("Edited, saves when you pause"), QStringLiteral("pencil.circle")};
    return {QStringLiteral("All changes saved"), QStringLiteral("checkmark.circle")};
}

EditorInspector::EditorInspector(EditorSession& session, bool showsSaveControls, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTabSwitch());
    layout->addWidget(InterfaceStyle::horizontalDivider());

    // The toolbar and the Beautify area share this layout, with one of them visible at a time. Its
    // stretch of 1 takes the spare height, which holds the footer at the bottom.
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new AnnotationToolbar({Pen, Arrow, Rectangle, Text, Underline, Strike, Eraser},
                                      {Highlight, Blur, Pixel, Blend, Redact});
    m_contentLayout->addWidget(m_toolbar);
    layout->addLayout(m_contentLayout, 1);
    connectToolbar();

    // Without the footer its label, symbol and revert button are never created. The methods that
    // use them are connected and called only from makeFooter, and new callers have to respect
    // that.
    if (showsSaveControls) {
        layout->addWidget(InterfaceStyle::horizontalDivider());
        layout->addWidget(makeFooter());
    }

    connect(&m_session, &EditorSession::tabChanged, this, &EditorInspector::showTab);
    // The session may already be on either tab, so the switch and the content are brought into
    // line now rather than at the first change.
    showTab();
}

QWidget* EditorInspector::makeTabSwitch()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    // The ids are the tab's enum values, so a click is cast back to a tab and showTab finds the
    // button the same way.
    m_tabButtons = new QButtonGroup(this);
    m_tabButtons->setExclusive(true);
    for (const Tab tab : allCases<Tab>()) {
        auto* button = new QPushButton(rawValue(tab));
        button->setCheckable(true);
        CanvasFocus::leaveOnClick(*button);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_tabButtons->addButton(button, static_cast<int>(tab));
        layout->addWidget(button);
    }
    // idClicked comes from clicks but not from setChecked, so showTab can check a button without
    // running chooseTab again.
    connect(m_tabButtons, &QButtonGroup::idClicked, this,
            [this](int id) { chooseTab(static_cast<Tab>(id)); });
    return row;
}

QWidget* EditorInspector::makeFooter()
{
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(footerSpacing);

    auto* status = new QHBoxLayout;
    status->setSpacing(statusSymbolSpacing);
    // This stretch and the one after the text keep symbol and text together in the middle as the
    // text changes length.
    status->addStretch();
    m_statusSymbol = new QLabel;
    m_statusSymbol->setFixedSize(statusSymbolSide, statusSymbolSide);
    status->addWidget(m_statusSymbol);
    m_statusText = InterfaceStyle::captionLabel(QString(), Qt::AlignCenter, nullptr);
    // One line: a wrapping label between stretches is given too little width and breaks early.
    m_statusText->setWordWrap(false);
    m_statusText->setObjectName(QStringLiteral("saveStatus"));
    status->addWidget(m_statusText);
    status->addStretch();
    layout->addLayout(status);

    m_revertButton = new QPushButton(QStringLiteral("Revert to Original"));
    CanvasFocus::leaveOnClick(*m_revertButton);
    m_revertButton->setFlat(true);
    m_revertButton->setCursor(Qt::PointingHandCursor);
    m_revertButton->setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Caption));
    // The link colour is put in the button text's role, which makes the flat button look like a
    // link.
    QPalette linkColours = m_revertButton->palette();
    linkColours.setColor(QPalette::ButtonText, linkColours.color(QPalette::Link));
    m_revertButton->setPalette(linkColours);
    connect(m_revertButton, &QPushButton::clicked, this, &EditorInspector::confirmRevert);
    layout->addWidget(m_revertButton, 0, Qt::AlignHCenter);
    // Its room is kept while it is hidden, so that the first save does not push the palette up.
    QSizePolicy keptRoom = m_revertButton->sizePolicy();
    keptRoom.setRetainSizeWhenHidden(true);
    m_revertButton->setSizePolicy(keptRoom);

    // Whether anything is unsaved has no signal of its own: it follows these.
    for (const auto signal : {&EditorSession::layersChanged, &EditorSession::beautifyChanged,
                              &EditorSession::isSavingChanged, &EditorSession::undoStackChanged})
        connect(&m_session, signal, this, &EditorInspector::showSaveStatus);
    showSaveStatus();
    // The session can be without a screenshot; then there is nothing to watch, and the call below
    // leaves the button hidden.
    if (Screenshot* screenshot = m_session.screenshot()) {
        connect(screenshot, &Screenshot::originalBackupPathChanged, this, &EditorInspector::showRevertButton);
        connect(screenshot, &QObject::destroyed, this, &EditorInspector::showRevertButton);
    }
    showRevertButton();
    return footer;
}

// Connects both directions: the session's changes set the toolbar's display, and the toolbar's
// choices call the session. A change made anywhere else, such as an undo from outside the toolbar,
// therefore shows here too.
void EditorInspector::connectToolbar()
{
    EditorSession& session = m_session;
    AnnotationToolbar& toolbar = *m_toolbar;
    // The captured names are references to the session and the toolbar themselves, not to locals
    // of this function, so the lambda stays valid after it returns.
    const auto showUndoState = [&session, &toolbar] {
        toolbar.setCanUndo(session.undoStack().canUndo());
        toolbar.setCanRedo(session.undoStack().canRedo());
    };
    connect(&session, &EditorSession::toolChanged, &toolbar,
            [&session, &toolbar] { toolbar.setSelectedTool(session.tool()); });
    connect(&session, &EditorSession::colorChanged, &toolbar,
            [&session, &toolbar] { toolbar.setSelectedColor(session.color()); });
    connect(&session, &EditorSession::lineWidthChanged, &toolbar,
            [&session, &toolbar] { toolbar.setLineWidth(session.lineWidth()); });
    connect(&session, &EditorSession::undoStackChanged, &toolbar, showUndoState);
    // The first values are set before the toolbar's own signals are connected, so filling the
    // toolbar cannot write anything back to the session.
    toolbar.setSelectedTool(session.tool());
    toolbar.setSelectedColor(session.color());
    toolbar.setLineWidth(session.lineWidth());
    showUndoState();

    connect(&toolbar, &AnnotationToolbar::toolChosen, &session, &EditorSession::setTool);
    // Through setColor, so that a selected text takes the colour too.
    connect(&toolbar, &AnnotationToolbar::colorChosen, &session, &EditorSession::setColor);
    connect(&toolbar, &AnnotationToolbar::lineWidthChosen, &session, &EditorSession::setLineWidth);
    connect(&toolbar, &AnnotationToolbar::undoRequested, &session, &EditorSession::undo);
    connect(&toolbar, &AnnotationToolbar::redoRequested, &session, &EditorSession::redo);
}

// Runs for clicks on the switch only. It leaves the display alone: setTab makes the session report
// the change, and showTab follows that. A tab set directly on the session shows without the
// starter look being applied here.
void EditorInspector::chooseTab(Tab tab)
{
    // Both assignments ask for a render; the session merges them into one of the starter look.
    if (tab == Tab::Beautify && m_session.beautify().isIdentity())
        m_session.setBeautify(BeautifyPresets::starter());
    m_session.setTab(tab);
}

void EditorInspector::showTab()
{
    const Tab tab = m_session.tab();
    // Needed when the tab was changed by something other than a click; the exclusive group
    // unchecks the other button.
    m_tabButtons->button(static_cast<int>(tab))->setChecked(true);
    if (tab == Tab::Annotate) {
        // Forgotten at once, so that a return to Beautify in this same turn makes a new panel.
        if (m_beautifyArea) {
            // deleteLater waits for the event loop, so the area is hidden first; otherwise it
            // would still take up room beside the toolbar until then.
            m_beautifyArea->hide();
            m_beautifyArea->deleteLater();
            m_beautifyArea = nullptr;
        }
        m_toolbar->show();
        return;
    }
    m_toolbar->hide();
    // Already on Beautify: the existing panel stays, with whatever state its controls have. A new
    // one is built only after a visit to Annotate has dropped the old.
    if (m_beautifyArea)
        return;
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(padding, padding, padding, padding);
    // At the top at its own height: the selected setting's controls follow the buttons, and the
    // room left below stays empty.
    layout->addWidget(new BeautifyPanel(m_session, false), 0, Qt::AlignTop);
    layout->addStretch();
    m_beautifyArea = new SteadyScrollArea;
    CanvasFocus::neverTake(*m_beautifyArea);
    m_beautifyArea->setWidget(padded);
    m_contentLayout->addWidget(m_beautifyArea);
}

void EditorInspector::showSaveStatus()
{
    const SaveStatus status = saveStatus(m_session.isSaving(), m_session.isDirty());
    m_statusText->setText(status.text);
    // With the ratio passed in, a 12-point symbol is drawn with 24 pixels a side on a screen of
    // ratio 2 and stays sharp.
    m_statusSymbol->setPixmap(SymbolIcon::icon(status.symbol, InterfaceStyle::secondary(palette()))
                                  .pixmap(QSize(statusSymbolSide, statusSymbolSide), devicePixelRatioF()));
}

void EditorInspector::showRevertButton()
{
    const Screenshot* screenshot = m_session.screenshot();
    // Offered only when the screenshot has a backup path for its original; the button hides again
    // when that path or the screenshot goes away.
    m_revertButton->setVisible(screenshot && screenshot->originalBackupPath());
}

void EditorInspector::confirmRevert()
{
    // One box at a time: a request made while another is pending is ignored.
    if (m_revertConfirmation)
        return;
    m_revertConfirmation = new QMessageBox(this);
    m_revertConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_revertConfirmation->setWindowModality(Qt::WindowModal);
    m_revertConfirmation->setText(QStringLiteral("Revert to the original screenshot?"));
    m_revertConfirmation->setInformativeText(
        QStringLiteral("All saved edits to this screenshot are discarded."));
    QPushButton* revertButton =
        m_revertConfirmation->addButton(QStringLiteral("Revert"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Return out of habit discards nothing.
    m_revertConfirmation->setDefaultButton(m_revertConfirmation->addButton(QMessageBox::Cancel));
    connect(m_revertConfirmation, &QMessageBox::buttonClicked, this,
            [this, revertButton](QAbstractButton* clicked) {
                // Compared by pointer, so Cancel or any other way of closing the box changes
                // nothing.
                if (clicked == revertButton)
                    revert();
            });
    // open() returns at once instead of running its own event loop; the answer arrives through
    // buttonClicked.
    m_revertConfirmation->open();
}

void EditorInspector::revert()
{
    // Fetched again rather than carried over from the click, since the session may have lost its
    // screenshot while the box was open.
    Screenshot* screenshot = m_session.screenshot();
    if (!screenshot)
        return;
    try {
        // A failure is shown to the user and returns before the reload, so the session keeps what
        // it has in memory.
        LibraryService::revert(*screenshot);
    } catch (const QuilloryError& error) {
        AppState::shared().flash(QStringLiteral("Couldn't revert: ") + error.description());
        return;
    }
    // The library has changed the stored screenshot behind the session's back, so the session has
    // to read it anew; without this the editor would go on showing the discarded edits.
    m_session.load();
    AppState::shared().flash(QStringLiteral("Reverted to original"));
}
