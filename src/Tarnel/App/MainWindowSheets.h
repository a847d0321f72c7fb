#pragma once

// The main window's two sheets, kept in step with the application state: the import sheet while
// `showImport` is set and onboarding while `showOnboarding` is set. A flag raised while the window
// is hidden is presented when the window shows. Each sheet is a window-modal dialog opened with
// open() (a nested event loop would let a hot-key capture re-enter). Closing the import sheet writes
// false into `showImport`; onboarding's end stores "hasCompletedOnboarding" and clears
// `showOnboarding`; a flag turned false closes its sheet. Ctrl+Q quits from either sheet, and a quit
// closes onboarding as its Skip does. GUI thread only.

#include <QObject>
#include <QPointer>

class ImportSheet;
class OnboardingView;
class QWidget;

class MainWindowSheets final : public QObject
{
    Q_OBJECT

public:
    // Presents the sheets over `view`'s window; owned by `view`.
    explicit MainWindowSheets(QWidget& view);

    // The sheets shown now, or null.
    ImportSheet* importSheet() const;
    OnboardingView* onboarding() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followImport();
    void followOnboarding();
    QWidget& window() const;

    QWidget& m_view;
    QPointer<ImportSheet> m_import;
    QPointer<OnboardingView> m_onboarding;
};
