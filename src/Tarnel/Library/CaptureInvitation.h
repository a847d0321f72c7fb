#pragma once

// The empty library's invitation to capture: a large camera symbol, "Take your first screenshot",
// where captures are kept (the real picture folder, home written "~"), and one 130 × 110 button per
// capture mode with its symbol, name and the keys that press it now (none where none do). GUI
// thread only.

#include "Tarnel/Capture/CaptureMode.h"

#include <QWidget>
#include <functional>
#include <vector>

class HotkeyManager;
class QLabel;
class QPushButton;

class CaptureInvitation final : public QWidget
{
    Q_OBJECT

public:
    using StartCapture = std::function<void(CaptureMode)>;

    static constexpr QSize buttonSize{130, 110};

    // The buttons ask `startCapture` for their mode and show the keys `hotkeys` has bound for it.
    CaptureInvitation(StartCapture startCapture, HotkeyManager& hotkeys, QWidget* parent = nullptr);

    // "Every capture is saved to ~/Pictures/Quillory and opens here for editing."
    static QString folderText();

private:
    QPushButton* captureButton(CaptureMode mode);
    void showBindings();

    HotkeyManager& m_hotkeys;
    std::vector<QLabel*> m_keys;
};
