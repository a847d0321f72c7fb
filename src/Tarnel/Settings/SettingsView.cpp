/*
 * Builds the settings column once and keeps its toggles in step with the stored values. A flip by
 * the user goes out through `toggled`, to QSettings or to the login item. Values come back in
 * through `showCaptureSettings` and `showLoginItemStatus`, which block that signal so that reading
 * never writes. Both run at the end of the constructor and again on each show event, and they need
 * the sections to have been built first.
 */
#include "SettingsView.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/LoginItem.h"
#include "Tarnel/Settings/LinkRow.h"
#include "Tarnel/Settings/SettingsCaption.h"
#include "Tarnel/Settings/ShortcutsSection.h"
#include "Tarnel/Settings/UpdatesSection.h"
#include "Tarnel/Shared/CaptureSettings.h"
#include "Tarnel/Shared/DesktopOpenings.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"
#include "Tarnel/Storage/FileService.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

namespace {

using InterfaceStyle::TextStyle;

constexpr int sectionSpacing = 16;
constexpr int margin = 20;

// A toggle that stores its key the moment it flips.
QCheckBox* settingToggle(const QString& title, QLatin1String key)
{
    auto* toggle = new QCheckBox(title);
    // The key is captured as a view that does not own its characters, so it must refer to text
    // that lives as long as the toggle, such as a literal.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [key](bool on) { QSettings().setValue(key, on); });
    return toggle;
}

// Shows the folder, making it first when it is missing; the desktop is asked to open it even when
// it cannot be made, and says so itself.
void showPictureFolder()
{
    const QString folder = FileService::shared().saveDirectory();
    QDir().mkpath(folder);
    DesktopOpenings::openFolder(folder);
}

LinkRow* linkRow(const QString& title, const QString& symbol, const QString& detail,
                 const std::function<void()>& open)
{
    auto* row = new LinkRow(title, symbol, detail);
    QObject::connect(row, &LinkRow::clicked, row, open);
    return row;
}

// The returned function holds its own copy of the address, so a temporary may be passed in.
std::function<void()> opening(const QUrl& url)
{
    return [url] { DesktopOpenings::openAddress(url); };
}

} // namespace

SettingsView::SettingsView(LoginItem& loginItem, AppUpdater& updater, HotkeyManager& hotkeys,
                           CustomShortcuts* customShortcuts, AppDistribution::Edition edition,
                           QWidget* parent)
    : QScrollArea(parent), m_loginItem(loginItem)
{
    // Created without a parent; `setWidget` below hands it to the scroll area, which then owns it
    // and the sections inside.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(sectionSpacing);
    column->addWidget(new ShortcutsSection(hotkeys, customShortcuts));
    column->addWidget(afterCaptureSection());
    column->addWidget(storageSection());
    column->addWidget(systemSection());
    column->addWidget(new UpdatesSection(updater));
    column->addWidget(supportSection(edition));
    auto* versionLabel =
        new SecondaryLabel(AppInfo::versionLabel(), InterfaceStyle::font(TextStyle::Footnote));
    versionLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(versionLabel);
    // Takes up spare height, so the sections stay together at the top of a tall window.
    column->addStretch();
    setWidget(content);
    // The column follows the width of the viewport, which is what lets the captions wrap.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The sections above have assigned the toggle pointers that these two calls use. The content
    // is also in place by now: making a label visible while it has no parent would open it as a
    // window of its own.
    showCaptureSettings();
    showLoginItemStatus();
}

void SettingsView::showEvent(QShowEvent* event)
{
    // Settings may have changed elsewhere while the view was hidden, so they are read again before
    // the base class handles the event.
    showCaptureSettings();
    showLoginItemStatus();
    QScrollArea::showEvent(event);
}

QGroupBox* SettingsView::afterCaptureSection()
{
    auto* section = new QGroupBox(QStringLiteral("After capture"));
    auto* rows = new QVBoxLayout(section);
    m_autoCopy = settingToggle(QStringLiteral("Copy screenshot to clipboard"), CaptureSettings::autoCopyKey);
    m_openEditorAfterCapture = settingToggle(QStringLiteral("Open editor right after capture"),
                                             CaptureSettings::openEditorAfterCaptureKey);
    m_showQuickPreview = settingToggle(QStringLiteral("Show floating preview with Edit button"),
                                       CaptureSettings::showQuickPreviewKey);
    m_previewSkipped = settingsCaption(
        QStringLiteral("Each capture opens straight in the editor, so the preview is skipped."));
    // This is the toggle's second connection. Slots run in the order they were connected, so the
    // new value is already stored when the preview row follows it.
    connect(m_openEditorAfterCapture, &QCheckBox::toggled, this, &SettingsView::followOpenEditorAfterCapture);
    rows->addWidget(m_autoCopy);
    rows->addWidget(m_openEditorAfterCapture);
    rows->addWidget(m_showQuickPreview);
    rows->addWidget(m_previewSkipped);
    return section;
}

QGroupBox* SettingsView::storageSection() const
{
    auto* section = new QGroupBox(QStringLiteral("Storage"));
    auto* rows = new QFormLayout(section);
    auto* show = new QPushButton(QStringLiteral("Show in File Manager"));
    // The button itself is the context object, so this const method needs no non-const `this`.
    connect(show, &QPushButton::clicked, show, &showPictureFolder);
    auto* trailing = new QHBoxLayout;
    trailing->addStretch();
    trailing->addWidget(show);
    rows->addRow(QStringLiteral("Screenshots folder"), trailing);
    QLabel* path = settingsCaption(QDir::toNativeSeparators(FileService::shared().saveDirectory()));
    // Lets the user select the path with the mouse and copy it.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(path);
    return section;
}

QGroupBox* SettingsView::systemSection()
{
    auto* section = new QGroupBox(QStringLiteral("System"));
    auto* rows = new QVBoxLayout(section);
    // Not a `settingToggle`: the state belongs to the login item, and no key in QSettings mirrors
    // it.
    m_launchAtLogin = new QCheckBox(QStringLiteral("Open Quillory at login"));
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &SettingsView::setLaunchAtLogin);
    rows->addWidget(m_launchAtLogin);
    return section;
}

QGroupBox* SettingsView::supportSection(AppDistribution::Edition edition)
{
    auto* section = new QGroupBox(QStringLiteral("Support"));
    auto* rows = new QVBoxLayout(section);
    // The rows touch, leaving no dead strip between their clickable areas.
    rows->setSpacing(0);
    rows->addWidget(linkRow(QStringLiteral("Contact Us"), QStringLiteral("envelope"), AppInfo::supportEmail(),
                            &DesktopOpenings::contactSupport));
    // Other editions get three links, without the review page.
    if (edition == AppDistribution::Edition::AppStore)
        rows->addWidget(linkRow(QStringLiteral("Rate Quillory"), QStringLiteral("star"), QString(),
                                opening(AppInfo::reviewURL())));
    rows->addWidget(linkRow(QStringLiteral("Terms of Use"), QStringLiteral("doc.text"), QString(),
                            opening(AppInfo::termsURL())));
    rows->addWidget(linkRow(QStringLiteral("Privacy Policy"), QStringLiteral("hand.raised"), QString(),
                            opening(AppInfo::privacyURL())));
    return section;
}

// Showing the stored values is no change to store: the toggles' signals stay blocked.
void SettingsView::showCaptureSettings()
{
    const CaptureSettings settings = readCaptureSettings();
    for (const auto& [toggle, on] : {std::pair{m_autoCopy, settings.autoCopy},
                                     std::pair{m_openEditorAfterCapture, settings.openEditorAfterCapture},
                                     std::pair{m_showQuickPreview, settings.showQuickPreview}}) {
        // Lives for one turn of the loop and then restores the toggle's earlier signal state, so
        // later clicks are stored as usual.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    // With the signals blocked, the connection made in `afterCaptureSection` does not fire, so the
    // preview row is brought in line by hand.
    followOpenEditorAfterCapture(settings.openEditorAfterCapture);
}

// Seeded without its signal, so that showing the window registers nothing.
void SettingsView::showLoginItemStatus()
{
    // Without this, ticking the box to show an enabled item would emit `toggled` and call
    // `setLaunchAtLogin`.
    const QSignalBlocker quiet(m_launchAtLogin);
    m_launchAtLogin->setChecked(m_loginItem.isEnabled());
}

// The preview is skipped while the editor opens instead: its toggle rests, keeping its value.
void SettingsView::followOpenEditorAfterCapture(bool on)
{
    // Disabling a check box does not emit `toggled`, so the stored preview choice is untouched and
    // is there again once the editor option is switched off.
    m_showQuickPreview->setEnabled(!on);
    m_previewSkipped->setVisible(on);
}

// A refused change falls back to the status, without a message.
void SettingsView::setLaunchAtLogin(bool on)
{
    try {
        if (on)
            m_loginItem.enable();
        else
            m_loginItem.disable();
    } catch (const QuilloryError&) {
        // The signal is blocked while the box is put back, so the correction does not call this
        // method again. If enabling throws and the item is still off, the tick disappears and
        // `disable()` is not called. Exceptions of other types are not caught here.
        showLoginItemStatus();
    }
}
