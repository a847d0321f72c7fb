#pragma once

// The welcome shown over the main window: six pages (welcome, capture shortcuts, markup, beautify,
// library, the permission to read the screen) under a footer of Skip, page dots, Back and the
// primary button ("Next", on the last page "Start Capturing"). Pages slide in from the trailing
// edge while fading in, Back included. Return presses the primary button; Esc does nothing: Skip,
// the window manager's close button (as Skip) and "Start Capturing" end it, through `onFinish`, and
// the presenter then closes it with dismiss(). GUI thread only.

#include <QDialog>
#include <functional>

class HotkeyManager;
class PageTransition;
class QPushButton;
class QStackedWidget;
class ScreenPermission;

class OnboardingView final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int pageCount = 6;

    // The permission page shows `permission`, and the pages the keys of `hotkeys` (by default the
    // application's).
    explicit OnboardingView(std::function<void()> onFinish, QWidget* parent = nullptr,
                            ScreenPermission* permission = nullptr, HotkeyManager* hotkeys = nullptr);

    int page() const { return m_page; }
    QWidget* currentPage() const;
    QPushButton& skipButton() const { return *m_skip; }
    QPushButton& backButton() const { return *m_back; }
    QPushButton& primaryButton() const { return *m_primary; }

    // Closes it for good (the presenter, once onboarding ended).
    void dismiss();
    // Esc does nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(int page);
    void updateFooter();
    void advance();

    std::function<void()> m_onFinish;
    QStackedWidget* m_pages;
    PageTransition* m_transition;
    QWidget* m_dots;
    QPushButton* m_skip;
    QPushButton* m_back;
    QPushButton* m_primary;
    int m_page = 0;
    bool m_dismissing = false;
};
