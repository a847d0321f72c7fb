/*
 * Lays out a warning symbol, two texts and three buttons in one row, then shows the part of it
 * that fits the state of the permission. The buttons call the ScreenPermission directly and change
 * nothing here; its requestedChanged signal brings control back to showPermission(), which
 * rewrites the detail and picks the buttons. The banner does not decide its own visibility.
 */
#include "PermissionBanner.h"

#include "Tarnel/App/BannerButtonStyle.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/ElidedTextLabel.h"
#include "Tarnel/Shared/SystemFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 18;
constexpr int minimumGap = 8;
const QColor textColour = QColor::fromRgbF(0, 0, 0, 0.85f);
const QColor iconColour = QColor::fromRgbF(0, 0, 0, 0.8f);
const QColor bottomLineColour = QColor::fromRgbF(0, 0, 0, 0.12f);

} // namespace

PermissionBanner::PermissionBanner(ScreenPermission& permission, bool desktopAsks, QWidget* parent)
    : QWidget(parent), m_permission(permission), m_desktopAsks(desktopAsks)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->setContentsMargins(16, 10, 16, 10);
    m_warning = new QLabel;
    m_warning->setFixedSize(iconSide, iconSide);
    row->addWidget(m_warning, 0, Qt::AlignVCenter);
    row->addLayout(makeTexts());
    // A box layout puts no spacing beside a spacer, so the gap holds the spacing of both its sides.
    // It alone takes the room left over, as the texts and buttons keep their natural widths.
    row->addSpacerItem(new QSpacerItem(minimumGap + row->spacing(), 0, QSizePolicy::Expanding));
    addButtons(*row);

    connect(&permission, &ScreenPermission::requestedChanged, this, &PermissionBanner::showPermission);
    // The signal reports changes only, so the first state is set by hand, after makeTexts() and
    // addButtons() have created the widgets it touches.
    showPermission();
}

// The stretches above and below keep the two texts centred in a taller row. The detail stays empty
// until showPermission() fills it, and the caller's addLayout() takes ownership of the result.
QLayout* PermissionBanner::makeTexts()
{
    auto* title = new ElidedTextLabel(systemFont(13, QFont::DemiBold), textColour, 0);
    title->setText(QStringLiteral("Quillory needs permission to take screenshots"));
    m_detail = new ElidedTextLabel(systemFont(12), textColour, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(m_detail);
    texts->addStretch();
    return texts;
}

void PermissionBanner::addButtons(QBoxLayout& row)
{
    m_continue = new BannerButtonStyle(QStringLiteral("Continue"), true);
    m_openSettings = new BannerButtonStyle(QStringLiteral("Ask Again"), false);
    m_relaunch = new BannerButtonStyle(QStringLiteral("Relaunch"), true);
    m_relaunch->setToolTip(QStringLiteral("Your desktop may apply a new permission only after Quillory restarts"));
    connect(m_continue, &QAbstractButton::clicked, &m_permission, &ScreenPermission::request);
    // "Ask Again" goes to openSettings(), not to request() as "Continue" does.
    connect(m_openSettings, &QAbstractButton::clicked, &m_permission, &ScreenPermission::openSettings);
    connect(m_relaunch, &QAbstractButton::clicked, &m_permission, &ScreenPermission::relaunch);
    for (QWidget* button : {m_continue, m_openSettings, m_relaunch})
        row.addWidget(button, 0, Qt::AlignVCenter);
}

// Before a request only "Continue" shows. After one, "Ask Again" replaces it, joined by "Relaunch"
// if asksTheUser() is false, so one or two buttons are visible at a time.
void PermissionBanner::showPermission()
{
    const bool requested = m_permission.requested();
    const QString promise = QStringLiteral("Quillory only captures when you ask, and nothing is uploaded.");
    m_detail->setText(requested       ? CaptureCoordinator::permissionHelp()
                      : m_desktopAsks ? QStringLiteral("Your desktop asks once. ") + promise
                                      : promise);
    m_continue->setVisible(!requested);
    m_openSettings->setVisible(requested);
    m_relaunch->setVisible(requested && !m_permission.asksTheUser());
}

void PermissionBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    // Drawn after the fill, which would cover it: with a height of 50 the line is pixel row 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), bottomLineColour);
}

void PermissionBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows find the pixmap set and keep it, at the pixel ratio of the first show.
    if (m_warning->pixmap().isNull())
        m_warning->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), iconColour)
                                 .pixmap(QSize(iconSide, iconSide), m_warning->devicePixelRatioF()));
}
