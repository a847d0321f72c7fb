/*
 * Connects a checkbox and a button to the updater, which holds the real state. A toggle by the
 * user is sent to the updater, and its change signal comes back to showAutomaticChecks(), which
 * sets the box with signals blocked so that the round trip ends there.
 */
#include "UpdatesSection.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

UpdatesSection::UpdatesSection(AppUpdater& updater, QWidget* parent)
    : QGroupBox(QStringLiteral("Updates"), parent), m_updater(updater),
      m_automaticChecks(new QCheckBox(QStringLiteral("Check for updates automatically")))
{
    connect(m_automaticChecks, &QCheckBox::toggled, &m_updater,
            &AppUpdater::setAutomaticallyChecksForUpdates);
    connect(&m_updater, &AppUpdater::automaticallyChecksForUpdatesChanged, this,
            &UpdatesSection::showAutomaticChecks);
    // Only the switch depends on the feed here; the button follows canCheckForUpdates() alone.
    if (!m_updater.hasFeed()) {
        m_automaticChecks->setEnabled(false);
        m_automaticChecks->setToolTip(
            QStringLiteral("This build has no update feed, so it cannot check for updates."));
    }

    auto* checkNow = new QPushButton(QStringLiteral("Check Now"));
    checkNow->setEnabled(m_updater.canCheckForUpdates());
    // The state is read again on each signal, and the button as context ends the connection with
    // it.
    connect(&m_updater, &AppUpdater::canCheckForUpdatesChanged, checkNow,
            [this, checkNow] { checkNow->setEnabled(m_updater.canCheckForUpdates()); });
    connect(checkNow, &QPushButton::clicked, &m_updater, &AppUpdater::checkForUpdates);

    auto* version = new QHBoxLayout;
    version->setSpacing(10);
    version->addStretch();
    version->addWidget(
        new SecondaryLabel(AppInfo::versionLabel(), InterfaceStyle::font(InterfaceStyle::TextStyle::Body)));
    version->addWidget(checkNow);

    auto* layout = new QFormLayout(this);
    layout->addRow(m_automaticChecks);
    layout->addRow(QStringLiteral("Version"), version);
    showAutomaticChecks();
}

void UpdatesSection::showEvent(QShowEvent* event)
{
    // Reading again before the group appears also picks up a value that changed without a signal.
    showAutomaticChecks();
    QGroupBox::showEvent(event);
}

// Without its signals: showing the stored value is no change to store.
void UpdatesSection::showAutomaticChecks()
{
    const QSignalBlocker quiet(m_automaticChecks);
    m_automaticChecks->setChecked(m_updater.automaticallyChecksForUpdates());
}
