/*
 * Builds the group in one of two forms, chosen once in the constructor by whether the hotkey
 * manager binds keys. If it does, a form gets one key label per capture mode, and showBindings()
 * refills those labels whenever the manager reports a change. If not, addCommands() lays out a
 * command per mode, and a button may follow that passes the same titles and commands, with their
 * keys, to CustomShortcuts. Only the first form fills m_keys, and only the button's branch creates
 * m_result.
 */
#include "ShortcutsSection.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Platform/CustomShortcuts.h"
#include "Tarnel/Platform/WaylandSession.h"
#include "Tarnel/Settings/CaptureCommand.h"
#include "Tarnel/Settings/SettingsCaption.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using InterfaceStyle::TextStyle;

QString shortcutsWord(int count)
{
    return count == 1 ? QStringLiteral("1 shortcut") : QStringLiteral("%1 shortcuts").arg(count);
}

// Words the outcome from the two counts. With 2 added and 1 present it reads "Added 2 shortcuts to
// GNOME Keyboard Shortcuts; 1 was already there."; with none added, the present count is not
// looked at.
QString addedText(const CustomShortcuts::Added& added)
{
    if (added.added == 0)
        return QStringLiteral("Quillory's shortcuts are already in GNOME Keyboard Shortcuts.");
    const QString text =
        QStringLiteral("Added %1 to GNOME Keyboard Shortcuts").arg(shortcutsWord(added.added));
    if (added.present == 0)
        return text + QLatin1Char('.');
    return text + QStringLiteral("; %1 already there.")
                      .arg(added.present == 1 ? QStringLiteral("1 was")
                                              : QStringLiteral("%1 were").arg(added.present));
}

} // namespace

ShortcutsSection::ShortcutsSection(HotkeyManager& hotkeys, CustomShortcuts* customShortcuts, QWidget* parent)
    : QGroupBox(QStringLiteral("Shortcuts"), parent), m_hotkeys(hotkeys)
{
    // The early return leaves m_keys empty and bindingsChanged unconnected, so showBindings() does
    // not run in this form.
    if (!hotkeys.bindsKeys()) {
        addCommands();
        if (customShortcuts) {
            auto* add = new QPushButton(QStringLiteral("Add to GNOME Keyboard Shortcuts"));
            // The pointer is kept for later clicks, so the object must outlive this section.
            connect(add, &QPushButton::clicked, this,
                    [this, customShortcuts] { addToCustomShortcuts(*customShortcuts); });
            // Hidden while there is no outcome to tell; addToCustomShortcuts() fills and shows it.
            // It must exist before that method runs, which is why the two are set up together.
            m_result = settingsCaption(QString());
            m_result->hide();
            // The cast relies on addCommands() having already installed a QVBoxLayout on this
            // widget; keep that call first and its layout type the same.
            auto* rows = static_cast<QVBoxLayout*>(layout());
            rows->addWidget(add, 0, Qt::AlignLeft);
            rows->addWidget(m_result);
        }
        return;
    }
    auto* rows = new QFormLayout(this);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        auto* keys = new SecondaryLabel(QString(), InterfaceStyle::font(TextStyle::Body, QFont::Medium));
        keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addRow(::title(mode), keys);
        // showBindings() finds a label by the mode's numeric value, so labels must be appended in
        // the order of those values, starting at zero.
        m_keys.push_back(keys);
    }
    rows->addRow(settingsCaption(
        QStringLiteral("These work from anywhere, even when the Quillory window is closed.")));
    // Runs after the loop because it indexes m_keys without a bounds check and needs every label
    // in place.
    showBindings();
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &ShortcutsSection::showBindings);
}

void ShortcutsSection::showBindings()
{
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        const QString keys = m_hotkeys.binding(hotkeyId(mode));
        m_keys[std::size_t(mode)]->setText(keys.isEmpty() ? QStringLiteral("Not set") : keys);
    }
}

void ShortcutsSection::addCommands()
{
    auto* rows = new QVBoxLayout(this);
    rows->addWidget(settingsCaption(
        QStringLiteral("Your desktop binds global keys itself: in its keyboard settings, add a "
                       "shortcut for each command.")));
    auto* commands = new QGridLayout;
    commands->setColumnStretch(1, 1);
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        const int row = int(mode);
        const QString command = captureCommand(mode);
        // A program path can be longer than the window is wide: the field scrolls instead.
        auto* text = new QLineEdit(command);
        text->setReadOnly(true);
        // A line edit puts its cursor after the text it is given, which would scroll a long
        // command to its end; position 0 shows its start.
        text->setCursorPosition(0);
        text->setMinimumWidth(0);
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        // The buttons all read "Copy", so the accessible name carries the command to tell them
        // apart.
        copy->setAccessibleName(QStringLiteral("Copy %1").arg(command));
        // The command is captured by value because the local string is gone by the time of a
        // click.
        connect(copy, &QPushButton::clicked, copy,
                [command] { QGuiApplication::clipboard()->setText(command); });
        commands->addWidget(new QLabel(::title(mode)), row, 0);
        commands->addWidget(text, row, 1);
        commands->addWidget(copy, row, 2);
    }
    rows->addLayout(commands);
    if (WaylandSession::desktopIsSway()) {
        // Both values go into one arg() call, so a percent sign followed by a digit in the
        // program's path is not taken for a placeholder. PortableText keeps the key names
        // untranslated, whatever the interface language.
        auto* hint = settingsCaption(
            QStringLiteral(
                "On sway, add a line per command to its configuration file (~/.config/sway/config), "
                "such as: bindsym %1 exec %2")
                .arg(QKeySequence(hotkey(CaptureMode::Area).keys).toString(QKeySequence::PortableText),
                     captureCommand(CaptureMode::Area)));
        hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(hint);
    }
}

void ShortcutsSection::addToCustomShortcuts(CustomShortcuts& customShortcuts)
{
    std::vector<CustomShortcuts::Shortcut> shortcuts;
    for (const CaptureMode mode : allCases<CaptureMode>())
        shortcuts.push_back(
            {QStringLiteral("Quillory: ") + ::title(mode), captureCommand(mode), hotkey(mode).keys});
    // A QuilloryError becomes the caption's text, so a press ends with a visible result either
    // way, replacing that of the previous press.
    try {
        m_result->setText(addedText(customShortcuts.add(shortcuts)));
    } catch (const QuilloryError& error) {
        m_result->setText(QStringLiteral("Couldn't add the shortcuts: ") + error.description());
    }
    m_result->show();
}
