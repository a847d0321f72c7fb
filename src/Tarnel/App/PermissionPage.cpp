/*
 * Builds two complete forms, one for a granted permission and one for a missing one, and keeps
 * both alive in a stacked layout so that a change only switches which is on top. Two paths refresh
 * it: the permission's signals lead to follow(), which picks the form and shows or hides Relaunch,
 * and the hotkeys' signal leads to showBindings(), which rewrites the granted form's subtitle. The
 * buttons only call the ScreenPermission and leave the page to its signals.
 */
#include "PermissionPage.h"

#include "Tarnel/App/OnboardingPages.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>

namespace {

using InterfaceStyle::TextStyle;

const QColor green(52, 199, 89);

// On a desktop without such a permission (X11) the page says so rather than naming one.
QWidget* grantedLabel(bool permissionExists)
{
    auto* label = new QWidget;
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one at the end centre the symbol and its text as a pair.
    layout->addStretch();
    auto* symbol = new QLabel;
    // The theme's symbol is green already; a tint would fill its white mark as well.
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("checkmark.circle.fill"))
                          .pixmap(QSize(18, 18), symbol->devicePixelRatioF()));
    layout->addWidget(symbol);
    auto* text = new QLabel(permissionExists ? QStringLiteral("Screen capture is allowed")
                                             : QStringLiteral("No permission is needed on X11"));
    text->setFont(InterfaceStyle::font(TextStyle::Headline));
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, green);
    text->setPalette(colours);
    layout->addWidget(text);
    layout->addStretch();
    return label;
}

// The numbered steps on a rounded box of the primary colour at 5 %.
class StepsBox final : public QWidget
{
public:
    explicit StepsBox(bool relaunchApplies)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(10);
        layout->addWidget(
            OnboardingPages::step(1, QStringLiteral("Click Continue below to see your desktop's prompt.")));
        layout->addWidget(OnboardingPages::step(
            2, QStringLiteral("If you choose to allow it, Quillory may capture your screen from then on.")));
        layout->addWidget(OnboardingPages::step(
            3, relaunchApplies ? QStringLiteral("If captures still fail, use Relaunch below.")
                               : QStringLiteral("If you chose Deny, click Continue to be asked again.")));
    }

protected:
    // Children are painted after their parent, so the box ends up beneath the steps' text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(box, InterfaceStyle::primary(palette(), 0.05));
    }
};

QPushButton* largeButton(const QString& title)
{
    auto* button = new QPushButton(title);
    // Inside a dialog a focused auto-default button would take Return away from the dialog's
    // primary button.
    button->setAutoDefault(false);
    button->setMinimumHeight(32);
    return button;
}

} // namespace

// The initialisers depend on the members' declaration order: m_granted has to exist before its
// subtitle is looked up. The lookup goes by object name, so OnboardingPages::page() must make a
// label named "pageSubtitle" even for the empty subtitle passed here, as showBindings() writes to
// it.
PermissionPage::PermissionPage(ScreenPermission& permission, HotkeyManager& hotkeys, QWidget* parent)
    : QWidget(parent), m_permission(permission), m_hotkeys(hotkeys), m_forms(new QStackedLayout(this)),
      m_granted(OnboardingPages::page(QStringLiteral("checkmark.shield.fill"),
                                      QStringLiteral("You're all set"), QString(),
                                      grantedLabel(permission.asksTheUser()))),
      m_relaunch(largeButton(QStringLiteral("Relaunch Quillory"))),
      m_grantedSubtitle(m_granted->findChild<QLabel*>(QStringLiteral("pageSubtitle")))
{
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    buttonRow->addStretch();
    QPushButton* proceed = largeButton(QStringLiteral("Continue"));
    buttonRow->addWidget(proceed);
    buttonRow->addWidget(m_relaunch);
    buttonRow->addStretch();
    // m_missing has no value until here, so follow() must not run earlier.
    m_missing = OnboardingPages::page(
        QStringLiteral("lock.shield"), QStringLiteral("One permission to go"),
        QStringLiteral("Your desktop asks before an app may capture the screen. Quillory only captures "
                       "when you ask it to, and nothing leaves your computer."),
        OnboardingPages::column({new StepsBox(!permission.asksTheUser()), buttons}, 14));
    m_forms->addWidget(m_granted);
    m_forms->addWidget(m_missing);

    connect(proceed, &QPushButton::clicked, &m_permission, &ScreenPermission::request);
    connect(m_relaunch, &QPushButton::clicked, &m_permission, &ScreenPermission::relaunch);
    // Both signals are needed: the form depends on granted() and the Relaunch button on
    // requested(), and each has a signal of its own.
    connect(&m_permission, &ScreenPermission::grantedChanged, this, &PermissionPage::follow);
    connect(&m_permission, &ScreenPermission::requestedChanged, this, &PermissionPage::follow);
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &PermissionPage::showBindings);
    // Signals tell of changes only, so both are called once for the starting state.
    follow();
    showBindings();
}

// Written even while the other form is on top, so the text is current when the granted form
// appears. With the keys "Ctrl+Shift+4" it ends in "Try Ctrl+Shift+4 now."; an empty binding
// leaves the invitation out.
void PermissionPage::showBindings()
{
    const QString keys = m_hotkeys.binding(hotkeyId(CaptureMode::Area));
    m_grantedSubtitle->setText(keys.isEmpty() ? QStringLiteral("Quillory can capture your screen.")
                                              : QStringLiteral("Quillory can capture your screen. Try ") +
                                                    keys + QStringLiteral(" now."));
}

void PermissionPage::follow()
{
    // The choice goes both ways: losing the permission brings the steps back.
    m_forms->setCurrentWidget(m_permission.granted() ? m_granted : m_missing);
    // A desktop that asks applies its answer at once.
    m_relaunch->setVisible(m_permission.requested() && !m_permission.asksTheUser());
}
