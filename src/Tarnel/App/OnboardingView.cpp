/*
 * Keeps a fixed run of pages in a stacked widget, with m_page as the one index that the stack, the
 * footer and the dots follow. The buttons lead to showPage(), which pictures the old page,
 * switches, refreshes the footer and hands both pictures to the transition. Ending takes two
 * steps: Skip, the last page's primary button or a close calls m_onFinish, which must be callable,
 * and the window goes only when dismiss() is called.
 */
#include "OnboardingView.h"

#include "Tarnel/App/OnboardingPages.h"
#include "Tarnel/App/PageTransition.h"
#include "Tarnel/App/PermissionPage.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr QSize viewSize(660, 560);

// The dots under the pages: the current one accent and 18 wide, the others primary at 20 % and 7.
class PageDots final : public QWidget
{
public:
    // m_dots is declared before m_page, so this reference is bound before the number is
    // initialised; the constructor may keep it but must not read it.
    explicit PageDots(const int& page) : m_page(page) { setFixedSize(sizeHint()); }

    // One dot is wide whatever the page, so the total stays the same: 18 + 5 * (7 + 7) = 88 wide
    // and 7 high.
    QSize sizeHint() const override
    {
        return {wide + (OnboardingView::pageCount - 1) * (narrow + spacing), narrow};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // On page 2 the dots start at 0, 14, 28, 53, 67 and 81: the wide one pushes those after it
        // along by 11.
        qreal x = 0;
        for (int index = 0; index < OnboardingView::pageCount; ++index) {
            const bool current = index == m_page;
            const qreal width = current ? wide : narrow;
            QPainterPath dot;
            dot.addRoundedRect(QRectF(x, 0, width, narrow), narrow / 2.0, narrow / 2.0);
            painter.fillPath(dot, current ? InterfaceStyle::accent(palette())
                                          : InterfaceStyle::primary(palette(), 0.2));
            x += width + spacing;
        }
    }

private:
    static constexpr int wide = 18;
    static constexpr int narrow = 7;
    static constexpr int spacing = 7;
    const int& m_page;
};

// Room on either side of a footer button's title, as a large button has.
constexpr int titlePadding = 16;

QPushButton* footerButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    // A focused auto-default button would become the default, and Return would press it.
    button->setAutoDefault(false);
    button->setMinimumHeight(32);
    // The dots stay in place when Skip or Back comes and goes.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

OnboardingView::OnboardingView(std::function<void()> onFinish, QWidget* parent, ScreenPermission* permission,
                               HotkeyManager* hotkeys)
    : QDialog(parent), m_onFinish(std::move(onFinish)), m_pages(new QStackedWidget),
      m_transition(new PageTransition(this)), m_dots(new PageDots(m_page)),
      m_skip(footerButton(QStringLiteral("Skip"), this)), m_back(footerButton(QStringLiteral("Back"), this)),
      m_primary(footerButton(QStringLiteral("Next"), this))
{
    setFixedSize(viewSize);
    setWindowTitle(QStringLiteral("Welcome to Quillory"));
    using namespace OnboardingPages;
    HotkeyManager& keys = hotkeys ? *hotkeys : HotkeyManager::shared();
    // The order here is the order shown. These five and the permission page below have to add up
    // to pageCount, from which advance() and the footer take the last index, 5.
    for (QWidget* page :
         {welcome(), capture(keys, CaptureService::shared().capabilities()), markup(), beautify(), library()})
        m_pages->addWidget(page);
    m_pages->addWidget(new PermissionPage(permission ? *permission : ScreenPermission::shared(), keys));

    auto* pageArea = new QWidget;
    auto* pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(44, 36, 44, 0);
    pageLayout->addWidget(m_pages);

    m_skip->setFlat(true);
    QPalette secondary = m_skip->palette();
    secondary.setColor(QPalette::ButtonText, InterfaceStyle::secondary(palette()));
    m_skip->setPalette(secondary);
    m_primary->setDefault(true);
    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(24, 16, 24, 16);
    footerLayout->addWidget(m_skip);
    footerLayout->addStretch();
    footerLayout->addWidget(m_dots);
    footerLayout->addStretch();
    footerLayout->setSpacing(8);
    footerLayout->addWidget(m_back);
    footerLayout->addWidget(m_primary);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageArea, 1);
    layout->addWidget(footer);

    connect(m_skip, &QPushButton::clicked, this, [this] { m_onFinish(); });
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_primary, &QPushButton::clicked, this, &OnboardingView::advance);
    updateFooter();
}

QWidget* OnboardingView::currentPage() const
{
    return m_pages->currentWidget();
}

void OnboardingView::dismiss()
{
    // closeEvent() reads this flag again after m_onFinish, so a dismissal made inside that
    // callback lets the same close go through.
    m_dismissing = true;
    done(QDialog::Accepted);
}

// QDialog's own closeEvent calls this on a visible dialog and ignores the close if it stays
// visible, so with an empty body a close passes only after done() has hidden the window.
void OnboardingView::reject() {}

// The window manager's close button and quitting, which closes every window, are the user's way
// out: each skips, as Skip does. The close goes through once the presenter has dismissed the
// window, so that a quit is not stopped here.
void OnboardingView::closeEvent(QCloseEvent* event)
{
    if (!m_dismissing)
        m_onFinish();
    if (m_dismissing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void OnboardingView::advance()
{
    if (m_page == pageCount - 1)
        m_onFinish();
    else
        showPage(m_page + 1);
}

void OnboardingView::showPage(int page)
{
    // Taken before the index changes, or both pictures would show the new page. The transition is
    // not a child of m_pages, so one still running is not caught in the picture.
    const QPixmap outgoing = m_pages->grab();
    m_page = page;
    m_pages->setCurrentIndex(page);
    updateFooter();
    if (!isVisible())
        return;
    // The page just switched to may not have been laid out yet; this settles its geometry before
    // it is pictured.
    m_pages->layout()->activate();
    m_transition->run(outgoing, m_pages->grab(), QRect(m_pages->mapTo(this, QPoint(0, 0)), m_pages->size()));
}

void OnboardingView::updateFooter()
{
    const bool last = m_page == pageCount - 1;
    m_skip->setVisible(!last);
    m_back->setVisible(m_page >= 1);
    m_primary->setText(last ? QStringLiteral("Start Capturing") : QStringLiteral("Next"));
    // Measured after the text is set: the title's width plus 2 * 16 and the style's margin, so the
    // longer title of the last page fits too.
    m_primary->setMinimumWidth(m_primary->fontMetrics().horizontalAdvance(m_primary->text()) +
                               2 * titlePadding + m_primary->style()->pixelMetric(QStyle::PM_ButtonMargin));
    m_primary->setDefault(true);
    // The dots only hold a reference to m_page and get no signal when it changes.
    m_dots->update();
}
