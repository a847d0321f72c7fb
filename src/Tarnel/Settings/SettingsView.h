#pragma once

// The content of the settings window: a scrolling column of grouped sections, the capture
// shortcuts, what happens after a capture, the picture folder, the login item, software updates,
// the support links and the version label.
//
// Every change takes effect at once: a toggle writes its setting the moment it flips, the login
// item is registered or removed on the spot. QSettings has no change signal, so the capture
// settings (and the login item's status) are read again each time the view is shown; showing
// registers nothing. GUI thread only.

#include "Tarnel/Shared/AppDistribution.h"

#include <QScrollArea>

class AppUpdater;
class CustomShortcuts;
class HotkeyManager;
class LoginItem;
class QCheckBox;
class QLabel;
class QLayout;
class QGroupBox;

class SettingsView final : public QScrollArea
{
    Q_OBJECT

public:
    // The support links are those of `edition`: the store's adds its review page. The shortcuts are
    // those of `hotkeys`, or the commands to add to `customShortcuts` where the desktop binds them.
    SettingsView(LoginItem& loginItem, AppUpdater& updater, HotkeyManager& hotkeys,
                 CustomShortcuts* customShortcuts,
                 AppDistribution::Edition edition = AppDistribution::current(), QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* afterCaptureSection();
    QGroupBox* storageSection() const;
    QGroupBox* systemSection();
    static QGroupBox* supportSection(AppDistribution::Edition edition);

    void showCaptureSettings();
    void showLoginItemStatus();
    void followOpenEditorAfterCapture(bool on);
    void setLaunchAtLogin(bool on);

    LoginItem& m_loginItem;
    QCheckBox* m_autoCopy;
    QCheckBox* m_openEditorAfterCapture;
    QCheckBox* m_showQuickPreview;
    QLabel* m_previewSkipped;
    QCheckBox* m_launchAtLogin;
};
