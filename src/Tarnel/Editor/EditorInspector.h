#pragma once

// The sidebar of the editor page: the switch between the session's Annotate and Beautify tabs, under
// it the tool palette or the look's inspector, and at the bottom (when the host asks for it) the save
// status and "Revert to Original".
//
// It works on the session alone and follows its signals in place. Choosing Beautify while the look
// is the plain one applies the starter look first, every time, not only the first: a user who turned
// every option off again gets it back. The look's inspector is made afresh each time Beautify is
// shown, so its own view state starts anew; the previous one is deleted later, never inside the
// session's signal that ended it.
//
// A revert asks first in a window-modal box that never blocks in a nested event loop; it runs at
// once, also during a background save of the screenshot: the revert makes that save write nothing,
// and the reload that follows makes its end leave the session alone. GUI thread only.

#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/SteadyScrollArea.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class AnnotationToolbar;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

class EditorInspector final : public QWidget
{
    Q_OBJECT

public:
    // What the footer says about saving, with its symbol.
    struct SaveStatus
    {
        QString text;
        QString symbol;

        friend bool operator==(const SaveStatus&, const SaveStatus&) = default;
    };
    // A running save wins over unsaved changes, which win over "All changes saved".
    static SaveStatus saveStatus(bool isSaving, bool isDirty);

    EditorInspector(EditorSession& session, bool showsSaveControls, QWidget* parent = nullptr);

    // The switch's choice: Beautify on the plain look applies the starter look before the tab.
    void chooseTab(EditorSession::InspectorTab tab);

    // The palette, shown on the Annotate tab.
    AnnotationToolbar& toolbar() const { return *m_toolbar; }
    // The scroll area holding the look's inspector while the Beautify tab is shown.
    SteadyScrollArea* beautifyArea() const { return m_beautifyArea; }
    // The revert confirmation while it is open.
    QMessageBox* revertConfirmation() const { return m_revertConfirmation; }

private:
    QWidget* makeTabSwitch();
    QWidget* makeFooter();
    void connectToolbar();
    void showTab();
    void showSaveStatus();
    void showRevertButton();
    void confirmRevert();
    void revert();

    EditorSession& m_session;
    QButtonGroup* m_tabButtons = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    AnnotationToolbar* m_toolbar = nullptr;
    QPointer<SteadyScrollArea> m_beautifyArea;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
    QPushButton* m_revertButton = nullptr;
    QPointer<QMessageBox> m_revertConfirmation;
};
