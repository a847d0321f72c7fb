/*
 * Opens and closes two dialogs as two flags of AppState change. The flags' signals and the view's
 * Show event run the same two functions, which compare a flag with the sheet's guarded pointer and
 * do nothing when they already agree. A closed sheet deletes itself, which empties its pointer and
 * makes room for a new one.
 */
#include "MainWindowSheets.h"

#include "Tarnel/App/MenuActions.h"
#include "Tarnel/App/OnboardingView.h"
#include "Tarnel/Library/ImportSheet.h"
#include "Tarnel/Shared/AppState.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace {

void finishOnboarding()
{
    // MainWindowView reads this setting at each show and would raise the flag again without it.
    QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    AppState::shared().setShowOnboarding(false);
}

// A sheet holds the window's keys while it shows: Ctrl+Q quits from it as from the window.
void takeQuitKey(QWidget& sheet)
{
    sheet.addAction(MenuActions::quit(&sheet, true));
}

} // namespace

MainWindowSheets::MainWindowSheets(QWidget& view) : QObject(&view), m_view(view)
{
    view.installEventFilter(this);
    AppState& state = AppState::shared();
    connect(&state, &AppState::showImportChanged, this, &MainWindowSheets::followImport);
    connect(&state, &AppState::showOnboardingChanged, this, &MainWindowSheets::followOnboarding);
}

ImportSheet* MainWindowSheets::importSheet() const
{
    return m_import;
}

OnboardingView* MainWindowSheets::onboarding() const
{
    return m_onboarding;
}

bool MainWindowSheets::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view && event->type() == QEvent::Show) {
        followImport();
        followOnboarding();
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowSheets::followImport()
{
    if (!AppState::shared().showImport()) {
        if (m_import)
            m_import->done(QDialog::Accepted);
        return;
    }
    // While the view is hidden the flag stays set, and the Show event tries again.
    if (m_import || !m_view.isVisible())
        return;
    m_import = new ImportSheet(&window());
    m_import->setAttribute(Qt::WA_DeleteOnClose);
    takeQuitKey(*m_import);
    // However the sheet closes, the flag must not stay set with no sheet behind it.
    connect(m_import, &QDialog::finished, this, [] { AppState::shared().setShowImport(false); });
    m_import->open();
}

void MainWindowSheets::followOnboarding()
{
    if (!AppState::shared().showOnboarding()) {
        if (m_onboarding)
            m_onboarding->dismiss();
        return;
    }
    if (m_onboarding || !m_view.isVisible())
        return;
    m_onboarding = new OnboardingView(finishOnboarding, &window());
    m_onboarding->setAttribute(Qt::WA_DeleteOnClose);
    takeQuitKey(*m_onboarding);
    m_onboarding->open();
}

// Looked up at each use, since the view is put into its window only after this object is made.
QWidget& MainWindowSheets::window() const
{
    return *m_view.window();
}
