#pragma once

// The three settings that every capture reads afresh ("autoCopy", "showQuickPreview",
// "openEditorAfterCapture"), with the one way of reading them that the capture hand-off and the
// settings window share. A missing value is the default. For "autoCopy" and "showQuickPreview" a
// value that is not a Boolean is the default as well, while the texts "true" and "false" that an
// INI file gives back after a restart count as Booleans; "openEditorAfterCapture" takes the
// settings' own Boolean reading (a number, any text). GUI thread only.

#include <QLatin1String>

struct CaptureSettings
{
    static constexpr QLatin1String autoCopyKey{"autoCopy"};
    static constexpr QLatin1String showQuickPreviewKey{"showQuickPreview"};
    static constexpr QLatin1String openEditorAfterCaptureKey{"openEditorAfterCapture"};

    bool operator==(const CaptureSettings&) const = default;

    bool autoCopy = true;
    bool showQuickPreview = true;
    bool openEditorAfterCapture = false;
};

// The settings as stored now.
CaptureSettings readCaptureSettings();
